// The first level's ships: the ferry sets down and lets its guests off on cue; the shuttle really lands on a
// spaceship point to take the guests waiting there, and flies away again.
#include <gtest/gtest.h>

#include "support/game/GameScenes.h"

namespace orbit::test {
namespace {

class Level1ShipsTest : public WorldTest {
protected:
  void SetUp() override {
    WorldTest::SetUp();
    world().LoadSceneNow("Level_1");
    RunFor(0.5);  // the stations have registered
  }
  Client* Guest(int i) {
    return Get<Client>("Guests/Pool/Guest_0" + std::to_string(i));
  }
  int ActiveGuests() {
    int n = 0;
    for (const Ref<Client>& c : Get<ClientSpawner>("Guests/Dock/Spawner")->clients)
      n += c.Get() && c->gameObject().activeSelf() ? 1 : 0;
    return n;
  }
  // Sends guest i home to the north point, standing just beside it: it walks in as a guest would.
  void SendHome(int i) {
    Client* g = Guest(i);
    g->gameObject().SetActive(true);
    g->behaviour = Client::Behaviour::backToSpaceShip;
    g->targetSpaceShipSpot = &Find("Guests/Dock/ShipPoint_N")->transform();
    g->MyTransform().SetPosition(Find("Guests/Dock/ShipPoint_N")->transform().position() + Vec3(1.5f, 0, 0));
  }
};

TEST_F(Level1ShipsTest, TheFerrySetsDownAndItsGuestsStepOffOnCue) {
  Animator& anim = *Get<Animator>("Guests/Dock/Spawner");
  Transform& ferry = Find("Guests/Dock/Spawner/Ferry")->transform();
  const Vec3 spawn = Find("Guests/Dock/Spawner")->transform().position();
  const Vec3 parked = ferry.position();
  ASSERT_GT(glm::length(parked - spawn), 20.0f) << "it waits out in space";
  ASSERT_EQ(ActiveGuests(), 0);
  anim.Play("shipcome");
  RunFor(0.8);
  EXPECT_GT(glm::length(ferry.position() - spawn), 3.0f) << "still on its way in";
  EXPECT_EQ(ActiveGuests(), 0);
  RunFor(0.85);  // 1.65 s: set down, nobody off yet
  EXPECT_LT(glm::length(ferry.position() - spawn), 2.5f);
  EXPECT_EQ(ActiveGuests(), 0);
  RunFor(0.1);  // past 1.7 s
  EXPECT_EQ(ActiveGuests(), 1);
  EXPECT_LT(glm::length(Find("Guests/Pool/Guest_00")->transform().position() - spawn), 0.5f);
  RunFor(0.6);  // past 2.3 s
  EXPECT_EQ(ActiveGuests(), 2);
  RunFor(4.0);
  EXPECT_LT(glm::length(ferry.position() - parked), 1e-3f) << "gone again";
}

TEST_F(Level1ShipsTest, TheShuttleLandsOnThePointToTakeItsGuestsAndFliesAway) {
  Transform& shuttle = Find("Guests/Dock/ShipPoint_N/Shuttle")->transform();
  UseObject& point = *Get<UseObject>("Guests/Dock/ShipPoint_N");
  const Vec3 pad = point.transform().position();
  const Vec3 parked = shuttle.position();
  ASSERT_GT(glm::length(parked - pad), 20.0f);
  SendHome(0);
  ASSERT_TRUE(RunUntil([&] { return point.leavers.size() == 1; }, 5)) << "the guest walks onto the point";
  EXPECT_EQ(Guest(0)->behaviour, Client::Behaviour::wait);
  // It is taken by the shuttle's body reaching the point's volume, not before: the shuttle is over the pad then.
  ASSERT_TRUE(RunUntil([&] { return !Guest(0)->gameObject().activeSelf(); }, 5));
  // Touching the top of the volume (1.8 high) with its underside (0.5 below its centre), on its way down.
  const Vec3 at = shuttle.position() - pad;
  EXPECT_LT(glm::length(Vec3(at.x, 0, at.z)), 0.1f) << "it comes down from its hover point right above";
  EXPECT_NEAR(at.y, 2.3f, 0.5f);

  // A second guest arrives while the shuttle still stands on the pad: it lifts off and sets down again for it.
  RunFor(0.2);
  SendHome(1);
  ASSERT_TRUE(RunUntil([&] { return point.leavers.size() == 1; }, 5));
  ASSERT_TRUE(RunUntil([&] { return !Guest(1)->gameObject().activeSelf(); }, 5));
  EXPECT_TRUE(point.leavers.empty());
  RunFor(6.0);
  EXPECT_LT(glm::length(shuttle.position() - parked), 1e-3f) << "back out in space";
}

}  // namespace
}  // namespace orbit::test
