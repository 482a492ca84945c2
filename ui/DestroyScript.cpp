// Removal is the world's deferred destruction, so it happens at the end of the frame it falls due in; a pooled
// effect copy is parked instead, at the same instant, and counts its time again each time it is shown.
#include "ui/DestroyScript.h"

#include "platform/EffectPool.h"
#include "platform/World.h"

namespace orbit {

void DestroyScript::Describe(TypeBuilder<DestroyScript>& t) { t.Field("time", &DestroyScript::time); }
ORBIT_REGISTER(DestroyScript);

void DestroyScript::OnEnable() {
  if (dueAt_ >= 0) dueAt_ = world().time().time + double(time);
}

void DestroyScript::Start() {
  EffectPool* pool = world().FindService<EffectPool>();
  if (pool && pool->Pooled(gameObject())) {
    dueAt_ = world().time().time + double(time);
    return;
  }
  world().Destroy(&gameObject(), time);
}

void DestroyScript::Update() {
  if (dueAt_ < 0 || world().time().time + 1e-7 < dueAt_) return;
  if (EffectPool* pool = world().FindService<EffectPool>(); pool && pool->Pooled(gameObject())) pool->Park(gameObject());
  else world().Destroy(&gameObject());
}

}  // namespace orbit
