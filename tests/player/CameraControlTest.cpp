// The camera rig through the real loop: following on the floor plane, and the show-to-camera sequences.
#include <gtest/gtest.h>

#include <vector>

#include "level/LevelManager.h"
#include "support/game/GameScenes.h"
#include "platform/Shape.h"

namespace orbit::test {
namespace {

class CameraControlTest : public PlayerWorld {
protected:
  // Starts from a fresh world on each call, so one test can compare several paths. Entry i is the
  // rig's position after step i + 1.
  std::vector<Vec3> RigPath(Vec3 playerAt, int steps) {
    Reset();
    Load(Scene({Rig(), PlayerObject(playerAt)}));
    std::vector<Vec3> path;
    for (int i = 0; i < steps; ++i) {
      Physics(1);
      path.push_back(Find("Rig")->transform().position());
    }
    return path;
  }
  // Gives null for an empty list, so tests can compare the result without checking the size first.
  Transform* FirstTarget() {
    auto& t = camera().cameraTargets;
    return t.empty() ? nullptr : t[0].Get();
  }
  // The object must exist, since the result of Find is dereferenced unchecked.
  Transform* T(const std::string& path) { return &Find(path)->transform(); }
  // An object with nothing but a look, to be shown and to host sequences.
  static Obj Prop(const std::string& name, Vec3 position) { return Obj(name).At(position).With("Shape"); }
  // A sequence runs on a behaviour and stops with it; the Shape that Prop adds serves as one, so
  // the path must name an object that has a Shape.
  Behaviour& Host(const std::string& path) { return *Get<Shape>(path); }
};

TEST_F(CameraControlTest, TheRigConvergesOnTheStillPlayerWithoutOvershooting) {
  auto path = RigPath({4, 0, 3}, 100);
  for (size_t i = 1; i < path.size(); ++i) {
    EXPECT_GE(path[i].x, path[i - 1].x);
    EXPECT_GE(path[i].z, path[i - 1].z);
    // No tolerance here: passing the player by the smallest amount counts as overshooting.
    EXPECT_LE(path[i].x, 4.0f);
    EXPECT_LE(path[i].z, 3.0f);
  }
  EXPECT_NEAR(glm::distance(path[50], Vec3(4, 0, 3)), 0, 0.01f);  // smoothTime 0.15: settled within a second
  EXPECT_NEAR(glm::distance(path.back(), Vec3(4, 0, 3)), 0, 1e-4f);
}

TEST_F(CameraControlTest, TheTargetsHeightNeverMovesTheRig) {
  auto low = RigPath({4, 0, 3}, 60);
  auto high = RigPath({4, 3, 3}, 60);
  // Compared exactly, step by step, so the player's height may not alter the path across the floor
  // either.
  EXPECT_EQ(low, high);
  for (auto& p : high) EXPECT_EQ(p.y, 0.0f);
}

TEST_F(CameraControlTest, NoTargetOrAGoneTargetLeavesTheRigWhereItIs) {
  Load(Scene({Rig(), Prop("Spot", {5, 0, 5})}));
  Find("Rig")->transform().SetPosition(Vec3(1, 0, 1));
  Physics(20);
  EXPECT_EQ(Find("Rig")->transform().position(), Vec3(1, 0, 1));

  camera().cameraTargets.emplace_back(T("Spot"));
  Physics(3);
  world().Destroy(Find("Spot"));  // gone at the end of the next frame
  Physics(1);
  const Vec3 stopped = Find("Rig")->transform().position();
  // Shows that the rig was really on its way to the spot, so standing still afterwards is due to
  // the lost target.
  EXPECT_GT(stopped.x, 1.0f);
  Physics(10);
  EXPECT_EQ(Find("Rig")->transform().position(), stopped);
}

TEST_F(CameraControlTest, AShowClaimsTheCameraShowsTheSubjectThenGivesItBackToThePlayer) {
  Load(Scene({Rig(), PlayerObject(), Prop("Guest", {8, 0, 8})}));
  Physics(1);
  const double t0 = world().time().time;
  Host("Guest").StartCoroutine(CameraControl::ShowToCamera(world(), nullptr, T("Guest"), 2.0f));
  // Already true before any further step: the claim is made as the sequence starts, while the
  // camera stays on the player for another 0.1 s.
  EXPECT_TRUE(camera().busy);
  EXPECT_EQ(FirstTarget(), T("Player"));

  ASSERT_TRUE(RunUntil([&] { return FirstTarget() == T("Guest"); }, 1));
  EXPECT_NEAR(world().time().time - t0, 0.1, 1.0 / 60 + 1e-6);
  // The subject replaces the player in the list instead of joining it.
  EXPECT_EQ(camera().cameraTargets.size(), 1u);
  ASSERT_TRUE(RunUntil([&] { return FirstTarget() == T("Player"); }, 3));
  // 0.1 s of waiting plus 2 s of showing. Each wait can end up to a frame late, hence two frames
  // of tolerance here and one above.
  EXPECT_NEAR(world().time().time - t0, 2.1, 2.0 / 60 + 1e-6);
  EXPECT_EQ(camera().cameraTargets.size(), 1u);
  EXPECT_FALSE(camera().busy);
}

TEST_F(CameraControlTest, InCreativeModeAStaffShowLeavesTheTargetsAndStaysBusy) {
  Load(Scene({LevelManagerObject(true), Rig(), PlayerObject(), Prop("Cleaner", {8, 0, 8})}));
  Physics(1);
  Host("Cleaner").StartCoroutine(CameraControl::ShowToCamera(world(), nullptr, T("Cleaner"), 2.0f));
  // Three seconds outlast a full show of 2.1 s, so a change of target at any point of it would be
  // caught.
  bool moved = RunUntil([&] { return FirstTarget() != T("Player"); }, 3);
  EXPECT_FALSE(moved);
  // The sequence has ended, so the busy flag checked next is its final state and not that of a
  // show still under way.
  EXPECT_EQ(world().runningSequences(), 0u);
  EXPECT_TRUE(camera().busy);
}

TEST_F(CameraControlTest, ThreeShowsStartedTogetherShowTheSameSubjectAndAllGiveBackTogether) {
  Load(Scene({Rig(), PlayerObject(), Prop("Cleaner", {8, 0, 8}), Prop("Pad", {2, 0, 2})}));
  Physics(1);
  for (int i = 0; i < 3; ++i)
    Host("Pad").StartCoroutine(CameraControl::ShowToCamera(world(), nullptr, T("Cleaner"), 2.0f));
  // Just past the 0.1 s wait, when all three shows have taken the camera. Another 2 s brings the
  // time to 2.15 s, after the last give-back at about 2.1 s plus two frames.
  RunFor(0.15);
  EXPECT_EQ(camera().cameraTargets.size(), 1u);
  EXPECT_EQ(FirstTarget(), T("Cleaner"));
  RunFor(2.0);
  EXPECT_EQ(camera().cameraTargets.size(), 1u);
  EXPECT_EQ(FirstTarget(), T("Player"));
  EXPECT_FALSE(camera().busy);
  EXPECT_EQ(world().runningSequences(), 0u);
}

TEST_F(CameraControlTest, AShowStopsWithItsHostAndLeavesTheCameraOnTheSubject) {
  Load(Scene({Rig(), PlayerObject(), Prop("Guest", {8, 0, 8})}));
  Physics(1);
  Host("Guest").StartCoroutine(CameraControl::ShowToCamera(world(), nullptr, T("Guest"), 2.0f));
  RunFor(0.5);
  Find("Guest")->SetActive(false);
  // Longer than the 1.6 s the show had left, so a sequence still running would have given the
  // camera back by now.
  RunFor(3);
  EXPECT_EQ(FirstTarget(), T("Guest"));
  EXPECT_TRUE(camera().busy);
}

struct PlaceCase {
  const char* name;
  double startAt;  // seconds after the level starts
  float distance;
  bool otherShowRunning;
  bool shown;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// PlaceCase; otherwise failures print the case as raw bytes.
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds only the parameter; the test base comes from CameraControlTest, and
// TestWithParam would bring in a second one.
class PlaceShowTest : public CameraControlTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(PlaceShowTest, APlaceTakesTheCameraOnlyWhenReadyFreeAndFarEnough) {
  const PlaceCase& c = GetParam();
  Load(Scene({LevelManagerObject(), Rig(), PlayerObject(),
              Prop("Place", {float(c.distance), 0, 0})}));
  Physics(1);
  // Subtracts the time already spent, so startAt counts from the start of the level.
  RunFor(c.startAt - world().time().time);
  if (c.otherShowRunning) camera().busy = true;
  auto* lm = Get<LevelManager>("LM");
  const double t0 = world().time().time;
  Host("Place").StartCoroutine(CameraControl::ShowPlaceToCamera(world(), lm->cameraControl, T("Place")));
  // A refused place does not wait and try again: the case starting at 1.4 s is watched until 3.3
  // s, well past the 2.1 s at which another case succeeds.
  bool shown = RunUntil([&] { return FirstTarget() == T("Place"); }, 1.9);
  EXPECT_EQ(shown, c.shown);
  if (shown) {
    EXPECT_NEAR(world().time().time - t0, 0.5, 1.0 / 60 + 1e-6);
    ASSERT_TRUE(RunUntil([&] { return FirstTarget() == T("Player"); }, 2));
    // Taken at 0.5 s and given back at 2.0 s, so the place is in view for 1.5 s.
    EXPECT_NEAR(world().time().time - t0, 2.0, 2.0 / 60 + 1e-6);
  }
  RunFor(2);
  EXPECT_EQ(FirstTarget(), T("Player"));
  EXPECT_EQ(camera().busy, c.otherShowRunning);  // places never claim or free the camera
}

// Each refused case differs from the first in a single condition, so a failure points at the rule
// that broke. The names become part of the test names and may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PlaceShowTest,
                         ::testing::Values(PlaceCase{"SixUnitsAwayAfterTheStart", 2.1, 6, false, true},
                                           PlaceCase{"FourUnitsAway", 2.1, 4, false, false},
                                           PlaceCase{"WithinTheFirstSeconds", 0, 6, false, false},
                                           PlaceCase{"LateStartJustBeforeReady", 1.4, 6, false, false},
                                           PlaceCase{"WhileAnotherShowRuns", 2.1, 6, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraControlTest, GivingBackWithoutAPlayerLeavesNoTargets) {
  Load(Scene({Rig(), Prop("Point", {3, 0, 3})}));
  camera().ShowOnly(T("Point"));
  camera().busy = true;
  camera().GiveBackToPlayer();
  // With no player to return to, the list is emptied rather than left on the last subject, and the
  // camera is freed all the same.
  EXPECT_TRUE(camera().cameraTargets.empty());
  EXPECT_FALSE(camera().busy);
}

}  // namespace
}  // namespace orbit::test
