// The demo sandbox scene runs on the real loop: patrols, trigger counts and navigation walkers.
#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "examples/Sandbox.h"

namespace orbit::test {
namespace {

class SandboxTest : public WorldTest {
protected:
  void SetUp() override {
    WorldOptions o;
    o.assetDir = ORBIT_EXAMPLES_DIR;
    Reset(o);
    world().LoadSceneNow("Sandbox");
  }
};

TEST_F(SandboxTest, WalkersPatrolThroughTheGateAndGuestsReachWaypoints) {
  RunFor(14);
  EXPECT_EQ(Find("Walker")->tag, "Player");
  EXPECT_GT(Get<Patrol>("Walker")->legsWalked, 1);
  Tally* gate = Get<Tally>("Gate");
  EXPECT_GE(gate->enters, 2);
  EXPECT_GE(gate->leaves, 1);
  EXPECT_GT(gate->stays, 0);
  EXPECT_EQ(gate->lastTag, "Player");
  EXPECT_GE(Get<Wander>("Guest1")->reached, 1);
  EXPECT_GE(Get<Wander>("Guest2")->reached, 1);
  // The inactive patroller never started, so it never walked.
  EXPECT_EQ(Get<Patrol>("Parked")->legsWalked, 0);
}

}  // namespace
}  // namespace orbit::test
