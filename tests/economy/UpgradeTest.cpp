// Upgrade pads: what each kind changes, rounding, effects and shows, and pads restored with staff in either order.
#include <gtest/gtest.h>

#include "economy/Upgrade.h"
#include "support/game/GameScenes.h"
#include "ui/UI_Manager.h"

namespace orbit::test {
namespace {

// Every pad carries a level-up reward of 100, the amount the last test expects in the dialog. Only
// level pads pass levelNumber and goal; staff pads leave both at 0.
Obj Pad(const std::string& name, const std::string& type, float value, bool active, int levelNumber = 0, int goal = 0) {
  return Obj(name).Active(active).With("Upgrade", {{"upgradeType", type},
                                                   {"upgradeValue", value},
                                                   {"levelNumber", levelNumber},
                                                   {"levelUpReward", 100},
                                                   {"maxObjectToUnlock", goal}});
}

class UpgradeTest : public StaffWorld {
protected:
  // The staff scene with a HUD and the pads, placed before or after the staff in the scene's objects.
  void LoadWithPads(StaffLevel l, std::vector<Obj> pads, bool padsFirst) {
    // The HUD is put at the head of the pad list, so it comes before the pads in either order. Its
    // two dialogs start inactive, which lets a test tell that a pad opened them.
    Scene s = StaffScene(l);
    pads.insert(pads.begin(), Obj("HUD")
                                  .With("UI_Manager", {{"levelUpUIHolder", "HUD/LevelUp"}, {"soonUIHolder", "HUD/Soon"}})
                                  .Child(Obj("LevelUp").Active(false))
                                  .Child(Obj("Soon").Active(false)));
    // Adding to the front reverses a sequence, so the list is walked backwards: Faster, Fast, HUD
    // go in and the scene reads HUD, Fast, Faster, then the staff. The pads keep their written
    // order both ways, and only their place relative to the staff differs.
    if (padsFirst)
      for (auto p = pads.rbegin(); p != pads.rend(); ++p) s.AddFirst(std::move(*p));
    else
      for (Obj& p : pads) s.Add(std::move(p));
    Load(s);
    // Six steps are enough for restored pads to act but too few for loading to finish: tests that
    // check readyToStart right after this call still find it false.
    Physics(6);
  }
  Upgrade& pad(const std::string& n) { return *Get<Upgrade>(n); }
};

TEST_F(UpgradeTest, PadsRestoredAtLoadReachTheRestoredStaffOnceWhicheverStartsFirst) {
  for (bool padsFirst : {true, false}) {
    Reset();
    StaffLevel l;
    // The last two numbers are the restored capacity and speed. Cleaners start at 4 and get 1.5 +
    // 0.5, making 6; the loader goes from capacity 2 to 4 and from speed 3 to 4. A pad applied
    // twice, or missed in one of the orders, would break these sums.
    l.staff = {{"C1", "cleaner", {0, 0, -10}, true, 1, 4}, {"C2", "cleaner", {2, 0, -10}, true, 1, 4},
               {"L1", "loader", {10, 0, -10}, true, 2, 3}};
    LoadWithPads(l,
                 {Pad("Fast", "cleanerSpeed", 1.5f, true), Pad("Faster", "cleanerSpeed", 0.5f, true),
                  Pad("Big", "loaderCapacity", 2, true), Pad("Quick", "loaderSpeed", 1, true)},
                 padsFirst);
    const char* order = padsFirst ? "pads first" : "staff first";
    EXPECT_FALSE(lm().readyToStart);
    for (const char* c : {"C1", "C2"}) {
      EXPECT_FLOAT_EQ(helper(c).npcSpeed, 6.0f) << order << " " << c;
      EXPECT_EQ(Find(std::string(c) + "/Up"), nullptr) << "no effect while loading, " << order;
    }
    EXPECT_EQ(helper("L1").botAmountToCarry, 4) << order;
    EXPECT_FLOAT_EQ(helper("L1").npcSpeed, 4.0f) << order;
    // The cleaner speed pads show the first cleaner even while the level loads.
    CameraControl& cam = *Get<CameraControl>("Camera");
    EXPECT_TRUE(cam.busy) << order;
    // Two cleaner speed pads are restored, yet the camera may hold just one target.
    ASSERT_EQ(cam.cameraTargets.size(), 1u) << order;
    EXPECT_EQ(cam.cameraTargets[0].Get(), &Find("C1")->transform()) << order;
    Seconds(2.1);
    EXPECT_FALSE(cam.busy) << order;
  }
}

TEST_F(UpgradeTest, PadsBoughtInPlayChangeTheRegisteredStaffWithAnEffectAndRoundCapacityHalvesToEven) {
  // The two values tell the rounding rules apart: 2.5 gives 2 where rounding halves up would give
  // 3, and 3.5 gives 4 where cutting off the fraction would give 3.
  for (auto [value, added] : {std::pair{2.5f, 2}, std::pair{3.5f, 4}}) {
    Reset();
    StaffLevel l;
    l.staff = {{"L1", "loader", {10, 0, -10}, true, 1}, {"L2", "loader", {12, 0, -10}, true, 1},
               {"C1", "cleaner", {0, 0, -10}}, {"C2", "cleaner", {2, 0, -10}, false}};
    LoadWithPads(l, {Pad("Big", "loaderCapacity", value, false), Pad("Fast", "cleanerSpeed", 2, false)}, false);
    // The pads must wait for the end of loading, because a pad that acts earlier gives the staff
    // no effect object, as the test above checks.
    ASSERT_TRUE(Until([&] { return lm().readyToStart; }, 3));
    Find("Big")->SetActive(true);
    Physics(1);
    for (const char* n : {"L1", "L2"}) {
      EXPECT_EQ(helper(n).botAmountToCarry, 1 + added) << value;
      EXPECT_NE(Find(std::string(n) + "/Up"), nullptr) << value;
    }
    EXPECT_FALSE(Get<CameraControl>("Camera")->busy) << "loader pads show nothing";
    Find("Fast")->SetActive(true);
    Physics(1);
    EXPECT_FLOAT_EQ(helper("C1").npcSpeed, 6.0f);
    // Lets the camera's show of the cleaner run out before the next hire; the first test sees such
    // a show end within 2.1 seconds.
    Seconds(2.5);
    Find("C2")->SetActive(true);  // hired after the pad: its own start speed
    Physics(1);
    EXPECT_FLOAT_EQ(helper("C2").npcSpeed, 4.0f);
  }
}

TEST_F(UpgradeTest, ACleanerSpeedPadWithNoCleanersChangesAndShowsNothing) {
  StaffLevel l;
  // A loader is the only staff here, so the pad finds no cleaner to speed up or to show. The
  // loader's speed must stay at 4, which proves the pad does not fall back on other staff.
  l.staff = {{"L1", "loader", {10, 0, -10}}};
  LoadWithPads(l, {Pad("Fast", "cleanerSpeed", 2, false)}, false);
  ASSERT_TRUE(Until([&] { return lm().readyToStart; }, 3));
  Find("Fast")->SetActive(true);
  Physics(2);
  EXPECT_FALSE(Get<CameraControl>("Camera")->busy);
  EXPECT_FLOAT_EQ(helper("L1").npcSpeed, 4.0f);
}

TEST_F(UpgradeTest, LevelPadsRaisePayTipsAndGoalRoundingHalvesToEvenAndTheLastStageMarksTheEnd) {
  struct Case {
    float value;
    int tips;
    int stage;
  };
  // The tips fit one eighth of the value with halves going to the even number: 20 gives 2.5 and so
  // 2, 12 gives 1.5 and so 2, and 4 gives 0.5 and so 0. Stage 3 is the one that sets testEnd.
  for (const Case& c : {Case{20, 2, 1}, Case{12, 2, 2}, Case{4, 0, 3}}) {
    Reset();
    StaffLevel l;
    LoadWithPads(l, {Pad("Stage", "level", c.value, true, c.stage, 5)}, true);
    EXPECT_FALSE(lm().readyToStart);
    EXPECT_EQ(lm().addPrice, int(c.value)) << c.value;
    EXPECT_EQ(lm().addTips, c.tips) << c.value;
    EXPECT_EQ(lm().maxObjectToUnlock, 5) << c.value;
    EXPECT_EQ(UI_Manager::instance->testEnd, c.stage == 3) << c.value;
  }
}

TEST_F(UpgradeTest, TheLastLevelPadBoughtInPlayOpensTheLevelUpDialogAndItsOkTheComingSoonOneButRestoredOpensNone) {
  StaffLevel l;
  // Both pads count towards the totals: pay 4 + 8 = 12 and goal 1 + 2 = 3. Tips are rounded for
  // each pad, 0 for the first and 1 for the second; rounding the sum of 1.5 would give 2.
  LoadWithPads(l, {Pad("Restored", "level", 4, true, 2, 1), Pad("Last", "level", 8, false, 3, 2)}, false);
  EXPECT_FALSE(Find("HUD/LevelUp")->activeSelf());
  ASSERT_TRUE(Until([&] { return lm().readyToStart; }, 3));
  Find("Last")->SetActive(true);
  Physics(1);
  EXPECT_TRUE(Find("HUD/LevelUp")->activeSelf());
  EXPECT_EQ(UI_Manager::instance->levelUpMoneyAmount, 100);
  EXPECT_EQ(lm().addPrice, 12);
  EXPECT_EQ(lm().addTips, 1);
  EXPECT_EQ(lm().maxObjectToUnlock, 3);
  EXPECT_FALSE(Find("HUD/Soon")->activeSelf());
  // The second dialog opens only through this call, so the check before it must still find it
  // closed.
  UI_Manager::instance->LevelUp_Ok();
  EXPECT_FALSE(Find("HUD/LevelUp")->activeSelf());
  EXPECT_TRUE(Find("HUD/Soon")->activeSelf());
}

}  // namespace
}  // namespace orbit::test
