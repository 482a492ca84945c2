// The player's step and the camera's follow allocate nothing once the level runs.
#include <gtest/gtest.h>

#include "CountingAllocator.h"
#include "PlayerScene.h"

// Walks a player around a floor with a crate, under changing stick input, and expects no
// allocations after a warm-up.
ORBIT_COUNTING_ALLOCATOR

namespace orbit::test {
namespace {

class PlayerAllocationTest : public PlayerWorld {};

TEST_F(PlayerAllocationTest, WalkingTurningStoppingAndFollowingAllocateNothing) {
  Load(Scene({R"({"name":"Floor","behaviours":[{"type":"NavSurface","fields":{"center":[0,-0.05,0],"size":[30,0.1,30]}}]})",
              R"({"name":"Crate","position":[4,0.5,0],"behaviours":[{"type":"NavSurface","fields":{"kind":"blocking","size":[1,1,1]}}]})",
              Rig(), PlayerObject()}));
  const float sticks[][2] = {{1, 0}, {0, 0}, {-0.5f, 0.7f}, {0, -1}, {0.05f, 0}, {0, 0}, {1, 1}};
  Stick(1, 0);
  Physics(30);  // warm up
  // Counting begins here, so buffers that grow during the first steps are left out.
  AllocationScope scope;
  for (int round = 0; round < 3; ++round)
    for (auto& s : sticks) {
      Stick(s[0], s[1]);
      Physics(20);
    }
  EXPECT_EQ(scope.Count(), 0);
  // Proves that the player really moved; an idle scene could also count zero.
  EXPECT_GT(glm::length(PlayerAt()), 0.5f);
}

}  // namespace
}  // namespace orbit::test
