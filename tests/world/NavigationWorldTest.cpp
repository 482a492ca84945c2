// Agents and the floor query through the real loop: meshes from scene surfaces, detours, priorities.
#include <gtest/gtest.h>

#include <algorithm>

#include "WorldFixture.h"
#include "platform/NavCrowd.h"
#include "platform/Navigation.h"

namespace orbit::test {
namespace {

// A 20 x 20 floor with a wall across the middle (x from -6 to 6 at z = 0), open at both ends.
constexpr const char* kHall = R"({"objects":[
  {"name":"Floor","behaviours":[{"type":"NavSurface","fields":{"kind":"walkable","center":[0,-0.05,0],"size":[20,0.1,20]}}]},
  {"name":"Wall","position":[0,1,0],"behaviours":[{"type":"NavSurface","fields":{"kind":"blocking","size":[12,2,0.4]}}]},
  {"name":"Walker","position":[0,0,-5],"behaviours":[{"type":"NavAgent","fields":{"speed":3}}]}
]})";

class NavigationWorldTest : public WorldTest {};

TEST_F(NavigationWorldTest, AnAgentWalksAroundAnObstacleToItsDestination) {
  Load(kHall);
  auto* agent = Get<NavAgent>("Walker");
  ASSERT_TRUE(world().Service<NavigationWorld>().ready());
  agent->SetDestination(Vec3(0, 0, 5));
  bool crossedWall = false;
  bool arrived = RunUntil(
      [&] {
        Vec3 p = agent->transform().position();
        if (std::abs(p.x) < 6 && std::abs(p.z) < 0.2f) crossedWall = true;
        return glm::length(p - Vec3(0, 0, 5)) < 0.3f;
      },
      20);
  EXPECT_TRUE(arrived) << "ended at z " << agent->transform().position().z;
  EXPECT_FALSE(crossedWall);
  RunFor(1);
  EXPECT_LT(glm::length(agent->velocity()), 0.05f);  // it stops there
}

TEST_F(NavigationWorldTest, ReAimingAtTheSameSpotEveryFrameWalksThereAndANewSpotRedirects) {
  // Walkers set their destination every frame; the path is kept while the spot stays, replaced when it moves,
  // and found again after the agent was switched off.
  Load(kHall);
  auto* agent = Get<NavAgent>("Walker");
  auto walkTo = [&](Vec3 target) {
    return RunUntil(
        [&] {
          agent->SetDestination(target);
          return glm::length(agent->transform().position() - target) < 0.3f;
        },
        20);
  };
  EXPECT_TRUE(walkTo(Vec3(0, 0, 5))) << "round the wall, at " << agent->transform().position().z;
  EXPECT_TRUE(walkTo(Vec3(8, 0, 5))) << "then on to a new spot";
  agent->SetEnabled(false);
  Step();
  agent->transform().SetPosition(Vec3(8, 0, -5));
  agent->SetEnabled(true);
  EXPECT_TRUE(walkTo(Vec3(8, 0, 5))) << "the same spot again after the agent was off and moved";
}

TEST_F(NavigationWorldTest, TheFloorQueryStopsAWalkerAtTheWall) {
  Load(kHall);
  auto& nav = world().Service<NavigationWorld>();
  Vec3 end = nav.MoveAlongSurface(Vec3(0, 0, -2), Vec3(0, 0, 2));
  EXPECT_LT(end.z, -0.2f);
  Vec3 free = nav.MoveAlongSurface(Vec3(8, 0, -2), Vec3(8, 0, 2));
  EXPECT_NEAR(free.z, 2, 0.05f);
}

TEST_F(NavigationWorldTest, ALessImportantAgentGivesWay) {
  // A guard (priority 1) stands in a corridor; a passer-by (priority 90) must go round it, not shove it.
  Load(R"({"objects":[
    {"name":"Floor","behaviours":[{"type":"NavSurface","fields":{"center":[0,-0.05,0],"size":[4,0.1,20]}}]},
    {"name":"Guard","position":[0,0,0],"behaviours":[{"type":"NavAgent","fields":{"avoidancePriority":1,"speed":3}}]},
    {"name":"Passer","position":[0,0,-6],"behaviours":[{"type":"NavAgent","fields":{"avoidancePriority":90,"speed":3}}]}
  ]})");
  auto* guard = Get<NavAgent>("Guard");
  auto* passer = Get<NavAgent>("Passer");
  Step();
  guard->SetDestination(Vec3(0, 0, 0));
  passer->SetDestination(Vec3(0, 0, 6));
  float maxShift = 0;
  RunUntil(
      [&] {
        maxShift = std::max(maxShift, glm::length(guard->transform().position() - Vec3(0, 0, 0)));
        return passer->transform().position().z > 5.5f;
      },
      20);
  EXPECT_GT(passer->transform().position().z, 5.5f);
  EXPECT_LT(maxShift, 0.1f);
}

