// The HUD through the real loop: the coin text, the count-up and how it meets other writers, the progress bar, FPS.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game/GameScenes.h"

namespace orbit::test {
namespace {

class HudTest : public MoneyWorld {
protected:
  void SetUp() override {
    MoneyWorld::SetUp();
    LoadLevel(level);
    Step();
  }
  // A behaviour on an object of its own, to host count-ups the way a pile does.
  Behaviour& Host() { return *Get<DataToSave>("Place"); }
  int Shown() { return std::stoi(Text("Hud/Right/Coins")); }
  using MoneyWorld::Shown;
  // The coin text after each frame until the count-ups are over (plus one frame), for frames of the given times.
  std::vector<int> ShownEachFrame(const std::vector<double>& frameTimes) {
    std::vector<int> shown;
    for (size_t i = 0; hud().coinsNotShown() != 0 || i < frameTimes.size(); ++i) {
      Step(1, frameTimes[i % frameTimes.size()]);
      shown.push_back(Shown());
      if (i > 1000) break;
    }
    Step(1);
    shown.push_back(Shown());
    return shown;
  }
  static void ExpectNeverDown(const std::vector<int>& v) {
    for (size_t i = 1; i < v.size(); ++i) EXPECT_GE(v[i], v[i - 1]) << "frame " << i;
  }
  MoneyLevel level = [] {
    MoneyLevel l;
    l.coins = 100;
    l.unlockedObjects = 3;
    return l;
  }();
};

TEST_F(HudTest, ACountUpEndsOnTheExactSumAndNeverStepsDownWhateverTheFrameTimes) {
  const std::vector<std::vector<double>> patterns = {
      {1.0 / 60}, {1.0 / 30}, {0.013, 0.041, 0.007, 0.029}, {0.3}, {0.17, 0.001}};
  for (auto& frames : patterns) {
    gc().coins = 100;
    Step();
    Host().StartCoroutine(hud().LerpCoins(gc().coins, 7, 0.5f));
    EXPECT_EQ(gc().coins, 107);  // the balance is credited at once; the text follows
    Step(1, frames[0]);
    EXPECT_EQ(Shown(), 100);
    auto shown = ShownEachFrame(frames);
    ExpectNeverDown(shown);
    EXPECT_EQ(shown.back(), 107);
    EXPECT_EQ(gc().coins, 107);
  }
}

TEST_F(HudTest, ACountUpShowsTheRoundedStepsOfTheRamp) {
  // 0 + 4 over 0.5 s in frames of 1/16 s: 0, 0.5, 1, ... 3.5 rounded with halves to even, then exactly 4.
  gc().coins = 0;
  Step(1, 0.0625);  // the first step of the count adds the frame time it starts in
  Host().StartCoroutine(hud().LerpCoins(0, 4, 0.5f));
  std::vector<int> shown{hud().ShownCoins()};
  for (int i = 0; i < 9; ++i) {
    Step(1, 0.0625);
    shown.push_back(hud().ShownCoins());
  }
  EXPECT_EQ(shown, (std::vector<int>{0, 0, 1, 2, 2, 2, 3, 4, 4, 4}));
}

TEST_F(HudTest, ZeroDurationCreditsAndShowsWithinTheCall) {
  Sequence s = Host().StartCoroutine(hud().LerpCoins(gc().coins, 25, 0));
  EXPECT_EQ(gc().coins, 125);
  EXPECT_EQ(hud().ShownCoins(), 125);
  EXPECT_FALSE(world().SequenceRunning(s));
}

TEST_F(HudTest, CreditingNothingShowsTheSameNumberForHalfASecondAndEnds) {
  Sequence s = Host().StartCoroutine(hud().LerpCoins(gc().coins, 0, 0.5f));
  for (int i = 0; i < 20; ++i) {
    Step(1, kStep);
    EXPECT_EQ(Shown(), 100);
  }
  EXPECT_TRUE(world().SequenceRunning(s));
  Step(10, kStep);
  EXPECT_FALSE(world().SequenceRunning(s));
  EXPECT_EQ(gc().coins, 100);
}

TEST_F(HudTest, OverlappingCountUpsAddBothAmounts) {
  Host().StartCoroutine(hud().LerpCoins(gc().coins, 50, 0.5f));
  Step(12, kStep);
  // The second starts from the balance, which already holds the first in full.
  Host().StartCoroutine(hud().LerpCoins(gc().coins, 30, 0.5f));
  EXPECT_EQ(gc().coins, 180);
  auto shown = ShownEachFrame({kStep});
  ExpectNeverDown(shown);
  EXPECT_EQ(shown.back(), 180);
  EXPECT_EQ(gc().coins, 180);
}

TEST_F(HudTest, CoinsSpentDuringACountUpStaySpent) {
  Host().StartCoroutine(hud().LerpCoins(gc().coins, 100, 0.5f));
  std::vector<int> shown;
  for (int i = 0; i < 40; ++i) {
    if (i < 10) gc().coins -= 4;  // what a place takes while the count runs
    Step(1, kStep);
    shown.push_back(Shown());
  }
  EXPECT_EQ(gc().coins, 160);
  EXPECT_EQ(shown.back(), 160);
  for (int v : shown) EXPECT_GE(v, 0);
}

TEST_F(HudTest, ACountUpWhoseHostGoesAwayStillCreditsEverything) {
  Host().StartCoroutine(hud().LerpCoins(gc().coins, 60, 0.5f));
  Step(5, kStep);
  EXPECT_LT(Shown(), 160);
  Host().gameObject().SetActive(false);
  EXPECT_EQ(gc().coins, 160);
  Step(2, kStep);
  EXPECT_EQ(hud().coinsNotShown(), 0);
  EXPECT_EQ(Shown(), 160);
}

TEST_F(HudTest, ACountUpOutlivingTheHudLeavesTheBalanceWhole) {
  Host().StartCoroutine(hud().LerpCoins(gc().coins, 60, 0.5f));
  Step(3, kStep);
  world().Destroy(&hud().gameObject());
  Step(40, kStep);
  EXPECT_EQ(gc().coins, 160);
}

TEST_F(HudTest, TheCoinTextIsTheBalanceEveryFrameAbbreviatedFromFiveDigitsOnWithoutRoundingUp) {
  const std::pair<int, const char*> cases[] = {
      {0, "0"}, {7, "7"}, {1234, "1234"}, {9999, "9999"}, {10000, "10K"}, {12345, "12.3K"}, {12399, "12.3K"},
      {999999, "999.9K"}, {1000000, "1M"}, {1234567, "1.2M"}, {999999999, "999.9M"}, {2147483647, "2.1B"},
      {-15, "-15"}, {-12345, "-12.3K"}, {-2147483647 - 1, "-2.1B"}};
  for (auto [coins, text] : cases) {
    gc().coins = coins;
    Step();
    EXPECT_EQ(Text("Hud/Right/Coins"), text) << coins;
  }
}

TEST_F(HudTest, TheCaptionAndFillFollowTheCountAndTheMaximum) {
  EXPECT_EQ(Text("Hud/Bar/Caption"), "3/12");
  EXPECT_FLOAT_EQ(Fill("Hud/Bar/Fill"), 0.25f);
  Get<LevelManager>("LM")->maxObjectToUnlock = 15;
  hud().UpdateProgressBar();
  EXPECT_EQ(Text("Hud/Bar/Caption"), "3/15");
  EXPECT_FLOAT_EQ(Fill("Hud/Bar/Fill"), 0.2f);
  gc().unlockedObjects = 20;  // beyond the goal the bar stays full
  hud().UpdateProgressBar();
  EXPECT_EQ(Text("Hud/Bar/Caption"), "20/15");
  EXPECT_FLOAT_EQ(Fill("Hud/Bar/Fill"), 1.0f);
}

TEST_F(HudTest, WithNoPlacesToUnlockTheBarIsEmptyUntilOneCounts) {
  Get<LevelManager>("LM")->maxObjectToUnlock = 0;
  gc().unlockedObjects = 0;
  hud().UpdateProgressBar();
  EXPECT_EQ(Text("Hud/Bar/Caption"), "0/0");
  EXPECT_EQ(Fill("Hud/Bar/Fill"), 0.0f);
  gc().unlockedObjects = 2;
  hud().UpdateProgressBar();
  EXPECT_EQ(Fill("Hud/Bar/Fill"), 1.0f);
}

TEST_F(HudTest, FpsReadsOutAtItsRateWithTwoDigitsAtLeast) {
  const auto* fps = hud().type().FindMethod("FPS");
  ASSERT_NE(fps, nullptr);
  for (int i = 0; i < 17; ++i) {  // 0.25 s is passed on the 17th frame of 1/64 s
    Step(1, 1.0 / 64);
    (*fps)(hud());
  }
  EXPECT_EQ(Text("Hud/Fps"), "64 FPS");
  for (int i = 0; i < 2; ++i) {  // 1/64 s left over, then two frames of 1/8 s: 2 frames in 17/64 s
    Step(1, 0.125);
    (*fps)(hud());
  }
  EXPECT_EQ(Text("Hud/Fps"), "08 FPS");
}

TEST_F(HudTest, NothingUpdatesTheFpsTextInPlay) {
  Step(120);
  EXPECT_EQ(Text("Hud/Fps"), "");
}

class CreativeHudTest : public HudTest {
protected:
  void SetUp() override {
    level.creative = true;
    HudTest::SetUp();
  }
};

TEST_F(CreativeHudTest, HidesTheRightSideAndTheBarButKeepsCountingCoins) {
  EXPECT_FALSE(Shown("Hud/Right"));
  EXPECT_FALSE(Shown("Hud/Bar"));
  gc().coins = 42;
  Step();
  EXPECT_EQ(Text("Hud/Right/Coins"), "42");
}

}  // namespace
}  // namespace orbit::test

