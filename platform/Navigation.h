// Navigation in the world: walkable floors and blocking fixtures marked in the scene, the mesh built from them
// at scene load, agents that walk on it, and the query that keeps the player on the floor.
#pragma once
#include <memory>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/TypeDecl.h"
#include "platform/WorldService.h"

namespace orbit {

class NavMesh;
class NavCrowd;
class NavObstacle;
struct NavGeometry;
struct NavBox;

enum class NavSurfaceKind { walkable, blocking };

// A box in the object's axes (yaw only) that is floor to walk on, or a wall or fixture to walk around.
class NavSurface : public Behaviour {
  ORBIT_TYPE(NavSurface)
  NavSurfaceKind kind = NavSurfaceKind::walkable;
  Vec3 center{0, 0, 0};
  Vec3 size{1, 0.1f, 1};  ///< Full extents. Walkable: the top face is the floor.
  // Switching a surface on or off (a room being built) rebuilds the tiles under it at the next physics step.
  void OnEnable() override;
  void OnDisable() override;
};

// A character that walks on the navigation mesh. Avoidance priority: 0 most important, 99 least; an agent is
// never pushed aside by one with a higher number.
//
// Code may set the object's position while the agent runs (a guest gliding into a desk's guest point): at the
// next physics step the agent follows it along the mesh, keeping its destination, path and speed, and the
// object stays where code put it even a little off the mesh. That offset from the agent shrinks by as much as
// the agent walks, so a walker that sets off again slides back onto the mesh without a jump. Warp is the
// explicit jump: the agent is placed at once, at rest. When the mesh itself moves an agent farther than it can
// walk in a step (a station built where it stands puts it on the nearest free floor), the object glides there
// at 2 m/s instead of jumping.
class NavAgent : public Behaviour {
  ORBIT_TYPE(NavAgent)
  float speed = 3.5f;          ///< Most speed, units per second; 0 stands still.
  float acceleration = 8;      ///< Units per second squared.
  float radius = 0.35f;
  float height = 1.8f;
  int avoidancePriority = 50;  ///< [Limit: 0..99]
  float stoppingDistance = 0;
  // Set by code, step by step: the agent then counts as the least important (99), so every walker may push it
  // aside, and avoidancePriority holds again once it is cleared. For one standing idle where others pass.
  bool giveWay = false;

  void SetDestination(Vec3 p);
  Vec3 destination() const { return destination_; }
  bool hasPath() const { return hasDestination_; }
  Vec3 velocity() const;
  void Warp(Vec3 p);
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  int crowdId = -1;  // engine-owned

private:
  friend class NavigationWorld;
  Vec3 destination_{0, 0, 0};
  bool hasDestination_ = false;
  bool destinationDirty_ = false;
  Vec3 velocity_{0, 0, 0};
  Vec3 synced_{0, 0, 0};  // the position the last step wrote; anything else was set by code
  Vec3 offset_{0, 0, 0};  // where code put the object, relative to the agent on the mesh
  Vec3 glide_{0, 0, 0};   // what is left of a jump the mesh made it take (a wall built over it), shown gliding
  Vec3 stepStart_{0, 0, 0};
};

class NavigationWorld : public WorldService {
public:
  explicit NavigationWorld(World& world);
  ~NavigationWorld() override;
  void SceneLoaded() override;
  // Builds the mesh from every NavSurface in the world now (scene load does this).
  bool Rebuild(std::string* error = nullptr);
  bool ready() const;
  // Where a walker on the floor at from ends up trying to reach to: walls stop it, it slides along them.
  // Without a mesh it returns to.
  Vec3 MoveAlongSurface(Vec3 from, Vec3 to) const;
  bool FindNearest(Vec3 p, Vec3* out) const;
  void Step(float dt);  // agents move (a physics phase)
  void Register(NavAgent* a);
  void Unregister(NavAgent* a);
  void SurfacesChanged();  // everything again
  void SurfaceChanged(const NavSurface& s);  // only the tiles under s
  void AddObstacle(NavObstacle* o);
  void RemoveObstacle(NavObstacle* o);
  NavCrowd* crowd() const { return crowd_.get(); }
  const NavMesh* mesh() const { return mesh_.get(); }

private:
  void GatherGeometry(NavGeometry* geometry, std::vector<NavBox>* gridBounds) const;
  void PlaceObstacles();

  World& world_;
  std::unique_ptr<NavMesh> mesh_;
  std::unique_ptr<NavCrowd> crowd_;
  std::vector<Ref<NavAgent>> agents_;  // registration order, so steps are deterministic
  std::vector<Ref<NavObstacle>> obstacles_;
  bool dirty_ = false;
  bool areaDirty_ = false;
  bool obstaclesDirty_ = false;
  Vec3 areaMin_{0}, areaMax_{0};
};

}  // namespace orbit