TEST_F(NavigationWorldTest, DisabledAgentsStandStillAndResumeWhereTheyAre) {
  Load(kHall);
  auto* agent = Get<NavAgent>("Walker");
  agent->SetDestination(Vec3(8, 0, -5));
  RunFor(0.5);
  agent->SetEnabled(false);
  Vec3 parked = agent->transform().position();
  agent->transform().SetPosition(parked + Vec3(0, 0, 1));  // moved by hand while off, like a guest in a pod
  RunFor(0.5);
  EXPECT_EQ(agent->transform().position(), parked + Vec3(0, 0, 1));
  EXPECT_EQ(agent->velocity(), Vec3(0));
  agent->SetEnabled(true);
  EXPECT_TRUE(RunUntil([&] { return glm::length(agent->transform().position() - Vec3(8, 0, -5)) < 0.3f; }, 10));
}

// Positions set by code while the agent runs: the agent goes with them instead of pulling the object back.
TEST_F(NavigationWorldTest, APositionSetByCodeStaysAndTheAgentFollowsIt) {
  Load(kHall);
  auto* agent = Get<NavAgent>("Walker");
  Step(5);  // the agent is on the crowd
  agent->transform().SetPosition(Vec3(2, 0, -5));
  Step(3);
  EXPECT_NEAR(agent->transform().position().x, 2, 1e-4f);
  auto& nav = world().Service<NavigationWorld>();
  EXPECT_NEAR(nav.crowd()->Position(agent->crowdId).x, 2, 0.01f);
  // From there it walks on as usual.
  agent->SetDestination(Vec3(2, 0, -8));
  EXPECT_TRUE(RunUntil([&] { return glm::length(agent->transform().position() - Vec3(2, 0, -8)) < 0.3f; }, 5));
  EXPECT_NEAR(agent->transform().position().x, 2, 0.1f);
}

TEST_F(NavigationWorldTest, AGlideByCodeIsSmoothAndEndsOnItsPoint) {
  // The wall's face is at z = -0.2; walkers keep 0.3 m from it, so the second point lies off the mesh.
  struct Case {
    const char* name;
    Vec3 point;
  };
  for (const Case& c : {Case{"on the mesh", Vec3(1.5f, 0, -4)}, Case{"off the mesh by a wall", Vec3(0, 0, -0.35f)}}) {
    SCOPED_TRACE(c.name);
    Reset();
    Load(kHall);
    auto* agent = Get<NavAgent>("Walker");
    // It keeps steering to where it stood, as a queued guest does, but is close enough to stand.
    agent->stoppingDistance = 6;
    agent->SetDestination(Vec3(0, 0, -5));
    Step();
    const double dt = 1.0 / 60.0;
    float last = glm::length(agent->transform().position() - c.point);
    bool backwards = false;
    RunUntil(
        [&] {
          Transform& t = agent->transform();
          float d = glm::length(t.position() - c.point);
          if (d > last + 1e-4f) backwards = true;
          last = d;
          t.SetPosition(glm::mix(t.position(), c.point, std::clamp(float(7 * dt), 0.0f, 1.0f)));
          return d < 0.01f;
        },
        3, dt);
    EXPECT_FALSE(backwards) << "the agent pulled the glide back";
    EXPECT_LT(glm::length(agent->transform().position() - c.point), 0.01f);
    RunFor(0.5);  // at rest the object stays where the glide left it
    EXPECT_LT(glm::length(agent->transform().position() - c.point), 0.01f);
  }
}

