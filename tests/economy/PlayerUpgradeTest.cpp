// The player's own upgrade pads: the hold to buy, rising prices, the cap, the change to the player, and saved
// levels applied at level start.
#include <gtest/gtest.h>

#include "core/PlayerUpgrades.h"
#include "economy/PlayerUpgrade.h"
#include "support/game/GameScenes.h"

namespace orbit::test {
namespace {

class PlayerUpgradeTest : public MoneyWorld {
protected:
  // The money level with one pad at (0,0,5): two steps at 100 and 300, bought after 0.5 s of standing.
  void LoadPad(const char* type, int coins, const Json& control = Json::object()) {
    MoneyLevel l;
    l.coins = coins;
    Scene s = MoneyScene(l);
    s.Add(Obj("Pad")
              .At({0, 0, 5})
              .With("PlayerUpgrade", {{"upgradeType", type},
                                      {"prices", Json::array({100, 300})},
                                      {"holdTime", 0.5},
                                      {"levelText", "Pad/Canvas/Level"},
                                      {"priceText", "Pad/Canvas/Price"},
                                      {"fillImage", "Pad/Canvas/Fill"}})
              .With("Collider", TriggerBox({0, 1, 0}, {2, 2, 2}))
              .Child(Obj("Canvas")
                         .With("Canvas", {{"renderMode", "worldSpace"}})
                         .Child(Obj("Level").With("UiText"))
                         .Child(Obj("Price").With("UiText"))
                         .Child(Obj("Fill").With("UiImage", {{"fillMethod", "horizontal"}}))));
    // The progress holder's saved levels, as a level file would have left them.
    Json text = Json::parse(s.Text());
    for (auto& o : text["objects"])
      if (o["name"] == "GlobalControl") o["behaviours"][0]["fields"].update(control);
    WorldTest::Load(text.dump());
    Physics();
  }
  PlayerUpgrade& pad() { return *Get<PlayerUpgrade>("Pad"); }
  void Stand(double seconds) {
    PutPlayer({0, 0, 5});
    Seconds(seconds);
  }
  void Seconds(double s) { RunFor(s, kStep); }
};

TEST_F(PlayerUpgradeTest, StandingStillBuysOneStepAtATimeAtRisingPricesUpToTheLast) {
  LoadPad("speed", 450);
  EXPECT_EQ(Text("Pad/Canvas/Level"), "0/2");
  EXPECT_EQ(Text("Pad/Canvas/Price"), "100");
  Stand(0.3);
  EXPECT_EQ(gc().coins, 450);
  EXPECT_GT(Fill("Pad/Canvas/Fill"), 0.3f);
  Seconds(0.3);
  EXPECT_EQ(gc().playerSpeedLevel, 1);
  EXPECT_EQ(gc().coins, 350);
  EXPECT_FLOAT_EQ(player().moveSpeed, playerUpgrades::MoveSpeed(1));
  EXPECT_EQ(Text("Pad/Canvas/Level"), "1/2");
  EXPECT_EQ(Text("Pad/Canvas/Price"), "300");
  Seconds(0.6);
  EXPECT_EQ(gc().playerSpeedLevel, 2);
  EXPECT_EQ(gc().coins, 50);
  EXPECT_EQ(Text("Pad/Canvas/Price"), "MAX");
  Seconds(2);  // nothing more to sell
  EXPECT_EQ(gc().coins, 50);
  EXPECT_EQ(pad().spent, 400);
}

TEST_F(PlayerUpgradeTest, TooFewCoinsOrAHoldCutShortBuysNothing) {
  LoadPad("capacity", 99);
  Stand(2);
  EXPECT_EQ(gc().playerCapacityLevel, 0);
  EXPECT_EQ(gc().coins, 99);
  gc().coins = 500;
  // Stepping off half way starts the hold again.
  Stand(0.3);
  PutPlayer({0, 0, -10});
  Seconds(0.3);
  Stand(0.3);
  EXPECT_EQ(gc().playerCapacityLevel, 0);
  const int carried = player().playerAmountToCarry;
  Seconds(0.3);
  EXPECT_EQ(gc().playerCapacityLevel, 1);
  EXPECT_EQ(player().playerAmountToCarry, carried + 1);  // at once, not at the next level start
}

// What the saved levels do at level start, edited files included: a level past the pad's steps is the top step.
TEST_F(PlayerUpgradeTest, SavedLevelsApplyAtLevelStartWithinTheSteps) {
  struct Case {
    int speed, profits;
    float moveSpeed;
    int bonusOf100;
    const char* speedPad;
  } cases[] = {
      {0, 0, 3.3f, 0, "0/2"},
      {2, 1, 3.3f + 2 * playerUpgrades::kSpeedPerStep, 10, "2/2"},
      {1000000, 1000000, playerUpgrades::MoveSpeed(playerUpgrades::kSpeedSteps), 50, "2/2"},
      {-4, -4, 3.3f, 0, "0/2"},
  };
  for (const Case& c : cases) {
    Reset();  // a fresh progress holder: the first one would survive the next load
    LoadPad("speed", 0, {{"playerSpeedLevel", c.speed}, {"playerProfitsLevel", c.profits}});
    EXPECT_FLOAT_EQ(player().moveSpeed, c.moveSpeed) << c.speed;
    EXPECT_EQ(playerUpgrades::ProfitBonus(100, c.profits), c.bonusOf100) << c.profits;
    EXPECT_EQ(Text("Pad/Canvas/Level"), c.speedPad) << c.speed;
  }
}

TEST_F(PlayerUpgradeTest, ProfitStepsAddToWhatThePlayerCollects) {
  LoadPad("profits", 0, {{"playerProfitsLevel", 2}});
  pile().itemAmount = 55;
  pile().used = false;
  PutPlayer({5, 0, 0});
  Seconds(2);
  EXPECT_EQ(gc().coins, 55 + 11);
  EXPECT_EQ(pile().bonusPaid, 11);
}

}  // namespace
}  // namespace orbit::test
