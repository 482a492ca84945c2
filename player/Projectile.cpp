// A flying item that rises, then homes on its target until its lifetime ends; and the shared send-items sequence.
#include "player/Projectile.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/Physics.h"
#include "platform/Types.h"
#include "platform/World.h"

namespace orbit {

// Copies whose lifetime ended wait here, switched off, for the next launch of their template: coins and packs
// fly all the time, and building each from its template allocated dozens of times a launch.
class ProjectilePool : public WorldService {
public:
  explicit ProjectilePool(World&) {}
  void Park(Projectile& p) { Parked(p.from_).emplace_back(&p); }
  Projectile* Take(const Template* t) {
    std::vector<Ref<Projectile>>& list = Parked(t);
    while (!list.empty()) {
      Projectile* p = list.back().Get();  // null once a scene change or a Destroy took it
      list.pop_back();
      if (p) return p;
    }
    return nullptr;
  }

private:
  std::vector<Ref<Projectile>>& Parked(const Template* t) {
    for (auto& [k, list] : pools_)
      if (k == t) return list;
    pools_.emplace_back(t, std::vector<Ref<Projectile>>());
    pools_.back().second.reserve(64);
    return pools_.back().second;
  }
  std::vector<std::pair<const Template*, std::vector<Ref<Projectile>>>> pools_;
};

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
  dueAt_ = world().time().time + double(timeToDestroy);
  launchTargetTime_ = targetTime;
  if (Collider* c = myCollider.Get()) colliderStartsOn_ = c->enabled();
  if (Transform* b = projectileBody.Get(); b && b != &transform()) bodyLift_ = b->localPosition();
}

void Projectile::Update() {
  // The same instant a delayed Destroy would take it (the world's own slack on due times).
  if (world().time().time + 1e-7 < dueAt_) return;
  if (!from_ || transform().parent()) {
    world().Destroy(&gameObject());
    return;
  }
  gameObject().SetActive(false);
  world().Service<ProjectilePool>().Park(*this);
}

void Projectile::Relaunch(Vec3 at) {
  targetTime = launchTargetTime_;
  projectileTarget = nullptr;
  dueAt_ = world().time().time + double(timeToDestroy);
  Transform& me = transform();
  me.SetPosition(at);
  me.SetRotation(Math::Identity());
  if (Rigidbody* rb = myRb.Get()) {
    rb->velocity = Vec3(0);
    rb->pendingForce = Vec3(0);
  }
  if (Collider* c = myCollider.Get()) c->SetEnabled(colliderStartsOn_);
  if (Transform* b = projectileBody.Get(); b && b != &me) b->SetLocalPosition(bodyLift_);
  gameObject().SetActive(true);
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
  Projectile* p = world.Service<ProjectilePool>().Take(prefab.tmpl);
  if (p) {
    p->Relaunch(start->position());
  } else {
    Object* copy = world.Instantiate(*prefab.tmpl, start->position(), Math::Identity());
    p = copy->GetComponent<Projectile>();
    if (!p) {  // a template without a Projectile would never go away
      world.Destroy(copy);
      co_return;
    }
    p->from_ = prefab.tmpl;
  }
  p->projectileTarget = to;
  // The spin is for the eye only, so it never draws from the game's own generator.
  if (Transform* b = p->projectileBody.Get()) b->SetRotation(world.presentationRandom().Rotation());
}

}  // namespace orbit