TEST_F(NavigationWorldTest, AWalkerLeavingAnOffMeshPointSlidesBackWithoutAJump) {
  Load(kHall);
  auto* agent = Get<NavAgent>("Walker");
  Step();
  agent->transform().SetPosition(Vec3(0, 0, -0.3f));  // against the wall, inside the walkers' clearance
  Step();
  EXPECT_NEAR(agent->transform().position().z, -0.3f, 1e-4f);
  agent->SetDestination(Vec3(0, 0, -6));
  float biggestStep = 0;
  Vec3 prev = agent->transform().position();
  bool arrived = RunUntil(
      [&] {
        Vec3 p = agent->transform().position();
        biggestStep = std::max(biggestStep, glm::length(p - prev));
        prev = p;
        return glm::length(p - Vec3(0, 0, -6)) < 0.3f;
      },
      5);
  EXPECT_TRUE(arrived);
  EXPECT_LT(biggestStep, 2 * 3.0f / 60.0f + 0.01f) << "more than twice a walking step in one frame";
}

TEST_F(NavigationWorldTest, AWalkerNudgedByCodeKeepsItsDestinationAndSpeed) {
  Load(kHall);
  auto* agent = Get<NavAgent>("Walker");
  agent->SetDestination(Vec3(8, 0, -5));
  RunFor(1);
  float before = glm::length(agent->velocity());
  agent->transform().SetPosition(agent->transform().position() + Vec3(0, 0, 0.2f));
  Step();
  EXPECT_GT(glm::length(agent->velocity()), before - 0.2f);
  EXPECT_TRUE(RunUntil([&] { return glm::length(agent->transform().position() - Vec3(8, 0, -5)) < 0.3f; }, 5));
}

// A 20 x 20 open floor; a desk that is built in play; three walkers going east, one of them across the
// desk's spot. A wall and a side room floor come with the room built later.
constexpr const char* kLobby = R"({"objects":[
  {"name":"Floor","behaviours":[{"type":"NavSurface","fields":{"center":[0,-0.05,0],"size":[20,0.1,20]}}]},
  {"name":"Room","active":false,"children":[
    {"name":"Floor","position":[0,0,13],"behaviours":[{"type":"NavSurface","fields":{"center":[0,-0.05,0],"size":[6,0.1,6]}}]},
    {"name":"Wall","position":[0,1,-6],"behaviours":[{"type":"NavSurface","fields":{"kind":"blocking","size":[8,2,0.4]}}]}
  ]},
  {"name":"Desk","active":false,"position":[0,0,0],"rotation":[0,30,0],
   "behaviours":[{"type":"NavObstacle","fields":{"size":[3,1,1]}}]},
  {"name":"Pillar","active":false,"position":[4,0,4],
   "behaviours":[{"type":"NavObstacle","fields":{"shape":"cylinder","size":[1,2,1]}}]},
  {"name":"North","position":[-8,0,3.5],"behaviours":[{"type":"NavAgent","fields":{"speed":3}}]},
  {"name":"Across","position":[-8,0,0],"behaviours":[{"type":"NavAgent","fields":{"speed":3}}]},
  {"name":"South","position":[-8,0,-3.5],"behaviours":[{"type":"NavAgent","fields":{"speed":3}}]}
]})";

// How far q is outside the footprint of a box turned by yaw degrees (half sizes hx, hz) at the origin.
float OutsideTurnedBox(Vec3 q, float yawDegrees, float hx, float hz) {
  const float rad = glm::radians(yawDegrees);
  const glm::vec2 local(q.x * std::cos(rad) - q.z * std::sin(rad), q.x * std::sin(rad) + q.z * std::cos(rad));
  return glm::length(glm::max(glm::abs(local) - glm::vec2(hx, hz), glm::vec2(0)));
}

class NavObstacleTest : public WorldTest {
protected:
  void SetUp() override {
    WorldTest::SetUp();
    Load(kLobby);
    walkers.clear();
    for (const char* n : {"North", "Across", "South"}) walkers.push_back(Get<NavAgent>(n));
  }
  // The slowest any walker (but one that has to turn) went over the given time while still far from its
  // destination.
  float SlowestWalkFor(double seconds, const NavAgent* turning = nullptr) {
    float slowest = 1e9f;
    RunUntil(
        [&] {
          for (NavAgent* w : walkers)
            if (w != turning && glm::length(w->destination() - w->transform().position()) > 1.5f)
              slowest = std::min(slowest, glm::length(w->velocity()));
          return false;
        },
        seconds);
    return slowest;
  }
  std::vector<NavAgent*> walkers;
};

