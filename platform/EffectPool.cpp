// Parked copies of effect templates, reused by template.
#include "platform/EffectPool.h"

#include "platform/Object.h"
#include "platform/World.h"

namespace orbit {

// Reuses copies of templates instead of building new ones. Spawn drops entries whose object is
// gone, then wakes the first parked copy of the same template and instantiates only when there is
// none; Park marks a copy free and switches it off. Templates are matched by address, so one must
// stay in place while its copies are kept.
Object* EffectPool::Spawn(const Template& t, Vec3 at, Transform* parent) {
  // Copies a scene change or a Destroy took are forgotten here, whatever their state.
  for (size_t i = 0; i < copies_.size();)
    if (!copies_[i].object) copies_.erase(copies_.begin() + long(i));
    else ++i;
  for (Copy& c : copies_)
    if (c.parked && c.from == &t) {
      Object* o = c.object.Get();
      c.parked = false;
      if (o->transform().parent() != parent) o->transform().SetParent(parent);
      o->transform().SetPosition(at);
      o->transform().SetRotation(Math::Identity());
      // Comes last, so OnEnable sees the new parent, position and rotation.
      o->SetActive(true);
      return o;
    }
  Object* o = world_.Instantiate(t, at, Math::Identity(), parent);
  if (copies_.capacity() == copies_.size()) copies_.reserve(copies_.size() * 2 + 16);
  copies_.push_back(Copy{o, &t, false});
  return o;
}

bool EffectPool::Pooled(const Object& o) const {
  for (const Copy& c : copies_)
    if (c.object.Get() == &o) return true;
  return false;
}

void EffectPool::Park(Object& o) {
  for (Copy& c : copies_)
    if (c.object.Get() == &o) {
      c.parked = true;
      o.SetActive(false);
      return;
    }
}

size_t EffectPool::parked() const {
  size_t n = 0;
  for (const Copy& c : copies_) n += c.parked && c.object ? 1 : 0;
  return n;
}

}  // namespace orbit
