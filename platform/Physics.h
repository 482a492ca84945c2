// Colliders (trigger volumes and the solid shapes of bodies), rigid bodies, and the physics world that moves and reports them.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/TypeDecl.h"
#include "platform/World.h"  // WorldService

namespace orbit {

enum class ColliderShape { box, sphere, cylinder, capsule };

// A shape on an object. With isTrigger set it is a trigger volume: the behaviours on its object are told
// when bodies (enabled, non-trigger colliders on active objects) enter, stay in and leave it.
// Every physics step, after bodies and agents have moved: for each volume in creation order, for each body
// in creation order: enter (first step inside), then stay (every step inside, the enter step included), or
// leave (first step outside, or after the body's object was deactivated or its collider disabled).
// Disabling a volume forgets who is inside without reporting leaves; enabling it again reports the bodies
// inside as entering anew. Destroyed bodies are forgotten without a report.
// Sizes are scaled by the object's lossy scale (sphere: by its largest axis; cylinder and capsule: radius by the
// larger of x and z, height by y) and turned by its rotation. Capsule height includes both caps.
// A volume sees a body by the body's bounding capsule: spheres and capsules exactly, a cylinder by the capsule
// around its axis, a box by the smaller of its bounding sphere and its bounding capsule along its longest side.
// A body never triggers a volume on its own object. Touching counts as inside.
// Handlers may switch volumes and bodies on and off, create and destroy objects while reports run: a volume
// switched off stops hearing at once; a body switched off gets no further enter or stay this step and leaves on
// the next; colliders switched on are seen from the next step.
class Collider : public Behaviour {
  ORBIT_TYPE(Collider)
  ColliderShape shape = ColliderShape::box;
  bool isTrigger = false;
  Vec3 center{0, 0, 0};  ///< Offset from the object's position, in the object's axes.
  Vec3 size{1, 1, 1};    ///< Box: full extents. [Limit: >= 0]
  float radius = 0.5f;   ///< Sphere, cylinder and capsule radius. [Limit: >= 0]
  float height = 2.0f;   ///< Cylinder and capsule height along the object's up axis. [Limit: >= 0]

  // Whether a world point lies inside the shape (what a volume tests a point-sized body by).
  bool Contains(Vec3 worldPoint) const;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

private:
  friend class PhysicsWorld;
  int32_t proxy_ = -1;  // slot in the physics world while registered
};

enum class ForceMode { force, impulse, acceleration, velocityChange };

// A body moved by the physics world: continuous forces are scaled by the step time and divided by the mass.
// Each step, in creation order: velocity += force / mass * dt + impulse / mass + acceleration * dt + velocity change
// (+ gravity * dt); then velocity *= 1 / (1 + drag * dt), a drag that stays stable for any step; then
// position += velocity * dt. Forces are cleared after each step (also for kinematic bodies and when disabled);
// a body on an inactive object or switched off ignores pushes.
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

private:
  friend class PhysicsWorld;
  Vec3 pendingImpulse_{0, 0, 0};
  Vec3 pendingAcceleration_{0, 0, 0};
  Vec3 pendingVelocityChange_{0, 0, 0};
  uint64_t physicsKey_ = 0;  // creation order while registered; 0 when not
};

// The physics service of a world: registered colliders and bodies, the broad phase, and the step phases.
// Its constructor adds the physics phases at order 10 (MoveBodies) and 30 (ReportTriggers); 20 is the agents'.
// Broad phase: bodies are bucketed by hashed square cells on the floor (x, z); each volume tests the bodies of
// the cells it covers, so a step costs time linear in bodies plus volumes. Steps reuse their buffers.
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
  size_t volumeCount() const;     // enabled trigger colliders
  size_t bodyCount() const;       // enabled solid colliders (what volumes report)
  size_t rigidbodyCount() const;  // enabled rigid bodies
  // Whether a volume's shape overlaps a body's bounding capsule now, by the rules above.
  static bool Overlaps(const Collider& volume, const Collider& body);
  // Side of the broad phase's square cells on the floor; about the size of a typical volume. [Limit: > 0]
  void SetCellSize(float size);
  // Bytes held by the reusable step buffers (they grow to the largest scene seen and are kept).
  size_t bufferBytes() const;

  Vec3 gravity{0, -9.81f, 0};

  struct Impl;

private:
  World& world_;
  Impl* impl_;
};

}  // namespace orbit
