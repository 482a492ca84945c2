// Colliders (trigger volumes and the solid shapes of bodies), rigid bodies, and the physics world that moves and reports them.
#pragma once
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Types.h"

namespace orbit {

enum class ColliderShape { box, sphere, cylinder, capsule };

// A shape on an object. With isTrigger set it is a trigger volume: the behaviours on its object are told
// when bodies (enabled, non-trigger colliders on active objects) enter, stay in and leave it.
// Every physics step, after bodies and agents have moved: for each volume in creation order, for each body
// in creation order: enter (first step inside), then stay (every step inside, the enter step included), or
// leave (first step outside, or after the body's object was deactivated or its collider disabled).
// Disabling a volume forgets who is inside without reporting leaves; enabling it again reports the bodies
// inside as entering anew. Destroyed bodies are forgotten without a report.
class Collider : public Behaviour {
  ORBIT_TYPE(Collider)
  ColliderShape shape = ColliderShape::box;
  bool isTrigger = false;
  Vec3 center{0, 0, 0};  ///< Offset from the object's position, in the object's axes.
  Vec3 size{1, 1, 1};    ///< Box: full extents. [Limit: >= 0]
  float radius = 0.5f;   ///< Sphere, cylinder and capsule radius. [Limit: >= 0]
  float height = 2.0f;   ///< Cylinder and capsule height along the object's up axis. [Limit: >= 0]

  // Whether a world point lies inside the shape (used by tests and the broad phase's narrow check).
  bool Contains(Vec3 worldPoint) const;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
};

enum class ForceMode { force, impulse, acceleration, velocityChange };

// A body moved by the physics world: continuous forces are scaled by the step time and divided by the mass.
class Rigidbody : public Behaviour {
  ORBIT_TYPE(Rigidbody)
  float mass = 1;          ///< [Limit: > 0]
  float drag = 0;          ///< Linear drag per second. [Limit: >= 0]
  bool useGravity = true;  ///< Gravity is -9.81 along world up.
  bool isKinematic = false;  ///< Kinematic bodies are moved by their transform only.
  Vec3 velocity{0, 0, 0};

  void AddForce(Vec3 force, ForceMode mode = ForceMode::force);
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  Vec3 pendingForce{0, 0, 0};  // accumulated until the next physics step
};

// The physics service of a world: registered colliders and bodies, the broad phase, and the step phases.
class PhysicsWorld : public WorldService {
public:
  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;
  void Register(Collider* c);
  void Unregister(Collider* c, bool destroyed);
  void Register(Rigidbody* b);
  void Unregister(Rigidbody* b);
  void MoveBodies(float dt);
  void ReportTriggers();
  size_t volumeCount() const;
  size_t bodyCount() const;

  struct Impl;

private:
  World& world_;
  Impl* impl_;
};

}  // namespace orbit
