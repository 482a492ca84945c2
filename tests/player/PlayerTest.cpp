// The player through the real loop: camera-relative walking, measured speed, turning, the carried stack, dust.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/game/GameScenes.h"
#include "platform/Navigation.h"

namespace orbit::test {
namespace {

class PlayerTest : public PlayerWorld {};

// One walking case. The rotations are Euler angles in degrees, speed is the expected result in
// units a second, and direction is the expected unit vector, left at zero where no movement is
// expected.
struct MoveCase {
  const char* name;
  float h, v;
  Vec3 cameraRotation;
  Vec3 playerRotation;
  float speed;
  Vec3 direction;
};

// GoogleTest finds this by argument lookup and uses it to name the case in failure messages;
// without it the struct would print as raw bytes.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

// PlayerWorld already brings the test base, so only the parameter interface is added here.
class PlayerMoveTest : public PlayerWorld, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(PlayerMoveTest, WalksAtTheDeflectedSpeedAlongTheFlattenedCameraAxesAndStopsAtOnce) {
  const MoveCase& c = GetParam();
  Load(Scene({Rig(c.cameraRotation), PlayerObject({1, 0, 2}, {}, c.playerRotation)}));
  const Vec3 start = PlayerAt();
  Stick(c.h, c.v);
  Physics(50);  // one second
  const Vec3 moved = PlayerAt() - start;
  // The walk lasts one second, so the distance covered equals the speed: 3.3 units at full
  // deflection, 1.65 at half.
  EXPECT_NEAR(glm::length(moved), c.speed, 1e-3f);
  // A case that expects no movement has no direction, and normalizing a zero vector would give
  // NaN.
  if (c.speed > 0) {
    EXPECT_NEAR(glm::dot(glm::normalize(moved), c.direction), 1.0f, 1e-5f);
  }
  EXPECT_NEAR(moved.y, 0, 1e-6f);
  EXPECT_NEAR(player().playerCurrentSpeed, c.speed, 1e-3f);
  EXPECT_FLOAT_EQ(Get<Animator>("Player")->GetFloat("Speed"), player().playerCurrentSpeed);

