// Crowd of navigation agents over DetourCrowd, with avoidance priorities honoured.
#pragma once
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/NavMesh.h"

class dtCrowd;
struct dtCrowdAgent;
class dtNavMeshQuery;
class dtObstacleAvoidanceQuery;

namespace orbit {

/// Per-agent configuration.
struct NavAgentParams {
  float radius = 0.3f;           ///< Agent radius. [Unit: m] [Limit: > 0, clamped to the crowd's maxAgentRadius]
  float height = 1.8f;           ///< Agent height. [Unit: m] [Limit: > 0]
  float maxSpeed = 3.5f;         ///< Top speed; 0 makes the agent stand still. [Unit: m/s] [Limit: >= 0]
  float maxAcceleration = 8.0f;  ///< Largest change of velocity per second. [Unit: m/s^2] [Limit: >= 0]
  /// Avoidance priority: 0 is the most important, 99 the least. An agent is never pushed aside by one
  /// with a higher number. [Limit: 0 <= value <= 99, clamped]
  int priority = 50;
  bool avoidance = true;  ///< Steer around other agents and walls ahead (velocity sampling).
  /// Push away from nearby agents while walking; 0 is off. [Limit: >= 0]
  float separationWeight = 0.0f;
};

/// A fixed pool of agents walking on one NavMesh.
///
/// Priority. DetourCrowd treats all agents alike, so it only plans here: paths, corridors, corners,
/// neighbour lists and wall segments. Before its update every agent's velocity and acceleration are set
/// to zero, so it moves nobody; Update then does the moving itself, as DetourCrowd would but with each
/// agent blind to neighbours less important than itself: separation and obstacle avoidance leave them
/// out, and in collision resolution an agent is not pushed by them, is pushed with the full overlap by
/// more important ones, and shares it half and half with equals. Agents without a destination never
/// dodge; only collision resolution moves them. So a queued guest (priority 1) keeps its place while
/// walkers and staff flow round it.
///
/// Ids are pool slots: RemoveAgent frees one and a later AddAgent may reuse it. Update visits agents in
/// slot order and uses only single-threaded float arithmetic, so equal inputs give bit-equal positions.
/// Update, SetDestination, Warp and the setters allocate nothing.
///
/// Limitations: not thread-safe; an agent sees at most its 6 nearest neighbours (DetourCrowd's limit),
/// so in a dense knot a more important agent can go unseen and be overlapped; one squeezed between a
/// more important agent and a wall can overlap it a little; a corridor holds at most 256 polygons, so
/// very long paths are walked in pieces; no off-mesh links. The crowd keeps a pointer into the NavMesh:
/// a full Build of the mesh requires Init again; tiles replaced in play (obstacles, RebuildArea) do not,
/// as DetourCrowd mends and replans the paths through them within the step.
class NavCrowd {
public:
  NavCrowd();
  ~NavCrowd();
  NavCrowd(const NavCrowd&) = delete;
  NavCrowd& operator=(const NavCrowd&) = delete;

  /// Prepares room for maxAgents agents of radius up to maxAgentRadius on a built mesh. Removes any
  /// earlier agents. False with *error set on failure.
  bool Init(const NavMesh& mesh, int maxAgents, std::string* error, float maxAgentRadius = 0.6f);
  bool IsReady() const { return crowd != nullptr; }
  int MaxAgents() const { return static_cast<int>(agents.size()); }
  int AgentCount() const;

  /// Places an agent at the mesh point nearest pos. Returns its id, or -1 when the pool is full or
  /// nothing walkable is near pos.
  int AddAgent(glm::vec3 pos, const NavAgentParams& params);
  void RemoveAgent(int id);
  bool IsAgent(int id) const;

  /// Walks to the mesh point nearest target. False (old request kept) when nothing walkable is near it.
  bool SetDestination(int id, glm::vec3 target);
  /// Stops following a path; the agent slows down at its acceleration and stands.
  void ResetDestination(int id);
  /// True from SetDestination until ResetDestination, arrival included: compare Position with
  /// Destination to tell whether the agent is there.
  bool HasDestination(int id) const;
  /// The mesh point the agent walks to (valid while HasDestination).
  glm::vec3 Destination(int id) const;

  void SetSpeed(int id, float maxSpeed);
  void SetPriority(int id, int priority);
  /// Moves the agent to the mesh point nearest pos at once, at rest, keeping its destination.
  /// False (agent untouched) when nothing walkable is near pos.
  bool Warp(int id, glm::vec3 pos);
  /// Moves the agent toward pos along the mesh as if it had walked there, keeping its path, destination
  /// and velocity; walls and mesh edges stop it, so the result may fall short of pos. A jump farther
  /// than followReach is a Warp. Returns the new position (unchanged for an unknown id).
  glm::vec3 Follow(int id, glm::vec3 pos, float followReach = 1.0f);

  glm::vec3 Position(int id) const;
  glm::vec3 Velocity(int id) const;
  const NavAgentParams& Params(int id) const;

  /// A wall that has just appeared where agents may be walking (something built in play; footprint is
  /// what the mesh now keeps them out of, clearance included). Agents within margin of it (not on it) at
  /// this moment were planning their way past others without it: they do not steer by its edges while
  /// they head toward it, so a walker side-stepping someone finishes its side-step instead of braking.
  /// That ends once the agent no longer closes in on the footprint, is farther than margin from it, has
  /// been stopped at its edge by the mesh (which keeps stopping everyone there), or `seconds` have passed.
  /// Agents on the footprint, and those that come near it later, steer by it at once. At most kFreshWalls
  /// are tracked; a further one takes the oldest slot.
  void AddFreshWall(const NavBox& footprint, float margin, float seconds);
  static constexpr int kFreshWalls = 8;

  /// Advances every agent by dt seconds. [Limit: dt > 0; other values do nothing]
  void Update(float dt);

private:
  struct Agent {
    NavAgentParams params;
    bool hasDestination = false;
    glm::vec3 destination{0.0f};
    // Per-step scratch, kept here so Update allocates nothing.
    glm::vec3 startPos{0.0f}, startVel{0.0f}, dvel{0.0f}, nvel{0.0f}, vel{0.0f}, pos{0.0f}, disp{0.0f};
    float radius = 0;  // as DetourCrowd holds it (clamped)
    bool moving = false;
    unsigned char excused = 0;  // fresh walls (bits by slot) this agent does not steer by
  };
  struct FreshWall {
    NavBox footprint;
    float margin = 0, timeLeft = 0;  // timeLeft <= 0: slot free
  };
  struct Live {
    int id;
    dtCrowdAgent* ag;
  };

  void Clamp(NavAgentParams& p) const;
  void ApplyParams(int id);
  // The passes of Update, in order, over the agents in live.
  void PlanPaths(float dt);
  void DesiredVelocities();
  void AgeFreshWalls(float dt);
  void AvoidanceVelocities();
  void Integrate(float dt);
  void ResolveCollisions();
  void MoveAlongMesh();
  static bool Counts(const Agent& self, const Agent& other);
  bool ExcusedFrom(const Agent& a, const float* segment) const;
  bool Valid(int id) const;
  void Release();

  const NavMesh* mesh = nullptr;
  dtCrowd* crowd = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtObstacleAvoidanceQuery* avoidance = nullptr;
  std::vector<Agent> agents;
  std::vector<Live> live;  // agents in use this step; room for all, kept so Update allocates nothing
  FreshWall fresh[kFreshWalls];
  float maxAgentRadius = 0.6f;
  glm::vec3 searchHalfExtents{1.0f, 2.0f, 1.0f};
};

}  // namespace orbit
