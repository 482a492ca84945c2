// DetourCrowd plans the agents' paths; this file moves them, honouring avoidance priorities.
#include "platform/NavCrowd.h"

#include "platform/NavDetour.h"
#include "platform/NavMesh.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>
#include <DetourObstacleAvoidance.h>

#include <algorithm>
#include <cmath>

namespace orbit {
namespace {

// The lower number is the more important agent: Counts lets an agent react only to neighbours
// whose number is equal to or below its own, so one at 0 gives way only to others at 0.
constexpr int kMinPriority = 0;
constexpr int kMaxPriority = 99;
// DetourCrowd's own collision constants, so that equal-priority agents behave as they would there.
constexpr int kCollisionIterations = 4;
// Share of an overlap removed per pass. Two walking equals with no other contact each take 0.5 *
// 0.7 of it, so 0.3 remains after one pass and 0.3^4, under one percent, after four.
constexpr float kCollisionResolveFactor = 0.7f;
constexpr int kQueryNodes = 256;
// A walker the mesh kept this far short of where it meant to go has met a wall. [Unit: m]
constexpr float kStoppedByWall = 0.005f;

inline glm::vec3 ToVec(const float* v) { return glm::vec3(v[0], v[1], v[2]); }
inline void Store(float* out, glm::vec3 v) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

// Ground-plane distance from p to a box's footprint turned about +Y; 0 inside. grow widens the box.
float FromFootprint(glm::vec3 p, const NavBox& box, float grow = 0) {
  // The angle is undone, not applied: at yaw 90 an offset of (0, 3) in x and z becomes (-3, 0) in
  // the box's axes. With half extents (2, 0.5) that leaves (1, 0) outside, so the distance is 1.
  const float rad = glm::radians(box.yawDegrees), c = std::cos(rad), s = std::sin(rad);
  const glm::vec2 d(p.x - box.center.x, p.z - box.center.z);
  // Turned back into the box's own axes.
  const glm::vec2 local(d.x * c - d.y * s, d.x * s + d.y * c);
  const glm::vec2 half(box.halfExtents.x + grow, box.halfExtents.z + grow);
  return glm::length(glm::max(glm::abs(local) - half, glm::vec2(0)));
}

// Whether a walker at p going at v closes in on a box's footprint.
bool Approaching(glm::vec3 p, glm::vec3 v, const NavBox& box) {
  // The velocity gets the same turn as the offset but no translation, so both can be compared in
  // the box's own axes.
  const float rad = glm::radians(box.yawDegrees), c = std::cos(rad), s = std::sin(rad);
  const glm::vec2 d(p.x - box.center.x, p.z - box.center.z), w(v.x, v.z);
  const glm::vec2 local(d.x * c - d.y * s, d.x * s + d.y * c), localV(w.x * c - w.y * s, w.x * s + w.y * c);
  const glm::vec2 half(box.halfExtents.x, box.halfExtents.z);
  // The nearest footprint point gives the direction to the box. From (-3, 0) with half extents (2,
  // 0.5) it is (-2, 0), so velocity (1, 0) closes in and (0, 1) only passes by. Inside the
  // footprint, or at rest, the product is 0 and the answer is false.
  const glm::vec2 nearest = glm::clamp(local, -half, half);
  return glm::dot(nearest - local, localV) > 0;
}

// Agents without a path to follow. A target that is still being planned doesn't count as idle. For
// idle agents the later passes plan zero velocity, so Integrate brakes them within their
// acceleration limit, and MoveAlongMesh drops their corridor.
bool Idle(const dtCrowdAgent* ag) {
  return ag->targetState == DT_CROWDAGENT_TARGET_NONE || ag->targetState == DT_CROWDAGENT_TARGET_VELOCITY;
}

}  // namespace

// With detourSteers false, the separation weight and both steering flags are off, but DetourCrowd
// still collects neighbours and wall edges within the query range, and NavCrowd's own passes
// depend on those lists.
dtCrowdAgentParams NavDetour::AgentParams(const NavAgentParams& p, bool detourSteers) {
  dtCrowdAgentParams dp{};
  dp.radius = p.radius;
  dp.height = p.height;
  dp.maxAcceleration = p.maxAcceleration;
  dp.maxSpeed = p.maxSpeed;
  // Both ranges scale with the agent: a radius of 0.4 looks 4.8 around for neighbours and walls
  // and 12 along the path for shortcuts.
  dp.collisionQueryRange = p.radius * 12.0f;
  dp.pathOptimizationRange = p.radius * 30.0f;
  dp.separationWeight = detourSteers ? p.separationWeight : 0.0f;
  dp.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
  if (detourSteers && p.avoidance) dp.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
  if (detourSteers && p.separationWeight > 0) dp.updateFlags |= DT_CROWD_SEPARATION;
  // Index 0 for both must agree with getObstacleAvoidanceParams(0) and getFilter(0), which
  // NavCrowd uses for its own sampling and lookups.
  dp.obstacleAvoidanceType = 0;
  dp.queryFilterType = 0;
  dp.userData = nullptr;
  return dp;
}

NavCrowd::NavCrowd() = default;

NavCrowd::~NavCrowd() { Release(); }

// Works on a crowd that was never set up or only half set up, since Detour's free functions accept
// null; Init relies on this for its failures. The mesh is borrowed, so only the pointer is
// dropped.
void NavCrowd::Release() {
  dtFreeCrowd(crowd);
  crowd = nullptr;
  dtFreeNavMeshQuery(query);
  query = nullptr;
  dtFreeObstacleAvoidanceQuery(avoidance);
  avoidance = nullptr;
  agents.clear();
  for (FreshWall& f : fresh) f = FreshWall{};
  mesh = nullptr;
}

// Starts from nothing even when called again, so earlier ids and fresh walls are gone whether or
// not it succeeds. A failure leaves crowd null, which makes Valid false and Update do nothing. The
// mesh is kept by pointer and must outlive its use here.
bool NavCrowd::Init(const NavMesh& mesh, int maxAgents, std::string* error, float maxRadius) {
  Release();
  const auto fail = [&](const char* message) {
    Release();
    if (error) *error = message;
    return false;
  };
  if (!mesh.IsBuilt()) return fail("navigation crowd: the navigation mesh is not built");
  if (maxAgents < 1 || maxAgents > 65535) return fail("navigation crowd: maxAgents must be in [1, 65535]");
  // Written as a negated comparison so that NaN is refused too; the second test catches infinity.
  if (!(maxRadius > 0) || !std::isfinite(maxRadius)) return fail("navigation crowd: maxAgentRadius must be > 0");
  crowd = dtAllocCrowd();
  if (!crowd || !crowd->init(maxAgents, maxRadius, NavDetour::Mesh(mesh)))
    return fail("navigation crowd: out of memory for the crowd");
  query = dtAllocNavMeshQuery();
  if (!query || dtStatusFailed(query->init(NavDetour::Mesh(mesh), kQueryNodes)))
    return fail("navigation crowd: out of memory for the query object");
  avoidance = dtAllocObstacleAvoidanceQuery();
  if (!avoidance || !avoidance->init(DT_CROWDAGENT_MAX_NEIGHBOURS, 8))
    return fail("navigation crowd: out of memory for obstacle avoidance");
  // One record per DetourCrowd slot, so the index DetourCrowd hands out serves as the agent id and
  // as the index here, also for the neighbours it lists.
  agents.assign(static_cast<size_t>(maxAgents), Agent{});
  live.reserve(static_cast<size_t>(maxAgents));
  maxAgentRadius = maxRadius;
  this->mesh = &mesh;
  // Taken per axis, so a destination is searched for at least as widely as DetourCrowd searches
  // around an agent: settings of (0.5, 2, 0.5) against its (1, 0.75, 1) give (1, 2, 1).
  searchHalfExtents = glm::max(mesh.Settings().searchHalfExtents, ToVec(crowd->getQueryHalfExtents()));
  return true;
}

int NavCrowd::AgentCount() const {
  int n = 0;
  for (int i = 0; i < MaxAgents(); ++i) n += Valid(i) ? 1 : 0;
  return n;
}

// The gate for ids from outside. A removed agent's id fails here only until its slot is handed out
// again; after that the old id names the new agent.
bool NavCrowd::Valid(int id) const {
  return crowd && id >= 0 && id < MaxAgents() && crowd->getEditableAgent(id)->active;
}

bool NavCrowd::IsAgent(int id) const { return Valid(id); }

// Brings parameters into range before DetourCrowd sees them. A radius that isn't finite becomes
// the largest allowed, and none may exceed the maximum the crowd was initialised with; bad speeds,
// accelerations and separation weights become 0.
void NavCrowd::Clamp(NavAgentParams& p) const {
  p.radius = std::clamp(std::isfinite(p.radius) ? p.radius : maxAgentRadius, 0.01f, maxAgentRadius);
  p.height = std::isfinite(p.height) && p.height > 0.01f ? p.height : 0.01f;
  p.maxSpeed = std::isfinite(p.maxSpeed) && p.maxSpeed > 0 ? p.maxSpeed : 0.0f;
  p.maxAcceleration = std::isfinite(p.maxAcceleration) && p.maxAcceleration > 0 ? p.maxAcceleration : 0.0f;
  p.priority = std::clamp(p.priority, kMinPriority, kMaxPriority);
  p.separationWeight = std::isfinite(p.separationWeight) && p.separationWeight > 0 ? p.separationWeight : 0.0f;
}

void NavCrowd::ApplyParams(int id) {
  NavAgentParams& p = agents[static_cast<size_t>(id)].params;
  Clamp(p);
  // Separation and avoidance are ours (see Update); DetourCrowd must not apply them a second time.
  const dtCrowdAgentParams dp = NavDetour::AgentParams(p, false);
  crowd->updateAgentParameters(id, &dp);
}

// Returns -1 when there is no crowd, no mesh near pos or no free slot. The mesh is checked first
// because addAgent would accept a point off the mesh and leave the agent in an invalid state.
int NavCrowd::AddAgent(glm::vec3 pos, const NavAgentParams& params) {
  if (!crowd) return -1;
  dtPolyRef ref = 0;
  float nearest[3];
  if (dtStatusFailed(
          query->findNearestPoly(&pos.x, crowd->getQueryHalfExtents(), crowd->getFilter(0), &ref, nearest)) ||
      !ref)
    return -1;
  NavAgentParams clamped = params;
  Clamp(clamped);
  const dtCrowdAgentParams dp = NavDetour::AgentParams(clamped, false);
  const int id = crowd->addAgent(&pos.x, &dp);
  if (id < 0) return -1;
  Agent& a = agents[static_cast<size_t>(id)];
  // The slot may have belonged to another agent, whose destination and wall excuses must not carry
  // over.
  a = Agent{};
  a.params = clamped;
  return id;
}

void NavCrowd::RemoveAgent(int id) {
  if (!Valid(id)) return;
  crowd->removeAgent(id);
  agents[static_cast<size_t>(id)] = Agent{};
}

bool NavCrowd::SetDestination(int id, glm::vec3 target) {
  if (!Valid(id)) return false;
  dtPolyRef ref = 0;
  float nearest[3];
  if (dtStatusFailed(query->findNearestPoly(&target.x, &searchHalfExtents.x, crowd->getFilter(0), &ref, nearest)) ||
      !ref)
    return false;
  // The snapped point is stored only once DetourCrowd has accepted it; on failure the previous
  // destination stays on record.
  if (!crowd->requestMoveTarget(id, ref, nearest)) return false;
  Agent& a = agents[static_cast<size_t>(id)];
  a.hasDestination = true;
  a.destination = ToVec(nearest);
  return true;
}

void NavCrowd::ResetDestination(int id) {
  if (!Valid(id)) return;
  crowd->resetMoveTarget(id);
  // DetourCrowd leaves the last steering in place for idle agents; clear it so they come to rest.
  dtCrowdAgent* ag = crowd->getEditableAgent(id);
  dtVset(ag->dvel, 0, 0, 0);
  ag->desiredSpeed = 0;
  agents[static_cast<size_t>(id)].hasDestination = false;
}

bool NavCrowd::HasDestination(int id) const { return Valid(id) && agents[static_cast<size_t>(id)].hasDestination; }

// ResetDestination leaves this value in place, so ask HasDestination whether it still applies.
glm::vec3 NavCrowd::Destination(int id) const {
  return Valid(id) ? agents[static_cast<size_t>(id)].destination : glm::vec3(0.0f);
}

void NavCrowd::SetSpeed(int id, float maxSpeed) {
  if (!Valid(id)) return;
  // The raw value goes in first and ApplyParams clamps it in place, so a negative or NaN speed
  // ends up as 0.
  agents[static_cast<size_t>(id)].params.maxSpeed = maxSpeed;
  ApplyParams(id);
}

void NavCrowd::SetPriority(int id, int priority) {
  if (!Valid(id)) return;
  // DetourCrowd has no notion of priority, so nothing is passed on; the next Update reads the new
  // value.
  agents[static_cast<size_t>(id)].params.priority = std::clamp(priority, kMinPriority, kMaxPriority);
}

bool NavCrowd::Warp(int id, glm::vec3 pos) {
  if (!Valid(id)) return false;
  dtPolyRef ref = 0;
  float nearest[3];
  if (dtStatusFailed(
          query->findNearestPoly(&pos.x, crowd->getQueryHalfExtents(), crowd->getFilter(0), &ref, nearest)) ||
      !ref)
    return false;
  // The same reset addAgent does, in place, so the id stays.
  dtCrowdAgent* ag = crowd->getEditableAgent(id);
  // The corridor shrinks to the one polygon under the agent, which discards its path. That is why
  // the destination has to be requested again below.
  ag->corridor.reset(ref, nearest);
  ag->boundary.reset();
  ag->topologyOptTime = 0;
  ag->targetReplanTime = 0;
  // Neighbours and path corners belong to the old place and would be wrong here until the next
  // update collects them afresh.
  ag->nneis = 0;
  ag->ncorners = 0;
  dtVset(ag->dvel, 0, 0, 0);
  dtVset(ag->nvel, 0, 0, 0);
  dtVset(ag->vel, 0, 0, 0);
  dtVcopy(ag->npos, nearest);
  ag->desiredSpeed = 0;
  ag->state = DT_CROWDAGENT_STATE_WALKING;
  const Agent& a = agents[static_cast<size_t>(id)];
  if (a.hasDestination) {
    // Only the point is remembered, not its polygon, so the polygon is looked up again for the new
    // request.
    glm::vec3 dest = a.destination;
    dtPolyRef destRef = 0;
    float destPos[3];
    if (dtStatusSucceed(
            query->findNearestPoly(&dest.x, &searchHalfExtents.x, crowd->getFilter(0), &destRef, destPos)) &&
        destRef)
      crowd->requestMoveTarget(id, destRef, destPos);
  } else {
    crowd->resetMoveTarget(id);
  }
  return true;
}

// For an agent whose position is decided elsewhere. Short steps slide along the mesh and keep the
// planned path, while longer ones warp; the result is where the mesh let it stand, which can
// differ from pos.
glm::vec3 NavCrowd::Follow(int id, glm::vec3 pos, float followReach) {
  if (!Valid(id)) return glm::vec3(0.0f);
  dtCrowdAgent* ag = crowd->getEditableAgent(id);
  glm::vec3 step = pos - ToVec(ag->npos);
  step.y = 0;
  // Measured on the ground plane only. With a reach of 1, a step of (0.6, 0.6) gives 0.72 and
  // slides, while (0.8, 0.8) gives 1.28 and warps.
  if (glm::dot(step, step) > followReach * followReach || !ag->corridor.getPathCount()) {
    Warp(id, pos);
    return Position(id);
  }
  pos = mesh->OffTileBorder(pos);
  ag->corridor.movePosition(&pos.x, query, crowd->getFilter(ag->params.queryFilterType));
  dtVcopy(ag->npos, ag->corridor.getPos());
  return ToVec(ag->npos);
}

glm::vec3 NavCrowd::Position(int id) const {
  return Valid(id) ? ToVec(crowd->getEditableAgent(id)->npos) : glm::vec3(0.0f);
}

glm::vec3 NavCrowd::Velocity(int id) const {
  return Valid(id) ? ToVec(crowd->getEditableAgent(id)->vel) : glm::vec3(0.0f);
}

const NavAgentParams& NavCrowd::Params(int id) const {
  static const NavAgentParams kNone{};
  return Valid(id) ? agents[static_cast<size_t>(id)].params : kNone;
}

void NavCrowd::AddFreshWall(const NavBox& footprint, float margin, float seconds) {
  if (!crowd || !(seconds > 0) || !(margin >= 0)) return;
  // Picks the slot with the least time left, so expired or unused ones go first and otherwise the
  // wall closest to expiring is replaced.
  int slot = 0;
  for (int k = 1; k < kFreshWalls; ++k)
    if (fresh[k].timeLeft < fresh[slot].timeLeft) slot = k;
  const unsigned char bit = static_cast<unsigned char>(1u << slot);
  fresh[slot] = FreshWall{footprint, margin, seconds};
  for (int i = 0; i < MaxAgents(); ++i) {
    Agent& a = agents[static_cast<size_t>(i)];
    // Cleared even for slots without an agent, since the bit may still stand for the wall that was
    // just replaced.
    a.excused = static_cast<unsigned char>(a.excused & ~bit);
    if (!Valid(i)) continue;
    // One it stands on is put on its edge and must steer by it at once.
    const float d = FromFootprint(Position(i), footprint);
    // An excuse makes AvoidanceVelocities leave this wall's edges out. With a margin of 0.5, an
    // agent 0.3 away gets one; one at 0.6 or inside the footprint doesn't.
    if (d > 0 && d <= margin) a.excused |= bit;
  }
}

void NavCrowd::Update(float dt) {
  if (!crowd || !(dt > 0) || !std::isfinite(dt)) return;
  // The passes below visit only the agents in use, in slot order, each with its DetourCrowd record.
  live.clear();
  for (int i = 0; i < MaxAgents(); ++i) {
    dtCrowdAgent* ag = crowd->getEditableAgent(i);
    if (ag->active) live.push_back({i, ag});
  }
  // The order matters. Planning fills the neighbours, edges and steering the rest reads;
  // separation must finish for all agents before avoidance reads the neighbours' desired
  // velocities; and excuses must be current before wall edges are chosen.
  PlanPaths(dt);
  DesiredVelocities();
  AgeFreshWalls(dt);
  AvoidanceVelocities();
  Integrate(dt);
  ResolveCollisions();
  MoveAlongMesh();
}

// "other counts for self": an agent ignores neighbours less important than itself.
bool NavCrowd::Counts(const Agent& self, const Agent& other) {
  // At priority 50, neighbours at 50 and 20 count and one at 80 doesn't. So between 20 and 80 only
  // the latter reacts, while equals react to each other.
  return other.params.priority <= self.params.priority;
}

// DetourCrowd plans from where everybody stands; with no velocity and no acceleration it moves nobody
// (its collision pass may nudge overlapping agents, which the final move undoes).
void NavCrowd::PlanPaths(float dt) {
  for (const Live& l : live) {
    dtCrowdAgent* ag = l.ag;
    Agent& a = agents[static_cast<size_t>(l.id)];
    a.radius = ag->params.radius;
    // This snapshot is what the velocity passes read, so no agent sees a neighbour already moved
    // in the same update.
    a.startPos = ToVec(ag->npos);
    a.startVel = ToVec(ag->vel);
    dtVset(ag->vel, 0, 0, 0);
    ag->params.maxAcceleration = 0;
  }
  crowd->update(dt, nullptr);
  for (const Live& l : live) {
    dtCrowdAgent* ag = l.ag;
    Agent& a = agents[static_cast<size_t>(l.id)];
    ag->params.maxAcceleration = a.params.maxAcceleration;
    // Agents that aren't walking are skipped by the later passes, so one on an off-mesh link keeps
    // the position DetourCrowd's animation gives it.
    a.moving = ag->state == DT_CROWDAGENT_STATE_WALKING;
    a.pos = a.startPos;
    a.vel = a.startVel;
    if (!a.moving) Store(ag->vel, ag->state == DT_CROWDAGENT_STATE_OFFMESH ? glm::vec3(0.0f) : a.startVel);
  }
}

// DetourCrowd's steering plus our separation.
void NavCrowd::DesiredVelocities() {
  for (const Live& l : live) {
    Agent& a = agents[static_cast<size_t>(l.id)];
    const dtCrowdAgent* ag = l.ag;
    if (!a.moving) continue;
    if (Idle(ag)) {
      a.dvel = glm::vec3(0.0f);
      continue;
    }
    a.dvel = ToVec(ag->dvel);
    if (a.params.separationWeight <= 0) continue;
    const float range = ag->params.collisionQueryRange;
    glm::vec3 push(0.0f);
    float w = 0;
    for (int j = 0; j < ag->nneis; ++j) {
      const Agent& b = agents[static_cast<size_t>(ag->neis[j].idx)];
      if (!Counts(a, b)) continue;
      glm::vec3 diff = a.startPos - b.startPos;
      diff.y = 0;
      const float distSqr = glm::dot(diff, diff);
      // Neighbours at practically the same spot give no direction to push in; ResolveCollisions
      // parts them instead.
      if (distSqr < 0.00001f || distSqr > range * range) continue;
      const float dist = std::sqrt(distSqr);
      // Falls off with the square of distance: weight 2, range 4 and distance 2 give 2 * (1 -
      // 0.25) = 1.5, along the unit vector away from the neighbour.
      const float weight = a.params.separationWeight * (1.0f - (dist / range) * (dist / range));
      push += diff * (weight / dist);
      w += 1.0f;
    }
    if (w > 0) {
      // Averaged, so many neighbours don't add up to a huge push, then scaled down to the desired
      // speed. Separation can therefore turn an agent but not make it exceed that speed.
      a.dvel += push / w;
      const float speed = glm::length(a.dvel);
      if (speed > ag->desiredSpeed && speed > 0) a.dvel *= ag->desiredSpeed / speed;
    }
  }
}

// Excuses from fresh walls end when the wall is no longer fresh, when the agent has left it behind or is no
// longer heading toward it (its side-step is over: now it can see the wall without braking), or when the
// wall has stopped it (MoveAlongMesh).
void NavCrowd::AgeFreshWalls(float dt) {
  unsigned char freshNow = 0;
  for (int k = 0; k < kFreshWalls; ++k) {
    if (fresh[k].timeLeft <= 0) continue;
    fresh[k].timeLeft -= dt;
    if (fresh[k].timeLeft > 0) freshNow |= static_cast<unsigned char>(1u << k);
  }
  for (const Live& l : live) {
    Agent& a = agents[static_cast<size_t>(l.id)];
    // Drops the bits of expired walls at once: with slots 0 and 2 fresh the mask is 101 in binary,
    // so excuses 110 become 100.
    a.excused &= freshNow;
    for (int k = 0; a.excused && k < kFreshWalls; ++k)
      if ((a.excused >> k & 1) && (FromFootprint(a.startPos, fresh[k].footprint) > fresh[k].margin ||
                                    !Approaching(a.startPos, a.startVel, fresh[k].footprint)))
        a.excused = static_cast<unsigned char>(a.excused & ~(1u << k));
  }
}

// A wall edge belongs to a fresh wall when it lies on the wall's footprint, to the voxel.
bool NavCrowd::ExcusedFrom(const Agent& a, const float* segment) const {
  // The edge is judged by its midpoint, so a long edge that merely touches the footprint at one
  // end isn't excused.
  const glm::vec3 mid = 0.5f * (ToVec(segment) + ToVec(segment + 3));
  for (int k = 0; k < kFreshWalls; ++k)
    if ((a.excused >> k & 1) && FromFootprint(mid, fresh[k].footprint, 0.25f) <= 0) return true;
  return false;
}

// DetourCrowd's velocity sampler, fed only with the neighbours that count.
void NavCrowd::AvoidanceVelocities() {
  const dtObstacleAvoidanceParams* avoidParams = crowd->getObstacleAvoidanceParams(0);
  for (const Live& l : live) {
    Agent& a = agents[static_cast<size_t>(l.id)];
    const dtCrowdAgent* ag = l.ag;
    if (!a.moving) continue;
    if (Idle(ag) || ag->desiredSpeed <= 0) {
      a.nvel = glm::vec3(0.0f);
      continue;
    }
    if (!a.params.avoidance) {
      a.nvel = a.dvel;
      continue;
    }
    // One query object serves all agents in turn; without the reset the previous agent's circles
    // and edges would still be in it.
    avoidance->reset();
    for (int j = 0; j < ag->nneis; ++j) {
      const int k = ag->neis[j].idx;
      const Agent& b = agents[static_cast<size_t>(k)];
      if (!Counts(a, b)) continue;
      avoidance->addCircle(&b.startPos.x, b.radius, &b.startVel.x, &b.dvel.x);
    }
    for (int j = 0; j < ag->boundary.getSegmentCount(); ++j) {
      const float* s = ag->boundary.getSegment(j);
      // A negative area means the agent is on the far side of the edge, which then can't block it.
      if (dtTriArea2D(&a.startPos.x, s, s + 3) < 0.0f) continue;
      if (a.excused && ExcusedFrom(a, s)) continue;
      avoidance->addSegment(s, s + 3);
    }
    avoidance->sampleVelocityAdaptive(&a.startPos.x, ag->params.radius, ag->desiredSpeed, &a.startVel.x, &a.dvel.x,
                                      &a.nvel.x, avoidParams, nullptr);
  }
}

// Toward the planned velocity within the acceleration limit.
void NavCrowd::Integrate(float dt) {
  for (const Live& l : live) {
    Agent& a = agents[static_cast<size_t>(l.id)];
    if (!a.moving) continue;
    glm::vec3 dv = a.nvel - a.startVel;
    const float ds = glm::length(dv);
    const float maxDelta = a.params.maxAcceleration * dt;
    // With an acceleration of 8 and dt 0.05 the limit is 0.4, so a wanted change of 1 is scaled to
    // 0.4. Since ds exceeds a limit that is at least 0, the division is never by zero.
    if (ds > maxDelta) dv *= maxDelta / ds;
    a.vel = a.startVel + dv;
    if (glm::length(a.vel) > 0.0001f)
      a.pos = a.startPos + a.vel * dt;
    else
      a.vel = glm::vec3(0.0f);
  }
}

// Each agent takes half the overlap with an equal, all of it with a more important agent, none with a less
// important one.
void NavCrowd::ResolveCollisions() {
  // Displacements are all computed before any is applied, so the result within a pass doesn't
  // depend on slot order. Later passes see the moved positions.
  for (int iter = 0; iter < kCollisionIterations; ++iter) {
    for (const Live& l : live) {
      const int i = l.id;
      Agent& a = agents[static_cast<size_t>(i)];
      const dtCrowdAgent* ag = l.ag;
      a.disp = glm::vec3(0.0f);
      if (!a.moving) continue;
      float w = 0;
      for (int j = 0; j < ag->nneis; ++j) {
        const int k = ag->neis[j].idx;
        const Agent& b = agents[static_cast<size_t>(k)];
        if (!Counts(a, b)) continue;
        const float share = b.params.priority < a.params.priority ? 1.0f : 0.5f;
        const float reach = ag->params.radius + b.radius;
        glm::vec3 diff = a.pos - b.pos;
        diff.y = 0;
        const float distSqr = glm::dot(diff, diff);
        if (distSqr > reach * reach) continue;
        const float dist = std::sqrt(distSqr);
        float pen;
        if (dist < 0.0001f) {
          // On top of each other: split sideways to the walking direction, or along X at rest.
          const float sign = i > k ? -1.0f : 1.0f;
          // The sign depends on the ids, so two agents on the same spot with the same heading, or
          // both at rest, go opposite ways instead of moving together.
          diff = glm::vec3(a.dvel.z, 0.0f, -a.dvel.x) * sign;
          if (glm::dot(diff, diff) < 1e-8f) diff = glm::vec3(-sign, 0.0f, 0.0f);
          pen = 0.01f;
        } else {
          // Dividing by dist makes diff a unit vector. With radii 0.4, distance 0.6 and equal
          // priority, the overlap is 0.2 and the agent moves 0.2 * 0.5 * 0.7 = 0.07; against a
          // more important neighbour it moves 0.14.
          pen = (1.0f / dist) * ((reach - dist) * share) * kCollisionResolveFactor;
        }
        a.disp += diff * pen;
        w += 1.0f;
      }
      if (w > 0) a.disp /= w;
    }
    for (const Live& l : live) {
      Agent& a = agents[static_cast<size_t>(l.id)];
      a.pos += a.disp;
    }
  }
}

// From wherever DetourCrowd left the corridor to the resolved position, along the mesh.
void NavCrowd::MoveAlongMesh() {
  for (const Live& l : live) {
    Agent& a = agents[static_cast<size_t>(l.id)];
    dtCrowdAgent* ag = l.ag;
    if (!a.moving) continue;
    a.pos = mesh->OffTileBorder(a.pos);
    // The corridor slides toward the target and stops at mesh borders, so npos may fall short of
    // a.pos. It also carries the path along, so no new plan is needed for an ordinary step.
    ag->corridor.movePosition(&a.pos.x, query, crowd->getFilter(ag->params.queryFilterType));
    dtVcopy(ag->npos, ag->corridor.getPos());
    if (a.excused) {
      const glm::vec3 short_ = ToVec(ag->npos) - a.pos;
      // Falling more than 5 mm short on the ground ends all of the agent's excuses, so from the
      // next update it steers by the walls again.
      if (short_.x * short_.x + short_.z * short_.z > kStoppedByWall * kStoppedByWall) a.excused = 0;
    }
    if (Idle(ag)) ag->corridor.reset(ag->corridor.getFirstPoly(), ag->npos);
    Store(ag->dvel, a.dvel);
    Store(ag->nvel, a.nvel);
    // PlanPaths zeroed this velocity for DetourCrowd's update. Writing the real one back gives
    // Velocity its answer and the next update its starting velocity; otherwise agents would
    // accelerate from rest each time.
    Store(ag->vel, a.vel);
  }
}

}  // namespace orbit