  // One step after the release must be enough: the position is compared exactly, so any easing out
  // would fail.
  Stick(0, 0);
  const Vec3 at = PlayerAt();
  Physics(1);
  EXPECT_EQ(PlayerAt(), at);
  EXPECT_EQ(player().playerCurrentSpeed, 0.0f);
  EXPECT_EQ(Get<Animator>("Player")->GetFloat("Speed"), 0.0f);
}

// Diagonal uses 0.6 and 0.8 because that stick has length 1 and so earns the full 3.3. Looking
// straight down, the camera's forward has no horizontal part: a purely vertical stick moves
// nothing, while (1, 1) still walks right at full speed. A yaw of 90 degrees turns right into -z
// and forward into +x, whether it sits on the camera or, as in the last case, on the player's
// root.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerMoveTest,
    ::testing::Values(MoveCase{"FullRight", 1, 0, {45, 0, 0}, {0, 0, 0}, 3.3f, {1, 0, 0}},
                      MoveCase{"HalfRight", 0.5f, 0, {45, 0, 0}, {0, 0, 0}, 1.65f, {1, 0, 0}},
                      MoveCase{"FullBack", 0, -1, {45, 0, 0}, {0, 0, 0}, 3.3f, {0, 0, -1}},
                      MoveCase{"Diagonal", 0.6f, 0.8f, {45, 0, 0}, {0, 0, 0}, 3.3f, {0.6f, 0, 0.8f}},
                      MoveCase{"CameraTurned", 1, 0, {45, 90, 0}, {0, 0, 0}, 3.3f, {0, 0, -1}},
                      MoveCase{"CameraTurnedForward", 0, 1, {45, 90, 0}, {0, 0, 0}, 3.3f, {1, 0, 0}},
                      MoveCase{"CameraStraightDownIgnoresVertical", 0, 1, {90, 0, 0}, {0, 0, 0}, 0, {0, 0, 0}},
                      MoveCase{"CameraStraightDownKeepsHorizontal", 1, 1, {90, 0, 0}, {0, 0, 0}, 3.3f, {1, 0, 0}},
                      MoveCase{"TurnedRootMovesInItsOwnAxes", 1, 0, {45, 0, 0}, {0, 90, 0}, 3.3f, {0, 0, -1}}),
    [](const auto& info) { return std::string(info.param.name); });

// Speed is measured from the change in position. Measured from the origin, this start would read
// as about 7.2 units in 0.02 s, some 360 units a second, and would raise dust.
TEST_F(PlayerTest, TheFirstStepReadsNoSpeedFromWhereTheSceneSetsThePlayer) {
  Load(Scene({Rig(), PlayerObject({6, 0, -4})}));
  Physics(1);
  EXPECT_EQ(player().playerCurrentSpeed, 0.0f);
  EXPECT_FALSE(Shown("Player/Dust"));
}

TEST_F(PlayerTest, BodyAndItemPivotTurnAtMostBodyRotSpeedAndKeepTheirHeadingWhenReleased) {
  Load(Scene({Rig(), PlayerObject({0, 0, 0}, {{"bodyRotSpeed", 90}})}));
  // The angle from the identity rotation has no sign, so it gives the size of the turn; the
  // forward vectors below check which way it went.
  auto heading = [&](const char* path) { return Math::Angle(Find(path)->transform().rotation(), Math::Identity()); };
  Stick(1, 0);  // travel +x: 90 degrees from the body's +z
  Physics(1);
  // 90 degrees a second over a 0.02 s step is 1.8 degrees; the 49 steps that follow complete the
  // full 90.
  EXPECT_NEAR(heading("Player/Body"), 1.8f, 0.01f);
  EXPECT_NEAR(heading("Player/Pivot"), 1.8f, 0.01f);
  Physics(49);
  EXPECT_NEAR(glm::dot(Find("Player/Body")->transform().forward(), Vec3(1, 0, 0)), 1.0f, 1e-5f);
  EXPECT_NEAR(glm::dot(Find("Player/Pivot")->transform().forward(), Vec3(1, 0, 0)), 1.0f, 1e-5f);
  Stick(0, 0);
  Physics(20);
  EXPECT_NEAR(glm::dot(Find("Player/Body")->transform().forward(), Vec3(1, 0, 0)), 1.0f, 1e-5f);
}

TEST_F(PlayerTest, TheHeadFollowsWithin50DegreesReturnsBeyondAndRestsWhenReleased) {
  // The body never turns, so the head's angle from it shows each rule: 28 degrees a step toward the travel
  // direction below 50, 5 degrees a step back toward rest from 50 on.
  Load(Scene({Rig(), PlayerObject({0, 0, 0}, {{"bodyRotSpeed", 0}})}));
  auto headAngle = [&] {
    return Math::AngleBetween(Find("Player/Body")->transform().forward(), Find("Player/Body/Head")->transform().forward());
  };
  Stick(1, 0);
  // From 0 the head gains 28 twice, since 28 is still below 50. At 56 it falls back to 51, then
  // 46, which is below 50 again and jumps to 74. The same rule takes 49 to 77.
  const float expected[] = {28, 56, 51, 46, 74, 69, 64, 59, 54, 49, 77};
  for (float e : expected) {
    Physics(1);
    EXPECT_NEAR(headAngle(), e, 0.05f);
  }
  // With no travel direction the head only returns, 5 degrees a step from 77, and keeps going
  // below 50 instead of jumping out again. The last 62 degrees need 13 steps, so 20 are enough.
  Stick(0, 0);
  for (float e : {72.f, 67.f, 62.f}) {
    Physics(1);
    EXPECT_NEAR(headAngle(), e, 0.05f);
  }
  Physics(20);
  EXPECT_NEAR(headAngle(), 0, 0.05f);
}

TEST_F(PlayerTest, DustShowsOnlyWhileTheMeasuredSpeedIsAbove015) {
  Load(Scene({Rig(), PlayerObject()}));
  struct {
    float speed;
    bool dust;
  } cases[] = {{0.16f, true}, {0.14f, false}, {3.3f, true}, {0, false}};
  // The cases share one scene and alternate around the threshold, so the dust has to switch both
  // on and off. Dividing by 3.3 turns a wanted speed into a stick deflection.
  for (auto& c : cases) {
    Stick(c.speed / 3.3f, 0);
    Physics(1);
    EXPECT_EQ(Shown("Player/Dust"), c.dust) << "speed " << c.speed;
  }
}

TEST_F(PlayerTest, TheStackShowsTheFirstPacksOrStaysAsItWasForImpossibleCounts) {
  struct {
    int amount;
    const char* packs;
  } cases[] = {{3, "111000"}, {6, "111111"}, {0, "000000"}, {7, "000010"}, {-1, "000010"}};
  // Each amount needs a fresh scene: 7 and -1 must leave the display the scene began with, 000010,
  // which an earlier case would have overwritten.
  for (auto& c : cases) {
    Reset();
    Load(Scene({Rig(), PlayerObject({0, 0, 0}, {{"o2Amount", c.amount}})}));
    Physics(1);
    EXPECT_EQ(Packs(), c.packs) << "amount " << c.amount;
  }
}

TEST_F(PlayerTest, ShowItemsChangesTheCountAtOnceAndTheDisplayAfterItsWait) {
  Load(Scene({Rig(), PlayerObject({0, 0, 0}, {{"o2Amount", 2}})}));
  Physics(1);
  Player& p = player();
  auto* anim = Get<Animator>("Player");
  // The new count is the first argument plus the second, here 2 + 1 = 3, set before the first
  // wait. Even a wait of 0 resumes only at the next frame, so the packs lag behind.
  p.StartCoroutine(p.ShowItems(2, +1, Player::PlayerItemType::o2, 0));
  EXPECT_EQ(p.o2Amount, 3);
  EXPECT_EQ(Packs(), "110000");
  Physics(1);
  EXPECT_EQ(Packs(), "111000");
  EXPECT_TRUE(anim->GetBool("carry"));

  // The count comes from the arguments and not from the current 3: 1 - 1 = 0.
  p.StartCoroutine(p.ShowItems(1, -1, Player::PlayerItemType::o2, 0));
  EXPECT_EQ(p.o2Amount, 0);
  Physics(1);
  EXPECT_EQ(Packs(), "000000");
  EXPECT_FALSE(anim->GetBool("carry"));

  p.StartCoroutine(p.ShowItems(0, +1, Player::PlayerItemType::o2, 0.5f));
  EXPECT_EQ(p.o2Amount, 1);
  // The two runs end at 0.45 s and 0.55 s, on either side of the 0.5 s wait.
  RunFor(0.45, kStep);
  EXPECT_EQ(Packs(), "000000");
  RunFor(0.1, kStep);
  EXPECT_EQ(Packs(), "100000");
}

TEST_F(PlayerTest, ShowItemsHostedElsewhereOutlivesAGonePlayerSafely) {
  Load(Scene({Rig(), PlayerObject()}));
  Physics(1);
  auto& host = camera();
  // Hosted on the camera rig, the sequence isn't stopped with the player; it resumes after 0.1 s,
  // within the run below, when its player is gone.
  host.StartCoroutine(player().ShowItems(0, +1, Player::PlayerItemType::o2, 0.1f));
  world().Destroy(Find("Player"));
  RunFor(0.3, kStep);
  EXPECT_EQ(Find("Player"), nullptr);
}

TEST_F(PlayerTest, CapacityIsTheUpgradeLevelPlusTheBaseAmount) {
  // Level 2 plus the base of 3 gives 5; without a GlobalControl only the base is left.
  Load(Scene({Obj("GC").With("GlobalControl", {{"playerCapacityLevel", 2}}), Rig(), PlayerObject()}));
  Physics(1);
  EXPECT_EQ(player().playerAmountToCarry, 5);
  Reset();
  Load(Scene({Rig(), PlayerObject()}));  // a level started on its own has no progress holder
  Physics(1);
  EXPECT_EQ(player().playerAmountToCarry, 3);
}

TEST_F(PlayerTest, StartSetsTheSpeedAndJoinsTheCameraTargetsOnce) {
  // The scene lists the player as a camera target already and sets another speed, so Start has to
  // avoid a duplicate entry and replace the 9.
  Load(Scene({Rig({45, 0, 0}, {{"cameraTargets", Json::array({"Player"})}}), PlayerObject({0, 0, 0}, {{"moveSpeed", 9}})}));
  Physics(1);
  EXPECT_EQ(player().moveSpeed, 3.3f);
  ASSERT_EQ(camera().cameraTargets.size(), 1u);
  EXPECT_EQ(camera().cameraTargets[0].Get(), &Find("Player")->transform());
}

// A 10 x 10 floor with a wall across it at x = 3.
const Obj kWalledFloor = NavFloor("Floor", {0, -0.05f, 0}, {10, 0.1f, 10});
// The near face stands at x = 3 - 0.2 = 2.8, and the wall spans the floor's whole depth, so there
// is no way around it.
const Obj kWall = NavBlock("Wall", {3, 1, 0}, {0.4f, 2, 10});

TEST_F(PlayerTest, WallsStopThePlayerAndTheMeasuredSpeedShowsIt) {
  Load(Scene({kWalledFloor, kWall, Rig(), PlayerObject()}));
  ASSERT_TRUE(world().Service<NavigationWorld>().ready());
  Stick(1, 0);
  // Two seconds at 3.3 would cover 6.6 units, well past the wall, so the player has been pushing
  // against it for a while by the end.
  Physics(100);
  EXPECT_LT(PlayerAt().x, 2.8f);
  EXPECT_GT(PlayerAt().x, 2.0f);
  EXPECT_LT(player().playerCurrentSpeed, 0.1f);  // pushing against the wall is standing still

  // Pushing into the wall at an angle slides along it.
  const Vec3 before = PlayerAt();
  // Unhindered, half a second would carry the player 0.8 * 3.3 * 0.5 = 1.32 units along z; at
  // least 0.5 of that must survive the contact.
  Stick(0.6f, 0.8f);
  Physics(25);
  EXPECT_NEAR(PlayerAt().x, before.x, 0.05f);
  EXPECT_GT(PlayerAt().z - before.z, 0.5f);
  EXPECT_GT(player().playerCurrentSpeed, 0.1f);
}

// A player off the mesh, as one standing where a station was just built is: standing still leaves it there; its
// first steps glide it onto the nearest free floor, never a jump there in one step, whichever way it walks.
TEST_F(PlayerTest, APlayerOffTheMeshGlidesOntoTheFloorWhenItMoves) {
  // The crate covers -0.8 to 0.8 in x and z, so the start at (0.3, 0.2) lies inside it.
  const Obj crate = NavBlock("Crate", {0, 0.5f, 0}, {1.6f, 1, 1.6f});
  const float sticks[][2] = {{0, 1}, {1, 0}, {-1, 0}, {0.6f, -0.8f}};
  // Height is dropped, so a difference between the mesh surface and the player's height doesn't
  // count as distance.
  auto Flat = [](Vec3 v) { return glm::length(Vec3(v.x, 0, v.z)); };
  for (const auto& s : sticks) {
    SCOPED_TRACE(testing::Message() << "stick " << s[0] << "," << s[1]);
    Load(Scene({kWalledFloor, crate, Rig(), PlayerObject({0.3f, 0, 0.2f})}));
    NavigationWorld& nav = world().Service<NavigationWorld>();
    ASSERT_TRUE(nav.ready());
    Vec3 floor;
    ASSERT_TRUE(nav.FindNearest(PlayerAt(), &floor));
    ASSERT_GT(Flat(floor - PlayerAt()), 0.8f);  // the case is worth testing
    Physics(10);
    EXPECT_EQ(PlayerAt(), Vec3(0.3f, 0, 0.2f));
    Stick(s[0], s[1]);
    // Read after the first steps, once Start has set the speed: 3.3 * 0.02 = 0.066 units a step.
    const float walk = player().moveSpeed * float(kStep);
    float largest = 0;
    for (int i = 0; i < 40; ++i) {
      const Vec3 before = PlayerAt();
      Physics();
      largest = std::max(largest, Flat(PlayerAt() - before));
    }
    // A step may add a glide of 2 units a second to the walk: 0.066 + 0.04 = 0.106 units. Covering
    // the 0.8 or more to the floor in one step would far exceed that.
    EXPECT_LE(largest, walk + 2.0f * float(kStep) + 1e-4f);
    ASSERT_TRUE(nav.FindNearest(PlayerAt(), &floor));
    EXPECT_LT(Flat(floor - PlayerAt()), 0.01f);  // on the floor by now, and kept there
    // The next case begins by standing still, so the stick must not stay deflected.
    Stick(0, 0);
  }
}

}  // namespace
}  // namespace orbit::test