TEST_F(NavObstacleTest, ABuiltDeskBlocksTheFloorQueryAndWalkers) {
  auto& nav = world().Service<NavigationWorld>();
  Vec3 free = nav.MoveAlongSurface(Vec3(-3, 0, 0), Vec3(-2.9f, 0, 0));
  for (int i = 0; i < 60; ++i) free = nav.MoveAlongSurface(free, free + Vec3(0.1f, 0, 0));
  EXPECT_GT(free.x, 2.5f) << "nothing is in the way before the desk is built";

  Find("Desk")->SetActive(true);
  Step(3);
  // Walking into the turned desk in small steps, as the player does, stops short of its face.
  Vec3 p(-3, 0, 0);
  for (int i = 0; i < 60; ++i) p = nav.MoveAlongSurface(p, p + Vec3(0.1f, 0, 0));
  EXPECT_GT(OutsideTurnedBox(p, 30, 1.5f, 0.5f), 0.3f - 0.12f) << "stopped at " << p.x << ", " << p.z;

  // A walker sent straight across goes round it.
  auto* across = Get<NavAgent>("Across");
  across->SetDestination(Vec3(8, 0, 0));
  float closest = 1e9f;
  bool arrived = RunUntil(
      [&] {
        Vec3 q = across->transform().position();
        closest = std::min(closest, OutsideTurnedBox(q, 30, 1.5f, 0.5f));
        return glm::length(q - Vec3(8, 0, 0)) < 0.3f;
      },
      10);
  EXPECT_TRUE(arrived);
  EXPECT_GT(closest, 0.3f - 0.12f);

  // Taken away again, the way is free.
  Find("Desk")->SetActive(false);
  Step(3);
  p = Vec3(-3, 0, 0);
  for (int i = 0; i < 60; ++i) p = nav.MoveAlongSurface(p, p + Vec3(0.1f, 0, 0));
  EXPECT_GT(p.x, 2.5f);
}

TEST_F(NavObstacleTest, ACylinderKeepsWalkersOffItsFootprint) {
  Find("Pillar")->SetActive(true);
  Step(3);
  auto& nav = world().Service<NavigationWorld>();
  Vec3 p(0, 0, 4);
  for (int i = 0; i < 60; ++i) p = nav.MoveAlongSurface(p, p + Vec3(0.1f, 0, 0));
  EXPECT_NEAR(p.x, 4 - 0.5f - 0.3f, 0.12f);
}

TEST_F(NavObstacleTest, BuildingInPlayNeitherStopsNorSlowsWalkers) {
  // Tiles under every walker are rebuilt in both cases; the one whose way a desk blocks turns round it.
  struct Case {
    const char* name;
    const char* built;
    const char* turning;
  };
  for (const Case& c : {Case{"a desk across one walker's way", "Desk", "Across"},
                        Case{"a room with a wall and a floor", "Room", ""}}) {
    SCOPED_TRACE(c.name);
    SetUp();
    for (NavAgent* w : walkers) w->SetDestination(w->transform().position() + Vec3(16, 0, 0));
    RunFor(1);  // all up to speed
    const float before = SlowestWalkFor(0.5);
    ASSERT_GT(before, 3 * 0.9f);
    Find(c.built)->SetActive(true);
    EXPECT_GT(SlowestWalkFor(1.5, Get<NavAgent>(c.turning)), before * 0.98f);
    for (NavAgent* w : walkers)
      EXPECT_TRUE(RunUntil([&] { return glm::length(w->destination() - w->transform().position()) < 0.3f; }, 10))
          << w->gameObject().name;
  }
}

TEST_F(NavObstacleTest, AFloorBuiltInPlayIsWalkable) {
  auto* north = Get<NavAgent>("North");
  Find("Room")->SetActive(true);
  Step(3);
  north->SetDestination(Vec3(0, 0, 14));
  EXPECT_TRUE(RunUntil([&] { return glm::length(north->transform().position() - Vec3(0, 0, 14)) < 0.3f; }, 10));
}

