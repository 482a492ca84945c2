// Scene objects and the activation rules.
#include "platform/Object.h"

#include "platform/Behaviour.h"
#include "platform/World.h"

namespace orbit {

Object::Object(World* world, std::string n) : name(std::move(n)), world_(world), transform_(this) {
  slot_ = world_->objectTable().Acquire(this, &generation_);
}

Object::~Object() { world_->objectTable().Release(slot_); }

void Object::SetActive(bool active) {
  if (activeSelf_ == active) return;
  bool was = activeInHierarchy_;
  activeSelf_ = active;
  HierarchyActiveChanged(was);
}

void Object::HierarchyActiveChanged(bool wasActive) {
  Transform* p = transform_.parent_;
  bool now = live_ && activeSelf_ && !destroyPending_ && (!p || p->owner_->activeInHierarchy_);
  if (now != wasActive) Propagate(now);
}

void Object::Propagate(bool nowActive) {
  World::TreeLock lock(*world_);
  activeInHierarchy_ = nowActive;
  // Index loops: a handler may add behaviours, or add, move or remove children, while we walk.
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    if (activeInHierarchy_ != nowActive) return;  // a handler flipped us back; it has done the rest
    Behaviour* b = behaviours_[i].get();
    if (nowActive) world_->ActivateBehaviour(b);
    else world_->DeactivateBehaviour(b);
  }
  // Again until a pass changes nothing: a child moved or removed meanwhile shifts the ones after it.
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t i = 0; i < transform_.children_.size(); ++i) {
      if (activeInHierarchy_ != nowActive) return;
      Object* c = transform_.children_[i]->owner_;
      bool want = nowActive && c->activeSelf_ && c->live_ && !c->destroyPending_;
      if (c->activeInHierarchy_ != want) {
        c->Propagate(want);
        changed = true;
      }
    }
  }
}

Behaviour* Object::AddBehaviour(std::unique_ptr<Behaviour> b) { return Attach(std::move(b)); }

Behaviour* Object::Attach(std::unique_ptr<Behaviour> b) {
  Behaviour* raw = b.get();
  raw->object_ = this;
  behaviours_.push_back(std::move(b));
  world_->BehaviourAttached(raw);
  return raw;
}

std::string Object::Path() const {
  if (!transform_.parent_) return name;
  return transform_.parent_->owner_->Path() + "/" + name;
}

}  // namespace orbit
