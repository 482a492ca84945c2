// The player's step and the camera's follow allocate nothing once the level runs.
#include <gtest/gtest.h>

#include "CountingAllocator.h"
#include "support/game/GameScenes.h"
#include "player/Bin.h"

// Walks a player around a floor with a crate, under changing stick input, and expects no
// allocations after a warm-up.
ORBIT_COUNTING_ALLOCATOR

namespace orbit::test {
namespace {

class PlayerAllocationTest : public PlayerWorld {};

TEST_F(PlayerAllocationTest, WalkingTurningStoppingAndFollowingAllocateNothing) {
  Load(Scene({NavFloor("Floor", {0, -0.05f, 0}, {30, 0.1f, 30}),
              NavBlock("Crate", {4, 0.5f, 0}, {1, 1, 1}),
              Rig(), PlayerObject()}));
  const float sticks[][2] = {{1, 0}, {0, 0}, {-0.5f, 0.7f}, {0, -1}, {0.05f, 0}, {0, 0}, {1, 1}};
  Stick(1, 0);
  Physics(30);  // warm up
  AllocationScope scope;
  for (int round = 0; round < 3; ++round)
    for (auto& s : sticks) {
      Stick(s[0], s[1]);
      Physics(20);
    }
  EXPECT_EQ(scope.Count(), 0);
  EXPECT_GT(glm::length(PlayerAt()), 0.5f);
}

// Packs made from a template and gone half a second later, one a second: after the first few, every launch reuses
// a copy whose lifetime ended instead of building one from the template.
TEST_F(PlayerAllocationTest, TemplateCopiesLaunchedAndRemovedEverySecondAllocateNothing) {
  Load(Scene({Obj("Launcher").With("Bin", {{"projectilePrefab", "@Pack"}}),
              Obj("From").At({0, 1, 0}), Obj("To").At({3, 1, 0})},
             {PackTemplate(0.1f, 0.5f)}));
  Bin& bin = *Get<Bin>("Launcher");
  auto launchOneASecond = [&](int seconds) {
    for (int s = 0; s < seconds; ++s) {
      for (int n = 0; n < 3; ++n) bin.StartCoroutine(bin.InsertPrefab(n, &Find("From")->transform(), &Find("To")->transform()));
      Physics(50);
    }
  };
  launchOneASecond(3);  // warm up
  const size_t objects = world().objectCount();
  AllocationScope scope;
  launchOneASecond(10);
  EXPECT_EQ(scope.Count(), 0);
  EXPECT_EQ(world().objectCount(), objects);
}

}  // namespace
}  // namespace orbit::test
