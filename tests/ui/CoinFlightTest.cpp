// Coins from a collected pile into the HUD's coin pill: the balance is credited at the collection as before, the coin
// text takes each coin's share as it lands, and the flight draws nothing from the game's generator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CountingAllocator.h"
#include "support/game/GameScenes.h"
#include "platform/Camera.h"
#include "platform/Screen.h"
#include "platform/Ui.h"
#include "ui/CoinFlight.h"
#include "ui/Pulse.h"

ORBIT_COUNTING_ALLOCATOR

namespace orbit::test {
namespace {

// The small money level with a flight on its HUD: three pooled coins landing on Hud/Right/Icon.
Scene WithFlight(Scene scene) {
  Obj& hud = scene.Find("Hud");
  hud.WithBefore("UI_Manager", "CoinFlight",
                 {{"coins", Json::array({"Hud/Coins/C0", "Hud/Coins/C1", "Hud/Coins/C2"})},
                  {"target", "Hud/Right/Icon"},
                  {"riseTime", 0.3},
                  {"flyTime", 0.4},
                  {"stagger", 0.15},
                  {"coinValue", 10},
                  {"maxCoins", 3}});
  hud.Find("Right").ChildBefore(
      "Coins", Obj("Icon")
                   .With("UiRect", {{"anchor", {1, 0}}, {"pivot", {1, 0}}, {"size", {80, 80}}})
                   .With("Pulse", {{"watch", "coins"}, {"target", "Hud/Right/Icon"}, {"amount", 0.2}, {"duration", 0.2}}));
  Obj coins("Coins");
  for (int i = 0; i < 3; ++i)
    coins.Child(Obj("C" + std::to_string(i)).With("UiRect").With("UiImage", {{"sprite", "coin"}}));
  hud.ChildBefore("Right", std::move(coins));
  return scene;
}

class CoinFlightTest : public MoneyWorld {
protected:
  void SetUp() override {
    MoneyWorld::SetUp();
    MoneyLevel l;
    l.coins = 10;
    world().RegisterSceneSource("Test", WithFlight(MoneyScene(l)).Text());
    world().LoadSceneNow("Test");
    world().Service<Screen>().size = Vec2(540, 960);
    Physics();
    flight = Get<CoinFlight>("Hud");
    ASSERT_NE(flight, nullptr);
  }
  void Collect(int amount) {
    (void)pile().ChangeItemNumber(amount, 0);
    pile().UpdateItemCount();
    PutPlayer(Vec3(5, 0, 0));
    Physics();
  }
  std::vector<Object*> Coins() { return {Find("Hud/Coins/C0"), Find("Hud/Coins/C1"), Find("Hud/Coins/C2")}; }
  Vec2 Centre(const std::string& path) {
    Canvas* c = Get<Canvas>("Hud");
    return Ui::RectOf(*Find(path), c->SizeFor(Vec2(540, 960))).Center();
  }
  CoinFlight* flight = nullptr;
};

TEST_F(CoinFlightTest, ThePileIsCreditedAtOnceAndTheTextCountsEachCoinInAsItLands) {
  const Random before = world().random();
  Collect(45);
  // The balance is whole at the collection, as without the flight; only the text waits for the coins.
  EXPECT_EQ(gc().coins, 55);
  EXPECT_EQ(hud().ShownCoins(), 10);
  EXPECT_EQ(flight->inFlight(), 3);
  std::vector<int> shown{10};
  Pulse* pulse = Get<Pulse>("Hud/Right/Icon");
  const Transform& icon = Find("Hud/Right/Icon")->transform();
  // The icon's swells: each starts from rest or turns back up while falling, as a new one begins.
  int swells = 0;
  float earlier = 1, last = 1;
  for (int i = 0; i < 100; ++i) {
    Physics();
    if (hud().ShownCoins() != shown.back()) shown.push_back(hud().ShownCoins());
    const float now = pulse->pulsing() ? icon.localScale().x : 1.0f;
    swells += now > last + 1e-4f && (last <= 1.0001f || last < earlier);
    earlier = last;
    last = now;
  }
  EXPECT_EQ(flight->inFlight(), 0);
  // Three coins for 45 (at most three here), each bringing its share, the last ending on the exact sum.
  EXPECT_EQ(shown, (std::vector<int>{10, 25, 40, 55}));
  EXPECT_EQ(swells, 3);
  EXPECT_EQ(gc().coins, 55);
  for (Object* c : Coins()) EXPECT_FALSE(c->activeSelf());
  // Only the presentation generator gave the coins their drift.
  Random after = world().random();
  Random copy = before;
  EXPECT_EQ(after.Next(), copy.Next());
}

TEST_F(CoinFlightTest, ACoinRisesFromThePilesPointOnTheScreenAndLandsOnTheIcon) {
  Collect(10);  // one coin
  Object* coin = Find("Hud/Coins/C0");
  Canvas* canvas = Get<Canvas>("Hud");
  const Camera* cam = Camera::Main(world());
  const Vec2 screen(540, 960);
  const Vec2 start = canvas->ScreenToCanvas(cam->WorldToViewport(pile().transform().position(), screen.x / screen.y) * screen, screen);
  Physics();
  ASSERT_TRUE(coin->activeSelf());
  Vec2 first = Centre("Hud/Coins/C0"), last = first;
  EXPECT_LT(glm::distance(first, start), 80.0f) << "starts near the pile";
  while (coin->activeSelf()) {
    last = Centre("Hud/Coins/C0");
    Physics();
  }
  EXPECT_LT(glm::distance(last, Centre("Hud/Right/Icon")), 40.0f) << "lands on the icon";
  EXPECT_EQ(hud().ShownCoins(), 20);
}

TEST_F(CoinFlightTest, WithEveryCoinInTheAirTheNextPileCountsUpThePlainWay) {
  Collect(30);
  EXPECT_EQ(flight->inFlight(), 3);
  pile().used = false;
  PutPlayer(Vec3(0, 0, 0));
  Physics();
  Collect(20);
  EXPECT_EQ(gc().coins, 60);
  RunFor(2.0, kStep);
  EXPECT_EQ(flight->inFlight(), 0);
  EXPECT_EQ(hud().ShownCoins(), 60);
}

TEST_F(CoinFlightTest, CoinsInTheAirAllocateNothing) {
  for (int round = 0; round < 2; ++round) {
    Collect(30);
    const AllocationScope scope;
    for (int i = 0; i < 60; ++i) Physics();
    // The first round makes what the flying packs and the coroutines' first frames need.
    if (round == 1) {
      EXPECT_EQ(scope.Count(), 0);
    }
    EXPECT_EQ(flight->inFlight(), 0);
    pile().used = false;
    PutPlayer(Vec3(0, 0, 0));
    Physics();
  }
}

TEST_F(CoinFlightTest, CoinsStillInTheAirShowAtOnceWhenTheFlightStops) {
  Collect(30);
  Physics(3);
  EXPECT_EQ(hud().ShownCoins(), 10);
  flight->SetEnabled(false);
  EXPECT_EQ(hud().ShownCoins(), 40);
  for (Object* c : Coins()) EXPECT_FALSE(c->activeSelf());
  Physics(60);
  EXPECT_EQ(hud().ShownCoins(), 40);
}

}  // namespace
}  // namespace orbit::test
