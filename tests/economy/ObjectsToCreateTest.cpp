// Unlockable places through the real loop: the pay-in steps, building, restoring saved states and the price tag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game/GameScenes.h"

namespace orbit::test {
namespace {

// Drives one purchasable place through fixed physics steps of 0.02 s and checks coins, price,
// saved entry and scene objects after chosen numbers of steps. A test first loads the level with
// LoadPlace, then gets past the restore delay, either through AwaitRestore or by counting steps,
// because payment starts after the saved state is applied. TakenOver and StepsToPay then advance
// the world themselves, so a call to either moves time on for the checks after it. The price text
// tests need no world and call the formatter directly.
class ObjectsToCreateTest : public MoneyWorld {
protected:
  // Loads the level with the player standing on the place; `saved` is the level file's entry for it.
  void LoadPlace(int coins, int price, const SavedPlace* savedEntry = nullptr, int unlocked = 0,
                 Json more = Json::object()) {
    MoneyLevel l;
    l.coins = coins;
    l.unlockedObjects = unlocked;
    l.playerAt = {-5, 0, 0};
    l.place = std::move(more);
    // Set after `more` is moved in, so `price` wins over a startPrice passed there.
    l.place["startPrice"] = price;
    LoadLevel(l);
    // Replacing the entry after the load still works because the place reads it 0.1 s after its
    // start, and no step has run yet.
    if (savedEntry) *gc().places = {*savedEntry};
  }
  // Steps until the place has applied its saved state (0.1 s after its start).
  void AwaitRestore() {
    // The price label stays empty until the restore, so its first text marks that moment.
    ASSERT_TRUE(world().RunUntil([&] { return !Text("Place/Canvas/Price").empty(); }, 1, kStep));
  }
  // Coins taken from the balance and from the price in each of n steps.
  struct Taken {
    std::vector<int> coins, price;
  };
  Taken TakenOver(int n) {
    Taken t;
    for (int i = 0; i < n; ++i) {
      const int c = gc().coins, p = place().currentPrice;
      Physics();
      t.coins.push_back(c - gc().coins);
      t.price.push_back(p - place().currentPrice);
    }
    return t;
  }
  int StepsToPay() {
    int steps = 0;
    // The step limit ends the loop when a place stops taking money, for example on an empty
    // balance; the count returned is then 10000.
    while (place().currentPrice > 0 && steps < 10000) {
      Physics();
      ++steps;
    }
    return steps;
  }
};

TEST_F(ObjectsToCreateTest, ThreeCoinsIntoAHundredPayOneAStepAndStop) {
  LoadPlace(3, 100);
  AwaitRestore();
  Taken t = TakenOver(5);
  EXPECT_EQ(t.coins, (std::vector<int>{1, 1, 1, 0, 0}));
  EXPECT_EQ(gc().coins, 0);
  EXPECT_EQ(place().currentPrice, 97);
  EXPECT_EQ(place().alreadyPaid, 3);
  EXPECT_EQ(saved().currentPaid, 3);
  EXPECT_EQ(Text("Place/Canvas/Price"), "97");
  EXPECT_FLOAT_EQ(Fill("Place/Canvas/Fill"), 0.03f);
  Physics(50);
  EXPECT_FALSE(Shown("Target"));
  EXPECT_EQ(gc().unlockedObjects, 0);
}

// At 1500 a step takes 1500 / 3 * 0.02 = 10. The fourth step finds 5 coins but still lowers the
// price by 10, so 35 coins pay for 40 and the price ends at 1460, shown rounded as 1.5K.
TEST_F(ObjectsToCreateTest, ALargePriceTakesAThirdASecondAndDropsByTheWholeStepWhenTheBalanceRunsOut) {
  LoadPlace(35, 1500);
  AwaitRestore();
  Taken t = TakenOver(5);
  EXPECT_EQ(t.coins, (std::vector<int>{10, 10, 10, 5, 0}));
  EXPECT_EQ(t.price, (std::vector<int>{10, 10, 10, 10, 0}));
  EXPECT_EQ(place().currentPrice, 1460);
  EXPECT_EQ(place().alreadyPaid, 40);
  EXPECT_EQ(saved().currentPaid, 40);
  EXPECT_EQ(Text("Place/Canvas/Price"), "1.5K");
}

TEST_F(ObjectsToCreateTest, StepsToPayInFull) {
  // The step follows the remaining price, rounded up: 1500 starts at 10 a step and slows to 1 for
  // the last 150, which makes 439 steps instead of 150.
  for (auto [price, steps] : {std::pair{150, 150}, std::pair{1500, 439}, std::pair{1, 1}}) {
    // Without a fresh world the progress holder would survive into the next case with its coins
    // already spent.
    Reset();
    LoadPlace(100000, price);
    AwaitRestore();
    EXPECT_EQ(StepsToPay(), steps) << price;
    EXPECT_EQ(gc().coins, 100000 - price);
  }
}

TEST_F(ObjectsToCreateTest, WalkingThroughPaysNothing) {
  MoneyLevel l;
  l.coins = 50;
  l.playerAt = {-8, 0, 0};
  LoadLevel(l);
  // These 0.2 s outlast the restore delay, so an unchanged balance later comes from walking and
  // not from a place that isn't ready.
  Physics(10);
  world().input().SetAxis("Horizontal", 1);
  Physics(100);
  EXPECT_GT(Find("Player")->transform().position().x, -3.0f);  // it crossed the whole volume
  EXPECT_EQ(gc().coins, 50);
  EXPECT_EQ(place().currentPrice, 100);
}

TEST_F(ObjectsToCreateTest, PaidInFullCountsAtOnceAndBuildsAfterTheWait) {
  LoadPlace(1000, 150);
  AwaitRestore();
  // At 150 each step takes one coin, so 149 steps leave a price of 1 and the next step completes
  // the payment.
  for (int i = 0; i < 149; ++i) Physics();
  EXPECT_GT(Flying(), 0);  // coins fly in while the player pays
  EXPECT_EQ(gc().unlockedObjects, 0);
  Physics();
  EXPECT_EQ(place().currentPrice, 0);
  EXPECT_EQ(gc().unlockedObjects, 1);
  EXPECT_FALSE(Shown("Target"));
  EXPECT_EQ(Text("Hud/Bar/Caption"), "0/12");
  // The build wait is 25 steps, 0.5 s; checking after 24 and again after 25 pins it from both
  // sides. The caption follows the build, while unlockedObjects rises with the last coin.
  Physics(24);
  EXPECT_FALSE(Shown("Target"));
  EXPECT_FALSE(Shown("Next"));
  Physics(1);
  EXPECT_TRUE(Shown("Target"));
  EXPECT_TRUE(Shown("Next"));
  EXPECT_TRUE(Shown("Arrow"));
  EXPECT_FALSE(Shown("Old"));
  EXPECT_FALSE(Shown("Place/Canvas"));
  EXPECT_FALSE(Get<Collider>("Place")->enabled());
  EXPECT_EQ(saved().activated, 1);
  EXPECT_EQ(Get<Animator>("Place")->PlayCount("IconPop"), 1);
  EXPECT_EQ(Text("Hud/Bar/Caption"), "1/12");
  EXPECT_FLOAT_EQ(Fill("Hud/Bar/Fill"), 1.0f / 12);
  // Another second on the finished place must neither charge nor count again: 1000 - 150 stays
  // 850.
  Physics(50);
  EXPECT_EQ(gc().coins, 850);
  EXPECT_EQ(gc().unlockedObjects, 1);
}

TEST_F(ObjectsToCreateTest, NothingIsPaidBeforeTheSavedStateIsApplied) {
  LoadPlace(50, 100);
  Physics(4);
  EXPECT_EQ(gc().coins, 50);
  EXPECT_EQ(Text("Place/Canvas/Price"), "");
}

TEST_F(ObjectsToCreateTest, AHalfPaidPlaceResumesWhereItStopped) {
  // The values are apeared, currentPaid, activated and moneyAmount, in that order; 40 paid of 100
  // leaves 60 and a fill of 0.4.
  SavedPlace entry{1, 40, 0, 0};
  LoadPlace(0, 100, &entry);
  Physics(4);  // 0.08 s
  EXPECT_EQ(Text("Place/Canvas/Price"), "");
  Physics(2);  // 0.12 s: past 0.1 s after the start
  EXPECT_EQ(Text("Place/Canvas/Price"), "60");
  EXPECT_FLOAT_EQ(Fill("Place/Canvas/Fill"), 0.4f);
  EXPECT_EQ(place().currentPrice, 60);
  EXPECT_EQ(saved().apeared, 1);
  Physics(50);
  EXPECT_FALSE(Shown("Target"));
}

TEST_F(ObjectsToCreateTest, ABuiltPlaceComesBackWithItsPileAndIsNotCountedTwice) {
  SavedPlace entry{1, 100, 1, 30};
  // The loaded count of 1 already includes this place, so the rebuild must leave it at 1.
  LoadPlace(0, 100, &entry, 1);
  Physics(4);
  EXPECT_FALSE(Shown("Target"));
  Physics(2);
  EXPECT_TRUE(Shown("Target"));
  EXPECT_EQ(pile("Target/Pile").itemAmount, 30);
  // A pack stands for ten, so 30 shows three of the five.
  EXPECT_EQ(Packs("Target/Pile"), "11100");
  EXPECT_EQ(saved().currentPaid, 100);
  EXPECT_FALSE(Shown("Next"));
  Physics(25);  // the build steps run again after timeToCreate
  EXPECT_TRUE(Shown("Next"));
  EXPECT_FALSE(Shown("Place/Canvas"));
  EXPECT_EQ(gc().unlockedObjects, 1);
  EXPECT_EQ(Text("Hud/Bar/Caption"), "1/12");
}

// The 130 is cut to the price of 100, in the saved entry too. The place builds, but no pay step
// brings the price to zero, so the unlock count keeps its loaded 0 and the 20 coins stay.
TEST_F(ObjectsToCreateTest, SavedPaymentsBeyondThePriceCountAsPaidWithoutAnUnlock) {
  SavedPlace entry{1, 130, 0, 0};
  LoadPlace(20, 100, &entry);
  Physics(6);
  EXPECT_EQ(place().currentPrice, 0);
  EXPECT_EQ(place().alreadyPaid, 100);
  EXPECT_EQ(Text("Place/Canvas/Price"), "0");
  Physics(25);
  EXPECT_TRUE(Shown("Target"));
  EXPECT_EQ(gc().unlockedObjects, 0);
  EXPECT_EQ(gc().coins, 20);
  EXPECT_EQ(saved().currentPaid, 100);
}

TEST_F(ObjectsToCreateTest, ARaterPlaceAsksTheRateQuestionAtItsStart) {
  LoadPlace(0, 100, nullptr, 0, {{"gameRater", true}});
  Physics(10);
  EXPECT_EQ(world().preferences().GetInt("rated"), 1);
}

// Below 1000 the number is printed as it is, negatives included. From there it is rounded to
// tenths of a thousand and a zero decimal is dropped: 1050 gives 1.1K and 1999 gives 2K. K is the
// largest unit, even for the highest int.
TEST(PriceTag, ThousandsWithOneDecimalAtMost) {
  struct Case {
    int price;
    const char* text;
  };
  for (const Case& c : {Case{0, "0"}, Case{97, "97"}, Case{999, "999"}, Case{1000, "1K"}, Case{1500, "1.5K"},
                        Case{1050, "1.1K"}, Case{1999, "2K"}, Case{2340, "2.3K"}, Case{12000, "12K"},
                        Case{-20, "-20"}, Case{2147483647, "2147483.6K"}})
    EXPECT_EQ(ObjectsToCreate::PriceText(c.price), c.text) << c.price;
}

}  // namespace
}  // namespace orbit::test