// Two walkers meeting in a lane beside where a desk is built, and a guest standing where a second one is.
constexpr const char* kLane = R"({"objects":[
  {"name":"Floor","behaviours":[{"type":"NavSurface","fields":{"center":[0,-0.05,0],"size":[24,0.1,14]}}]},
  {"name":"Desk","active":false,"behaviours":[{"type":"NavObstacle","fields":{"size":[2.5,1,1]}}]},
  {"name":"Desk2","active":false,"position":[0,0,-4],"behaviours":[{"type":"NavObstacle","fields":{"size":[2.5,1,1]}}]},
  {"name":"East","position":[-9,0,2],"behaviours":[{"type":"NavAgent","fields":{"speed":3}}]},
  {"name":"West","position":[9,0,2],"behaviours":[{"type":"NavAgent","fields":{"speed":3}}]},
  {"name":"Standing","position":[0.3,0,-3.9],"behaviours":[{"type":"NavAgent","fields":{"speed":3}}]}
]})";

// One frame, one physics step: how far a walker went in a frame is its speed.
constexpr float kPhysicsStep = 0.02f;

class NavBuiltBesideTest : public WorldTest {};

TEST_F(NavBuiltBesideTest, WalkersPassingEachOtherBesideANewDeskKeepTheirSpeed) {
  // The desk goes up as the two are this far apart, while they side-step round each other toward it (about
  // 0.4 m from where its clearance ends). Never built and standing from the start show the lane leaves room
  // to pass at full speed either way.
  constexpr float kNever = -1, kFromTheStart = 1000;
  for (const float apart : {kNever, kFromTheStart, 1.9f, 1.6f, 1.3f, 1.0f, 0.8f}) {
    SCOPED_TRACE(apart);
    Load(kLane);
    auto* east = Get<NavAgent>("East");
    auto* west = Get<NavAgent>("West");
    if (apart == kFromTheStart) Find("Desk")->SetActive(true);
    east->SetDestination(Vec3(9, 0, 2));
    west->SetDestination(Vec3(-9, 0, 2));
    const float until = apart > 0 ? std::min(apart, 8.0f) : 8.0f;  // both up to speed at least
    ASSERT_TRUE(RunUntil([&] { return glm::length(east->transform().position() - west->transform().position()) < until; }, 10));
    if (apart > 0) Find("Desk")->SetActive(true);
    // Until both are past the desk: the slowest either went, from how far it moved in each frame.
    float slowest = 1e9f;
    for (int frame = 0; frame < 5 * 50 && !(east->transform().position().x > 4 && west->transform().position().x < -4);
         ++frame) {
      const Vec3 e = east->transform().position(), w = west->transform().position();
      Step(1, kPhysicsStep);
      slowest = std::min({slowest, glm::length(east->transform().position() - e) / kPhysicsStep,
                          glm::length(west->transform().position() - w) / kPhysicsStep});
    }
    EXPECT_GT(slowest, 3 * 0.9f);
    EXPECT_GT(east->transform().position().x, 4);
    EXPECT_LT(west->transform().position().x, -4);
  }
}

TEST_F(NavBuiltBesideTest, AGuestStandingWhereADeskIsBuiltGlidesOutOfIt) {
  Load(kLane);
  auto* standing = Get<NavAgent>("Standing");
  Step(5);
  Find("Desk2")->SetActive(true);
  Vec3 last = standing->transform().position();
  float longest = 0;
  for (int i = 0; i < 50; ++i) {
    Step(1, kPhysicsStep);
    const Vec3 p = standing->transform().position();
    longest = std::max(longest, glm::length(glm::vec2(p.x - last.x, p.z - last.z)));  // it settles onto the mesh too
    last = p;
  }
  EXPECT_LT(longest, 0.05f) << "a jump, not a glide";
  // Out on the free floor beside the desk, at rest, and still where its agent is.
  EXPECT_GT(OutsideTurnedBox(last - Vec3(0, 0, -4), 0, 1.25f, 0.5f), 0.3f - 0.12f);
  auto& nav = world().Service<NavigationWorld>();
  const Vec3 agent = nav.crowd()->Position(standing->crowdId);
  EXPECT_LT(glm::length(glm::vec2(last.x - agent.x, last.z - agent.z)), 1e-3f);
}

}  // namespace
}  // namespace orbit::test
