// A scene object: name, tag, active flag, transform and behaviours.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Ref.h"
#include "platform/Transform.h"

namespace orbit {

class Behaviour;
class World;

class Object {
public:
  Object(World* world, std::string name);
  ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  std::string name;
  std::string tag = "Untagged";

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  World& world() const { return *world_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Runs the enabled and disabled moments of every behaviour below that changes state.
  void SetActive(bool active);
  bool CompareTag(std::string_view t) const { return tag == t; }

  template <class T, class... A>
  T* AddComponent(A&&... args) {
    auto b = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = b.get();
    Attach(std::move(b));
    return raw;
  }
  Behaviour* AddBehaviour(std::unique_ptr<Behaviour> b);

  template <class T>
  T* GetComponent() const {
    for (auto& b : behaviours_)
      if (auto* t = dynamic_cast<T*>(b.get())) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = true) const;
  const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }

  uint64_t id() const { return id_; }  // creation order; stable sort key
  bool persistent() const { return persistent_; }
  bool destroyPending() const { return destroyPending_; }
  std::string Path() const;
  uint32_t slot() const { return slot_; }
  uint32_t generation() const { return generation_; }

private:
  friend class World;
  friend class Transform;
  Behaviour* Attach(std::unique_ptr<Behaviour> b);
  void HierarchyActiveChanged(bool wasActive);
  void Propagate(bool nowActive);

  World* world_;
  Transform transform_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool live_ = false;  // false while a scene or template is still being built
  bool persistent_ = false;
  bool destroyPending_ = false;  // destroyed this frame, or going with a destroyed parent
  bool dying_ = false;           // being taken down right now (inside the destroyed moments)
  uint64_t id_ = 0;
  size_t index_ = 0;  // place in the world's object list
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
  std::vector<std::unique_ptr<Behaviour>> behaviours_;
};

template <class T>
T* Object::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_ && live_) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (Transform* c : transform_.children())
    if (auto* t = c->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
void Object::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return;
  for (auto& b : behaviours_)
    if (auto* t = dynamic_cast<T*>(b.get())) out.push_back(t);
  for (Transform* c : transform_.children()) c->gameObject().GetComponentsInChildren(out, includeInactive);
}

}  // namespace orbit

// Behaviour is needed whole by the templates above.
#include "platform/Behaviour.h"
