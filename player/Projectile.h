// A flying item that rises, then homes on its target until its lifetime ends; and the shared send-items sequence.
#pragma once
#include "platform/Behaviour.h"
#include "platform/Coroutine.h"
#include "platform/Prefab.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

class Collider;
class Rigidbody;

class Projectile : public Behaviour {
  ORBIT_TYPE(Projectile)
  Ref<Transform> myTransform;
  Ref<Rigidbody> myRb;
  Ref<Collider> myCollider;  ///< Enabled when homing begins.
  Ref<Transform> projectileTarget;
  float targetTime = 0.2f;   ///< Seconds of rising; counts down.
  Ref<Transform> projectileBody;  ///< The visible child; turned at random at launch.
  float timeToDestroy = 0.8f;     ///< Lifetime, seconds.

  static constexpr float kRiseForce = 200;
  static constexpr float kHomingForce = 100;

  void Start() override;
  void FixedUpdate() override;
  void Update() override;

private:
  friend class ProjectilePool;
  // Makes a parked copy fly again as if just made from its template.
  void Relaunch(Vec3 at);
  const Template* from_ = nullptr;  // the template this copy was made from; it goes back to that one's pool
  double dueAt_ = 0;                // when its lifetime ends, in game time
  float launchTargetTime_ = 0;
  bool colliderStartsOn_ = false;
  // A body shown above the flying root (a coin over the player's head) settles onto it while homing, so it
  // lands where the root lands.
  Vec3 bodyLift_{0, 0, 0};
  static constexpr float kSettleTime = 0.35f;  // seconds of homing over which the lift goes to nothing

public:

  // Waits projectileNumber / 25 s, then launches one copy of prefab from `from` toward `to`. Every launcher's
  // InsertPrefab returns this with its own template.
  static Coroutine InsertPrefab(World& world, Prefab<Projectile> prefab, int projectileNumber, Ref<Transform> from,
                                Ref<Transform> to);
};

}  // namespace orbit
