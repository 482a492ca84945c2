// Crowd agents: reaching destinations around fixtures, avoidance priority, controls and determinism.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/NavCrowd.h"
#include "platform/NavMesh.h"

namespace orbit {
namespace {

constexpr float kDt = 1.0f / 60.0f;

float Flat(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// Distance in the ground plane from p to a (possibly turned) box's footprint; 0 inside.
float DistanceToFootprint(glm::vec3 p, const NavBox& box) {
  const float rad = glm::radians(box.yawDegrees), c = std::cos(rad), s = std::sin(rad);
  const glm::vec2 d(p.x - box.center.x, p.z - box.center.z);
  const glm::vec2 local(d.x * c - d.y * s, d.x * s + d.y * c);  // inverse of the build's turn
  const glm::vec2 out = glm::max(glm::abs(local) - glm::vec2(box.halfExtents.x, box.halfExtents.z), glm::vec2(0));
  return glm::length(out);
}

struct Scene {
  NavMesh mesh;
  NavCrowd crowd;
  bool Build(const NavGeometry& g, int maxAgents) {
    std::string error;
    if (!mesh.Build(g, NavSettings{}, &error) || !crowd.Init(mesh, maxAgents, &error)) {
      ADD_FAILURE() << error;
      return false;
    }
    return true;
  }
};

NavBox Floor(float halfX, float halfZ) { return NavBox{{0, -0.25f, 0}, {halfX, 0.25f, halfZ}}; }

class NavCrowdObstacle : public ::testing::TestWithParam<float> {};

TEST_P(NavCrowdObstacle, AgentWalksAroundFixtureToDestination) {
  const NavBox fixture{{0, 0.8f, 0}, {1, 0.8f, 3}, GetParam()};
  Scene s;
  ASSERT_TRUE(s.Build(NavGeometry{{Floor(10, 7)}, {fixture}}, 4));
  const int id = s.crowd.AddAgent({-6, 0, 0.1f}, NavAgentParams{});
  ASSERT_GE(id, 0);
  const glm::vec3 goal{6, 0, -0.1f};
  ASSERT_TRUE(s.crowd.SetDestination(id, goal));

  float closest = 1e9f;
  int steps = 0;
  for (; steps < 60 * 15 && Flat(s.crowd.Position(id), goal) > 0.1f; ++steps) {
    s.crowd.Update(kDt);
    const float d = DistanceToFootprint(s.crowd.Position(id), fixture);
    closest = std::min(closest, d);
    ASSERT_GT(d, 0.0f) << "inside the fixture at step " << steps;
  }
  EXPECT_LE(Flat(s.crowd.Position(id), goal), 0.1f) << "did not arrive";
  // It keeps its radius from the fixture, to the voxel.
  EXPECT_GE(closest, NavAgentParams{}.radius - 0.12f);
  // It had to go round: the straight line is 12 m.
  EXPECT_GT(steps * kDt * NavAgentParams{}.maxSpeed, 12.5f);
}

INSTANTIATE_TEST_SUITE_P(Yaw, NavCrowdObstacle, ::testing::Values(0.0f, 30.0f));

enum class Walker { passes, waits, either };

struct PriorityCase {
  const char* name;
  float corridorHalfWidth;
  int standingPriority;    // the agent standing in the corridor
  int walkerPriority;      // the one walking through it
  bool walkerAvoids;       // false: it walks straight into the other, so only collision resolution acts
  float separationWeight;  // for both agents
  float standingMaxMove;   // upper bound on how far the standing agent is moved (< 0: none)
  float standingMinMove;   // lower bound (< 0: none)
  Walker walker;
  float walkerMaxSideways;  // upper bound on the walker's distance from the corridor's axis (< 0: none)
};

void PrintTo(const PriorityCase& c, std::ostream* os) { *os << c.name; }

class NavCrowdPriority : public ::testing::TestWithParam<PriorityCase> {};

TEST_P(NavCrowdPriority, StandingAgentAndWalkerInCorridor) {
  const PriorityCase& c = GetParam();
  Scene s;
  ASSERT_TRUE(s.Build(NavGeometry{{Floor(6, c.corridorHalfWidth)}, {}}, 4));
  NavAgentParams standingParams;
  standingParams.priority = c.standingPriority;
  NavAgentParams walkerParams;
  walkerParams.priority = c.walkerPriority;
  walkerParams.avoidance = c.walkerAvoids;
  standingParams.separationWeight = walkerParams.separationWeight = c.separationWeight;
  const int standing = s.crowd.AddAgent({0, 0, 0.02f}, standingParams);
  const int walker = s.crowd.AddAgent({-5, 0, 0}, walkerParams);
  ASSERT_GE(standing, 0);
  ASSERT_GE(walker, 0);
  const glm::vec3 start = s.crowd.Position(standing);
  const glm::vec3 goal{5, 0, 0};
  ASSERT_TRUE(s.crowd.SetDestination(walker, goal));

  float moved = 0, sideways = 0;
  for (int i = 0; i < 60 * 10; ++i) {
    s.crowd.Update(kDt);
    moved = std::max(moved, Flat(s.crowd.Position(standing), start));
    if (s.crowd.Position(walker).x < 3.5f) sideways = std::max(sideways, std::abs(s.crowd.Position(walker).z));
  }
  if (c.standingMaxMove >= 0) {
    EXPECT_LE(moved, c.standingMaxMove);
  }
  if (c.standingMinMove >= 0) {
    EXPECT_GE(moved, c.standingMinMove);
  }
  if (c.walkerMaxSideways >= 0) {
    EXPECT_LE(sideways, c.walkerMaxSideways);
  }
  const float walkerLeft = Flat(s.crowd.Position(walker), goal);
  if (c.walker == Walker::passes) {
    EXPECT_LT(walkerLeft, 0.2f);
  } else if (c.walker == Walker::waits) {
    // It waits behind. One that presses on is held off but, squeezed against the corridor's edge, may
    // overlap by a few centimetres.
    EXPECT_LT(s.crowd.Position(walker).x, s.crowd.Position(standing).x);
    EXPECT_GE(Flat(s.crowd.Position(walker), s.crowd.Position(standing)), 2 * NavAgentParams{}.radius - 0.1f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NavCrowdPriority,
    ::testing::Values(
        // A queued guest (1) in a corridor wide enough to pass: the walker goes round, the guest stays.
        PriorityCase{"ImportantStaysWideCorridor", 1.1f, 1, 50, true, 2.0f, 0.01f, -1, Walker::passes, -1},
        // Too narrow to pass without shoving: the walker waits behind.
        PriorityCase{"ImportantStaysNarrowCorridor", 0.8f, 1, 50, true, 0.0f, 0.01f, -1, Walker::waits, -1},
        // A walker that does not steer at all presses into it and is held off by collision resolution.
        PriorityCase{"ImportantStaysWhenShoved", 0.8f, 1, 50, false, 0.0f, 0.01f, -1, Walker::waits, -1},
        // Staff (98) against a guest (60): the same rule far down the scale.
        PriorityCase{"GuestStaysForStaff", 0.8f, 60, 98, false, 0.0f, 0.01f, -1, Walker::waits, -1},
        // Equals share the push, so the standing one is shoved: the bounds above do catch a push.
        PriorityCase{"EqualsShare", 0.8f, 50, 50, false, 0.0f, -1, 0.05f, Walker::either, -1},
        // An important walker keeps its line, separation included, and the unimportant one in its way is
        // pushed off it.
        PriorityCase{"ImportantWalkerKeepsLine", 1.1f, 90, 1, true, 2.0f, -1, 0.3f, Walker::passes, 0.02f}),
    [](const ::testing::TestParamInfo<PriorityCase>& info) { return std::string(info.param.name); });

TEST(NavCrowd, SpeedResetAndWarpControlTheAgent) {
  Scene s;
  ASSERT_TRUE(s.Build(NavGeometry{{Floor(10, 10)}, {}}, 4));
  const int id = s.crowd.AddAgent({-5, 0, 0}, NavAgentParams{});
  ASSERT_GE(id, 0);
  ASSERT_TRUE(s.crowd.SetDestination(id, {5, 0, 0}));
  EXPECT_TRUE(s.crowd.HasDestination(id));
  for (int i = 0; i < 30; ++i) s.crowd.Update(kDt);
  EXPECT_GT(s.crowd.Velocity(id).x, 1.0f);

  // Speed 0: it comes to rest and stays put, keeping its destination.
  s.crowd.SetSpeed(id, 0);
  for (int i = 0; i < 60; ++i) s.crowd.Update(kDt);
  const glm::vec3 held = s.crowd.Position(id);
  for (int i = 0; i < 60; ++i) s.crowd.Update(kDt);
  EXPECT_EQ(s.crowd.Position(id), held);
  EXPECT_EQ(s.crowd.Velocity(id), glm::vec3(0));

  // Speed back: it walks on; reset: it stops where it is.
  s.crowd.SetSpeed(id, 3.5f);
  for (int i = 0; i < 30; ++i) s.crowd.Update(kDt);
  EXPECT_GT(s.crowd.Position(id).x, held.x + 0.5f);
  s.crowd.ResetDestination(id);
  EXPECT_FALSE(s.crowd.HasDestination(id));
  for (int i = 0; i < 60; ++i) s.crowd.Update(kDt);
  const glm::vec3 stopped = s.crowd.Position(id);
  for (int i = 0; i < 30; ++i) s.crowd.Update(kDt);
  EXPECT_EQ(s.crowd.Position(id), stopped);

  // Warp: same id, new place, at rest; with a destination it walks from there.
  ASSERT_TRUE(s.crowd.Warp(id, {0, 0, 6}));
  EXPECT_NEAR(s.crowd.Position(id).z, 6, 1e-4f);
  EXPECT_EQ(s.crowd.Velocity(id), glm::vec3(0));
  ASSERT_TRUE(s.crowd.SetDestination(id, {0, 0, -6}));
  ASSERT_TRUE(s.crowd.Warp(id, {3, 0, 6}));
  for (int i = 0; i < 60 * 6; ++i) s.crowd.Update(kDt);
  EXPECT_LT(Flat(s.crowd.Position(id), {0, 0, -6}), 0.1f);

  // Off the mesh nothing happens; a removed id is no agent.
  EXPECT_FALSE(s.crowd.Warp(id, {50, 0, 50}));
  EXPECT_FALSE(s.crowd.SetDestination(id, {50, 0, 50}));
  EXPECT_EQ(s.crowd.AddAgent({50, 0, 50}, NavAgentParams{}), -1);
  s.crowd.RemoveAgent(id);
  EXPECT_FALSE(s.crowd.IsAgent(id));
  EXPECT_EQ(s.crowd.AgentCount(), 0);
}

// Forty agents with mixed priorities cross a room with pillars; returns every position of every step.
std::vector<float> CrossingRun() {
  NavGeometry g{{Floor(8, 8)}, {}};
  for (int i = 0; i < 4; ++i)
    g.blocking.push_back({{i < 2 ? -3.0f : 3.0f, 1, i % 2 ? -3.0f : 3.0f}, {0.5f, 1, 0.5f}, 20.0f * i});
  Scene s;
  std::vector<float> trace;
  if (!s.Build(g, 40)) return trace;
  std::vector<int> ids;
  for (int i = 0; i < 40; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / 40.0f;
    NavAgentParams p;
    p.priority = (i * 37) % 100;
    p.maxSpeed = 2.5f + 0.05f * static_cast<float>(i % 7);
    p.separationWeight = i % 3 == 0 ? 1.5f : 0.0f;
    const int id = s.crowd.AddAgent({6.5f * std::cos(a), 0, 6.5f * std::sin(a)}, p);
    s.crowd.SetDestination(id, {-6.5f * std::cos(a), 0, -6.5f * std::sin(a)});
    ids.push_back(id);
  }
  for (int step = 0; step < 600; ++step) {
    s.crowd.Update(kDt);
    if (step == 300) s.crowd.ResetDestination(ids[5]);
    for (int id : ids) {
      const glm::vec3 p = s.crowd.Position(id);
      trace.insert(trace.end(), {p.x, p.y, p.z});
    }
  }
  return trace;
}

TEST(NavCrowd, IdenticalRunsGiveBitIdenticalPositions) {
  const std::vector<float> a = CrossingRun();
  const std::vector<float> b = CrossingRun();
  ASSERT_FALSE(a.empty());
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
  // And the run does something: agents end far from where they started.
  const size_t last = a.size() - 40 * 3;
  float travelled = 0;
  for (size_t i = 0; i < 40; ++i)
    travelled += Flat({a[i * 3], 0, a[i * 3 + 2]}, {a[last + i * 3], 0, a[last + i * 3 + 2]});
  EXPECT_GT(travelled / 40, 8.0f);
}

}  // namespace
}  // namespace orbit