namespace orbit::test {
namespace {

// The bar's stage label follows the level pads: each one built moves it to the stage its level-up dialog names
// (it used to say the stage after, one more than the dialog of the same moment).
TEST_F(MoneyWorld, TheStageLabelNamesTheStageOfTheLastLevelUpDialog) {
  Scene s = MoneyScene({});
  s.Find("Hud").Fields("UI_Manager")["stageText"] = "Hud/Fps";
  s.AddFirst(Obj("Pad2").Active(false).With(
      "Upgrade", {{"upgradeType", "level"}, {"levelNumber", 2}, {"maxObjectToUnlock", 5}}));
  Load(s);
  Step();
  const std::string first = Text("Hud/Fps");
  EXPECT_EQ(first.substr(first.size() - 2), " 1") << first;
  Find("Pad2")->SetActive(true);
  Step();
  const std::string second = Text("Hud/Fps");
  EXPECT_EQ(second.substr(0, second.size() - 1), first.substr(0, first.size() - 1)) << second;
  EXPECT_EQ(second.back(), '2') << "the dialog of pad 2 says level 2";
  hud().testEnd = true;
  hud().UpdateProgressBar();
  EXPECT_EQ(Text("Hud/Fps").back(), '2');
}

}  // namespace
}  // namespace orbit::test
