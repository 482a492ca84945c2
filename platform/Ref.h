// Weak references to scene objects, transforms and behaviours that read as null once the object is gone,
// and the per-world handles behind `instance` fields.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace orbit {

class Object;
class Transform;
class Behaviour;
class World;

// One world's object slots. Freeing a slot bumps its generation, so old references see null.
// Each world owns one; a reference names its world by index, and indices are never reused, so a
// reference into a world that is gone reads null even when a later world has objects in the same slot.
class ObjectTable {
public:
  ObjectTable();
  ~ObjectTable();
  ObjectTable(const ObjectTable&) = delete;
  ObjectTable& operator=(const ObjectTable&) = delete;

  uint32_t worldIndex() const { return index_; }
  uint32_t Acquire(Object* obj, uint32_t* generation);
  void Release(uint32_t slot);

  static bool Alive(uint32_t world, uint32_t slot, uint32_t generation) {
    const auto& d = directory();
    if (world >= d.size() || !d[world]) return false;
    const auto& s = d[world]->slots_;
    return slot < s.size() && s[slot].generation == generation;
  }

private:
  struct Slot {
    uint32_t generation = 1;
    Object* object = nullptr;
  };
  // By world index; null once the world is gone. Inline, as every reference read goes through it.
  static std::vector<const ObjectTable*>& directory() {
    static std::vector<const ObjectTable*> d(1);  // index 0 is never a world, so a default Ref never matches
    return d;
  }
  uint32_t index_;
  std::vector<Slot> slots_;
  std::vector<uint32_t> freeSlots_;
};

Object* OwnerOf(Object* o);
Object* OwnerOf(Transform* t);
Object* OwnerOf(Behaviour* b);
uint32_t WorldIndexOf(Object* o);
uint32_t SlotOf(Object* o);
uint32_t GenerationOf(Object* o);

template <class T>
class Ref {
public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { Reset(p); }
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) {
    Reset(other.Get());
  }

  void Reset(T* p) {
    ptr_ = p;
    if (p) {
      Object* o = OwnerOf(p);
      world_ = WorldIndexOf(o);
      slot_ = SlotOf(o);
      gen_ = GenerationOf(o);
    } else {
      world_ = slot_ = gen_ = 0;
    }
  }
  T* Get() const { return (ptr_ && ObjectTable::Alive(world_, slot_, gen_)) ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }

private:
  T* ptr_ = nullptr;
  uint32_t world_ = 0;
  uint32_t slot_ = 0;
  uint32_t gen_ = 0;
};

// The registered behaviour of an `instance` field, looked up in a world.
uint32_t NewInstanceKey();
Behaviour* InstanceIn(const World* w, uint32_t key);  // null world: null
void SetInstanceIn(World& w, uint32_t key, Behaviour* b);
World* CurrentWorld();

// A static `instance` field whose value belongs to each world, not to the process: two worlds that load
// the same scene each get their own. Game code names the world it reads (`X::instance(world())`), so a
// behaviour never sees another world's singleton, whichever world ran last. Reads without a world name the
// current one (World::Current(): the world that last ran a frame, loaded a scene or created something); they
// are for the app and tests, which drive one world at a time.
template <class T>
class Instance {
public:
  constexpr Instance() = default;
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  T* Get() const { return Get(CurrentWorld()); }
  T* Get(const World* w) const { return static_cast<T*>(InstanceIn(w, Key())); }
  T* operator()(const World& w) const { return Get(&w); }
  void Set(World& w, T* p) { SetInstanceIn(w, Key(), p); }

  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  operator Ref<T>() const { return Ref<T>(Get()); }
  bool operator==(const T* p) const { return Get() == p; }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }

private:
  // Assigned on first use, so the field needs no dynamic initialisation (any static may read it).
  uint32_t Key() const {
    if (!key_) key_ = NewInstanceKey();
    return key_;
  }
  mutable uint32_t key_ = 0;
};

}  // namespace orbit
