// A flying item that rises, then homes on its target until its lifetime ends; and the shared send-items sequence.
#include "player/Projectile.h"

#include <algorithm>

#include "platform/Physics.h"
#include "platform/Types.h"
#include "platform/World.h"

namespace orbit {

void Projectile::Describe(TypeBuilder<Projectile>& t) {
  t.Field("myTransform", &Projectile::myTransform)
      .Field("myRb", &Projectile::myRb)
      .Field("myCollider", &Projectile::myCollider)
      .Field("projectileTarget", &Projectile::projectileTarget)
      .Field("targetTime", &Projectile::targetTime)
      .Field("projectileBody", &Projectile::projectileBody)
      .Field("timeToDestroy", &Projectile::timeToDestroy);
}
ORBIT_REGISTER(Projectile);

void Projectile::Start() {
  world().Destroy(&gameObject(), timeToDestroy);
  if (Transform* b = projectileBody.Get(); b && b != &transform()) bodyLift_ = b->localPosition();
}

void Projectile::FixedUpdate() {
  Transform* target = projectileTarget.Get();
  if (!target) return;  // the body keeps its momentum
  targetTime -= world().DeltaTime();
  Transform& me = myTransform ? *myTransform : transform();
  Rigidbody* rb = myRb.Get();
  if (targetTime > 0) {
    if (rb) rb->AddForce(me.up() * kRiseForce);
    return;
  }
  if (Collider* c = myCollider.Get()) c->SetEnabled(true);
  if (bodyLift_ != Vec3(0))
    if (Transform* b = projectileBody.Get()) b->SetLocalPosition(bodyLift_ * std::clamp(1 + targetTime / kSettleTime, 0.0f, 1.0f));
  const Vec3 d = target->position() - me.position();
  const float len = glm::length(d);
  if (rb) rb->AddForce(len > 0.00001f ? d / len * kHomingForce : Vec3(0));
}

Coroutine Projectile::InsertPrefab(World& world, Prefab<Projectile> prefab, int projectileNumber, Ref<Transform> from,
                                   Ref<Transform> to) {
  co_await WaitForSeconds(float(projectileNumber) / 25.0f);
  Transform* start = from.Get();
  if (!prefab || !start) co_return;
  Object* copy = world.Instantiate(*prefab.tmpl, start->position(), Math::Identity());
  Projectile* p = copy->GetComponent<Projectile>();
  if (!p) {  // a template without a Projectile would never go away
    world.Destroy(copy);
    co_return;
  }
  p->projectileTarget = to;
  // The spin is for the eye only, so it never draws from the game's own generator.
  if (Transform* b = p->projectileBody.Get()) b->SetRotation(world.presentationRandom().Rotation());
}

}  // namespace orbit
