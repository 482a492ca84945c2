// Navigation in the world: the mesh from the scene's surfaces, agents moved by the crowd each physics step.
#include "platform/Navigation.h"

#include <algorithm>

#include "platform/Log.h"
#include "platform/NavCrowd.h"
#include "platform/NavMesh.h"
#include "platform/NavObstacle.h"
#include "platform/Types.h"
#include "platform/World.h"

namespace orbit {

// Walkers this near a station as it is built were on their way past others without it; for at most this long
// they do not steer by its new edges (the mesh still stops them), so they finish their side-steps instead of
// braking (see NavCrowd::AddFreshWall). Chosen with BM_StationBuiltDuringPlay. [Unit: m, s]
constexpr float kFreshWallMargin = 1.5f;
constexpr float kFreshWallSeconds = 1.0f;
// How fast an object glides over a jump the mesh made its agent take. [Unit: m/s]
constexpr float kGlideSpeed = 2.0f;
// A position read back through a parent's transform may differ from the one written by rounding.
constexpr float kCodeMoveTolerance = 1e-4f;
constexpr int kGiveWayPriority = 99;  // the least important there is

ORBIT_ENUM_NAMES(NavSurfaceKind, "walkable", "blocking");

void NavSurface::Describe(TypeBuilder<NavSurface>& t) {
  t.Field("kind", &NavSurface::kind).Field("center", &NavSurface::center).Field("size", &NavSurface::size);
}
ORBIT_REGISTER(NavSurface);

// Looks the service up without creating it. A surface enabled before the navigation world exists
// is not lost, because that world's constructor runs Rebuild, which gathers the surfaces itself.
void NavSurface::OnEnable() {
  if (auto* nav = world().FindService<NavigationWorld>()) nav->SurfaceChanged(*this);
}
void NavSurface::OnDisable() {
  if (world().tearingDown()) return;
  if (auto* nav = world().FindService<NavigationWorld>()) nav->SurfaceChanged(*this);
}

// The surface's box in the world, as the mesh sees it.
static NavBox SurfaceBox(const NavSurface& s) {
  const Transform& t = s.transform();
  NavBox box;
  box.center = t.TransformPoint(s.center);
  // The absolute value keeps extents positive under a mirrored scale: size 4 with scale -2 gives a
  // half extent of 4.
  box.halfExtents = glm::abs(s.size * t.lossyScale()) * 0.5f;
  // Only the turn about +Y is carried over, so a pitched or rolled surface enters the mesh as an
  // upright box.
  box.yawDegrees = Math::EulerAngles(t.rotation()).y;
  return box;
}

void NavAgent::Describe(TypeBuilder<NavAgent>& t) {
  t.Field("speed", &NavAgent::speed)
      .Field("acceleration", &NavAgent::acceleration)
      .Field("radius", &NavAgent::radius)
      .Field("height", &NavAgent::height)
      .Field("avoidancePriority", &NavAgent::avoidancePriority)
      .Field("stoppingDistance", &NavAgent::stoppingDistance)
      .Computed("destination", [](const NavAgent& a) { return FieldTraits<Vec3>::Dump(a.destination_); })
      .Computed("velocity", [](const NavAgent& a) { return FieldTraits<Vec3>::Dump(a.velocity_); });
}
ORBIT_REGISTER(NavAgent);

void NavAgent::SetDestination(Vec3 p) {
  // Walkers re-aim at the same spot every step; only a new spot needs a new path.
  if (hasDestination_ && !destinationDirty_ && crowdId >= 0 && destination_ == p) return;
  destination_ = p;
  hasDestination_ = true;
  destinationDirty_ = true;
}

Vec3 NavAgent::velocity() const { return isActiveAndEnabled() ? velocity_ : Vec3(0); }

void NavAgent::Warp(Vec3 p) {
  transform().SetPosition(p);
  synced_ = transform().position();
  offset_ = Vec3(0);
  glide_ = Vec3(0);
  if (auto* nav = world().FindService<NavigationWorld>(); nav && crowdId >= 0 && nav->crowd()) {
    nav->crowd()->Warp(crowdId, p);
    offset_ = synced_ - nav->crowd()->Position(crowdId);
  }
}

void NavAgent::OnEnable() { world().Service<NavigationWorld>().Register(this); }
void NavAgent::OnDisable() {
  velocity_ = Vec3(0);
  if (world().tearingDown()) return;
  if (auto* nav = world().FindService<NavigationWorld>()) nav->Unregister(this);
}
void NavAgent::OnDestroy() {}

NavigationWorld::NavigationWorld(World& world) : world_(world) {
  agents_.reserve(256);
  world_.AddPhysicsPhase(PhysicsPhase::agents, [this](float dt) { Step(dt); });
  // Surfaces enabled earlier found no service to notify, so the first mesh is gathered here.
  Rebuild();
}

NavigationWorld::~NavigationWorld() = default;

void NavigationWorld::SceneLoaded() {
  // Agents of the old scene are gone; the new scene's surfaces make the mesh before anything starts.
  agents_.erase(std::remove_if(agents_.begin(), agents_.end(), [](const Ref<NavAgent>& a) { return !a; }),
                agents_.end());
  Rebuild();
}

void NavigationWorld::SurfacesChanged() { dirty_ = true; }

// Merges the surface's footprint into one pending rectangle that the next Step rebuilds, so
// several changes between steps cost one RebuildArea call.
void NavigationWorld::SurfaceChanged(const NavSurface& s) {
  const NavBox box = SurfaceBox(s);
  // The half diagonal covers the box at any turn: half extents 3 and 4 give a reach of 5.
  const float reach = glm::length(Vec3(box.halfExtents.x, 0, box.halfExtents.z));  // any yaw
  const Vec3 lo = box.center - Vec3(reach, 0, reach), hi = box.center + Vec3(reach, 0, reach);
  areaMin_ = areaDirty_ ? glm::min(areaMin_, lo) : lo;
  areaMax_ = areaDirty_ ? glm::max(areaMax_, hi) : hi;
  areaDirty_ = true;
}

// Only queues the obstacle; a repeated add is ignored. An id of -1 marks it as waiting for
// PlaceObstacles.
void NavigationWorld::AddObstacle(NavObstacle* o) {
  for (auto& r : obstacles_)
    if (r.Get() == o) return;
  o->meshId = -1;
  obstacles_.push_back(Ref<NavObstacle>(o));
  obstaclesDirty_ = true;
}

void NavigationWorld::RemoveObstacle(NavObstacle* o) {
  if (mesh_ && o->meshId >= 0) mesh_->RemoveObstacle(o->meshId);
  o->meshId = -1;
  obstacles_.erase(std::remove_if(obstacles_.begin(), obstacles_.end(),
                                  [o](const Ref<NavObstacle>& r) { return !r || r.Get() == o; }),
                   obstacles_.end());
}

void NavigationWorld::PlaceObstacles() {
  obstaclesDirty_ = false;
  if (!mesh_) return;
  for (auto& r : obstacles_) {
    NavObstacle* o = r.Get();
    if (!o || o->meshId >= 0) continue;
    const Transform& t = o->transform();
    const Vec3 scale = glm::abs(t.lossyScale());
    NavObstacleShape shape;
    shape.box.center = t.TransformPoint(o->center);
    shape.box.halfExtents = glm::abs(o->size) * scale * 0.5f;
    shape.box.yawDegrees = Math::EulerAngles(t.rotation()).y;
    shape.cylinder = o->shape == NavObstacleKind::cylinder;
    shape.radius = shape.box.halfExtents.x;
    // What the mesh will keep walkers out of, clearance included.
    NavBox footprint = shape.box;
    if (shape.cylinder) footprint.halfExtents = Vec3(shape.radius, footprint.halfExtents.y, shape.radius);
    footprint.halfExtents += Vec3(mesh_->Settings().agentRadius, 0, mesh_->Settings().agentRadius);
    o->meshId = mesh_->AddObstacle(shape);
    if (o->meshId >= 0 && crowd_) crowd_->AddFreshWall(footprint, kFreshWallMargin, kFreshWallSeconds);
    if (o->meshId < 0) Log::Warn("Navigation obstacle {} not placed: the mesh holds no more", o->gameObject().Path());
  }
}
static bool ActiveChain(const Object& o) {
  for (const Transform* t = &o.transform(); t; t = t->parent())
    if (!t->gameObject().activeSelf()) return false;
  return true;
}

// Collects the active surfaces as boxes. gridBounds is null for a tile rebuild, because the grid's
// extent is fixed by the full build.
void NavigationWorld::GatherGeometry(NavGeometry* geometry, std::vector<NavBox>* gridBounds) const {
  world_.ForEach<NavSurface>([&](NavSurface& s) {
    // An object waiting to be destroyed is left out even if its flags still say active.
    if (s.gameObject().destroyPending()) return;
    const NavBox box = SurfaceBox(s);
    // Floors switched off now may be built later; the tile grid must already reach them.
    if (gridBounds && s.kind == NavSurfaceKind::walkable) gridBounds->push_back(box);
    // At scene load nothing is live yet, so look at the active flags themselves.
    if (!ActiveChain(s.gameObject()) || !s.enabled()) return;
    (s.kind == NavSurfaceKind::walkable ? geometry->walkable : geometry->blocking).push_back(box);
  });
}

bool NavigationWorld::Rebuild(std::string* error) {
  dirty_ = false;
  areaDirty_ = false;
  NavGeometry geometry;
  std::vector<NavBox> gridBounds;
  GatherGeometry(&geometry, &gridBounds);
  // Old agents' crowd slots vanish with the old crowd; they are added again below. Obstacles likewise.
  for (auto& a : agents_)
    if (a) a->crowdId = -1;
  for (auto& o : obstacles_)
    if (o) o->meshId = -1;
  obstaclesDirty_ = true;
  crowd_.reset();
  if (geometry.walkable.empty()) {
    mesh_.reset();
    return false;
  }
  auto mesh = std::make_unique<NavMesh>();
  std::string err;
  if (!mesh->Build(geometry, NavSettings{}, &err, gridBounds)) {
    Log::Error("Navigation mesh not built: {}", err);
    if (error) *error = err;
    mesh_.reset();
    return false;
  }
  mesh_ = std::move(mesh);
  // Room for every agent the scene holds, with headroom for copies made later.
  int agentsInScene = 0;
  world_.ForEach<NavAgent>([&](NavAgent&) { ++agentsInScene; });
  crowd_ = std::make_unique<NavCrowd>();
  if (!crowd_->Init(*mesh_, std::clamp(agentsInScene * 2 + 64, 256, 65535), &err)) {
    Log::Error("Navigation crowd not made: {}", err);
    if (error) *error = err;
    crowd_.reset();
    return false;
  }
  return true;
}

bool NavigationWorld::ready() const { return mesh_ && crowd_; }

Vec3 NavigationWorld::MoveAlongSurface(Vec3 from, Vec3 to) const {
  // With no mesh nothing limits the move, so the target is returned as it is.
  if (!mesh_) return to;
  return mesh_->MoveAlongSurface(from, to);
}

bool NavigationWorld::FindNearest(Vec3 p, Vec3* out) const {
  if (!mesh_) return false;
  return mesh_->FindNearest(p, out);
}

void NavigationWorld::Register(NavAgent* a) {
  for (auto& r : agents_)
    if (r.Get() == a) return;
  a->crowdId = -1;
  // A destination set while the agent was disabled, or given to its former crowd slot, is sent
  // again.
  a->destinationDirty_ = a->hasDestination_;
  agents_.push_back(Ref<NavAgent>(a));
}

void NavigationWorld::Unregister(NavAgent* a) {
  if (crowd_ && a->crowdId >= 0) crowd_->RemoveAgent(a->crowdId);
  a->crowdId = -1;
  agents_.erase(std::remove_if(agents_.begin(), agents_.end(),
                               [a](const Ref<NavAgent>& r) { return !r || r.Get() == a; }),
                agents_.end());
}

void NavigationWorld::Step(float dt) {
  if (dirty_) Rebuild();
  if (areaDirty_ && mesh_) {
    areaDirty_ = false;
    NavGeometry geometry;
    GatherGeometry(&geometry, nullptr);
    std::string err;
    if (geometry.walkable.empty() || !mesh_->RebuildArea(geometry, areaMin_, areaMax_, &err)) {
      if (!err.empty()) Log::Warn("Navigation tiles not rebuilt ({}); building the whole mesh", err);
      Rebuild();
    }
  } else if (areaDirty_) {
    Rebuild();  // the first floor of a scene that had none
  }
  if (obstaclesDirty_) PlaceObstacles();
  if (mesh_ && mesh_->HasPendingChanges()) mesh_->Update();

  size_t live = 0;
  for (auto& r : agents_) {
    NavAgent* a = r.Get();
    if (!a) continue;
    agents_[live++] = r;
    if (crowd_) {
      NavAgentParams p;
      p.radius = a->radius;
      p.height = a->height;
      // Within its stopping distance an agent stands, whatever its speed.
      bool arrived = a->hasDestination_ && a->stoppingDistance > 0 &&
                     glm::length(a->destination_ - a->transform().position()) <= a->stoppingDistance;
      p.maxSpeed = arrived ? 0.0f : a->speed;
      p.maxAcceleration = a->acceleration;
      p.priority = a->giveWay ? kGiveWayPriority : a->avoidancePriority;
      const Vec3 here = a->transform().position();
      if (a->crowdId < 0) {
        a->crowdId = crowd_->AddAgent(here, p);
        a->destinationDirty_ = a->hasDestination_;
        if (a->crowdId >= 0) a->offset_ = here - crowd_->Position(a->crowdId);
        a->glide_ = Vec3(0);
      } else {
        crowd_->SetSpeed(a->crowdId, p.maxSpeed);
        crowd_->SetPriority(a->crowdId, p.priority);
        if (glm::length(here - a->synced_) > kCodeMoveTolerance) {
          a->offset_ = here - crowd_->Follow(a->crowdId, here);
          a->glide_ = Vec3(0);  // where code put it is where it is
        }
      }
      if (a->crowdId >= 0 && a->destinationDirty_) {
        crowd_->SetDestination(a->crowdId, a->destination_);
        a->destinationDirty_ = false;
      }
    }
  }
  agents_.resize(live);
  if (crowd_) {
    for (auto& r : agents_) {
      NavAgent* a = r.Get();
      if (a->crowdId >= 0) a->stepStart_ = crowd_->Position(a->crowdId);
    }
    crowd_->Update(dt);
    for (auto& r : agents_) {
      NavAgent* a = r.Get();
      if (a->crowdId < 0) continue;
      const Vec3 q = crowd_->Position(a->crowdId);
      Vec3 walked = q - a->stepStart_;
      walked.y = 0;
      // Moved farther than it walked and than a glide goes in a step: the mesh moved it (a station built
      // over it), so it is shown gliding there.
      const Vec3 v = crowd_->Velocity(a->crowdId);
      const Vec3 jump = walked - Vec3(v.x, 0, v.z) * dt;
      if (glm::length(jump) > kGlideSpeed * dt) {
        a->glide_ -= jump;
        walked -= jump;
      }
      const float w = glm::length(walked), off = glm::length(a->offset_);
      a->offset_ = off <= w ? Vec3(0) : a->offset_ * ((off - w) / off);
      const float g = glm::length(a->glide_), shrink = kGlideSpeed * dt;
      a->glide_ = g <= shrink ? Vec3(0) : a->glide_ * ((g - shrink) / g);
      a->transform().SetPosition(q + a->offset_ + a->glide_);
      a->synced_ = a->transform().position();
      a->velocity_ = crowd_->Velocity(a->crowdId);
    }
    return;
  }
  // No floor marked in the scene: agents walk straight to their destinations.
  for (auto& r : agents_) {
    NavAgent* a = r.Get();
    Vec3 p = a->transform().position();
    Vec3 d = a->hasDestination_ ? a->destination_ - p : Vec3(0);
    d.y = 0;
    float len = glm::length(d);
    float stepLen = std::min(len, a->speed * dt);
    a->velocity_ = len > 1e-5f && dt > 0 ? d / len * (stepLen / dt) : Vec3(0);
    a->transform().SetPosition(p + a->velocity_ * dt);
  }
}

}  // namespace orbit
