// Weak references to scene objects, transforms and behaviours that read as null once the object is gone.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace orbit {

class Object;
class Transform;
class Behaviour;

// Every live object holds a slot; freeing it bumps the slot's generation, so old references see null.
class ObjectTable {
public:
  static uint32_t Acquire(Object* obj, uint32_t* generation);
  static void Release(uint32_t slot);
  static bool Alive(uint32_t slot, uint32_t generation) {
    return slot < slots().size() && slots()[slot].generation == generation;
  }
  static size_t LiveCount();

private:
  struct Slot {
    uint32_t generation = 1;
    Object* object = nullptr;
  };
  static std::vector<Slot>& slots();
  static std::vector<uint32_t>& freeSlots();
};

Object* OwnerOf(Object* o);
Object* OwnerOf(Transform* t);
Object* OwnerOf(Behaviour* b);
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
      slot_ = SlotOf(o);
      gen_ = GenerationOf(o);
    } else {
      slot_ = 0;
      gen_ = 0;
    }
  }
  T* Get() const { return (ptr_ && ObjectTable::Alive(slot_, gen_)) ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }

private:
  T* ptr_ = nullptr;
  uint32_t slot_ = 0;
  uint32_t gen_ = 0;
};

}  // namespace orbit
