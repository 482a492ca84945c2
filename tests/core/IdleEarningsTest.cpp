// Time away: what it pays, how the stamp and the rate are saved, and the welcome-back dialog end to end.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "CoreTestSupport.h"
#include "core/GlobalControl.h"
#include "platform/WallClock.h"
#include "support/GameRun.h"

namespace orbit::test {
namespace {

constexpr int64_t kSaved = 1800000000;  // a save in January 2027

TEST(IdleEarnings, PaysTheStaffedRateForTheTimeAwayUpToTheCap) {
  struct Case {
    const char* what;
    int64_t lastSave;
    std::optional<int64_t> now;
    int rate;
    int paid;
  } cases[] = {
      {"an hour away", kSaved, kSaved + 3600, 1000, 1000},
      {"half an hour", kSaved, kSaved + 1800, 1000, 500},
      {"the cap", kSaved, kSaved + 2 * 3600, 1000, 2000},
      {"a day away pays the cap", kSaved, kSaved + 86400, 1000, 2000},
      {"a clock far forwards pays the cap", kSaved, int64_t(253402300799), 1000000, 2000000},
      {"a clock set backwards pays nothing", kSaved, kSaved - 3600, 1000, 0},
      {"a reload within a minute is no time away", kSaved, kSaved + 59, 100000, 0},
      {"first start: never saved", 0, kSaved, 1000, 0},
      {"a run without a clock", kSaved, std::nullopt, 1000, 0},
      {"no staff, no earnings", kSaved, kSaved + 3600, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(GlobalControl::IdleEarnings(c.lastSave, c.now, c.rate), c.paid) << c.what;
}

const char* kControllerScene =
    R"({"objects": [{"name": "GlobalControl", "behaviours": [{"type": "GlobalControl", "fields": {"coins": 40}}]}]})";

class IdleSaveTest : public CoreTest {
protected:
  void Start(std::optional<int64_t> clock) {
    ResetWorld();
    world().Service<WallClock>().SetStart(clock);
    Load(kControllerScene);
  }
  GlobalControl& gc() { return *GlobalControl::instance.Get(&world()); }
  nlohmann::json LevelFile() { return nlohmann::json::parse(ReadText(dir / "LevelData0.json")); }
};

TEST_F(IdleSaveTest, AStampedSavePaysOnTheNextStartAndOnlyOnce) {
  Start(kSaved);
  gc().LoadLevelData();
  EXPECT_EQ(gc().idleEarnings(), 0);  // first start
  gc().staffedCoinsPerHour = 1200;
  gc().SaveLevelData();
  EXPECT_EQ(LevelFile()["lastSaveTime"], kSaved);

  Start(kSaved + 1800);
  gc().LoadLevelData();
  ASSERT_EQ(gc().idleEarnings(), 600);
  // Saved before it was claimed (a quit with the dialog open): the old stamp stays, so the next start pays it.
  gc().SaveLevelData();
  EXPECT_EQ(LevelFile()["lastSaveTime"], kSaved);
  EXPECT_EQ(gc().ClaimIdleEarnings(), 600);
  EXPECT_EQ(gc().ClaimIdleEarnings(), 0);
  EXPECT_EQ(gc().idleClaimed(), 600);
  gc().SaveLevelData();
  EXPECT_EQ(LevelFile()["lastSaveTime"], kSaved + 1800);

  // Without a clock the save says so, and the next start pays nothing however long it was.
  Start(std::nullopt);
  gc().LoadLevelData();
  gc().SaveLevelData();
  EXPECT_EQ(LevelFile()["lastSaveTime"], 0);
  Start(kSaved + 86400);
  gc().LoadLevelData();
  EXPECT_EQ(gc().idleEarnings(), 0);
}

TEST_F(IdleSaveTest, AnOlderLevelFileWithoutTheNewKeysKeepsTheDefaults) {
  WriteText(dir / "LevelData0.json",
            R"({"places":[{"apeared":1,"currentPaid":5,"activated":1,"moneyAmount":0}],"unlockedObjects":1,)"
            R"("watchedAds":0,"watchedISAds":0,"playerSpeedLevel":2,"playerCapacityLevel":0,"playerProfitsLevel":0,)"
            R"("npcSpeedLevel":0,"npcCapacityLevel":0,"helpersAmount":0})");
  Start(kSaved);
  gc().LoadLevelData();
  EXPECT_EQ(gc().playerSpeedLevel, 2);
  EXPECT_EQ(gc().lastSaveTime, 0);
  EXPECT_EQ(gc().staffedCoinsPerHour, 0);
  EXPECT_EQ(gc().idleEarnings(), 0);
  // Written back with the new keys after the old ones.
  gc().SaveLevelData();
  const std::string text = ReadText(dir / "LevelData0.json");
  EXPECT_NE(text.find(R"("helpersAmount":0,"lastSaveTime":1800000000,"staffedCoinsPerHour":0})"), std::string::npos)
      << text;
}

TEST_F(IdleSaveTest, TheRateFollowsWhatStaffEarnedInPlay) {
  Start(kSaved);
  gc().LoadLevelData();
  gc().staffedCoinsPerHour = 0;
  gc().LoadLevelData();  // measures from here
  RunFor(1200);          // longer than the window: the measured rate replaces the old one
  gc().NoteStaffedEarning(500);
  gc().NoteStaffedEarning(-20);  // nothing is taken back
  gc().SaveLevelData();
  EXPECT_NEAR(gc().staffedCoinsPerHour, 1500, 2);
}

// The binary: --clock, the dialog, its OK through a scripted click (pressed twice), and the report's ledger.
TEST(IdleEarningsBinary, TheWelcomeBackDialogCreditsTheTimeAwayOnOk) {
  ScratchDir data, out;
  WriteText(data / "PlayerData.json", R"({"coins":100})");
  WriteText(data / "LevelData0.json", R"({"places":[],"lastSaveTime":1800000000,"staffedCoinsPerHour":3600})");
  WriteText(out / "clicks.json", R"([{"at":4,"click":"Welcome/WelcomeUI/Panel/OkButton"},{"at":4.1},)"
                                 R"({"at":4.5,"click":"Welcome/WelcomeUI/Panel/OkButton"},{"at":4.6}])");
  auto run = [&](const std::string& clock, const std::string& name) {
    return RunGame("--headless --data-dir '" + data.path() + "' --run-for 3.5 --input '" + out / "clicks.json" +
                   "' --report '" + out / (name + ".jsonl") + "' --dump '" + out / (name + ".json") + "' " + clock);
  };
  auto lastLine = [&](const std::string& name) {
    const std::string text = ReadText(out / (name + ".jsonl"));
    const size_t end = text.find_last_of('\n', text.size() - 2);
    return nlohmann::json::parse(text.substr(end == std::string::npos ? 0 : end + 1));
  };
  // Open, and showing three days away at the two-hour cap.
  ASSERT_EQ(run("--clock 1800259200", "open").status, 0);
  {
    GameDump d(out / "open.json");
    EXPECT_TRUE(d.Active("Welcome/WelcomeUI"));
    EXPECT_EQ(d.Text("Welcome/WelcomeUI/Panel/Reward/AmountText"), "7200");
  }
  // Not claimed yet: that run's save kept the old stamp. Now OK, pressed twice, credits once.
  auto ok = RunGame("--headless --data-dir '" + data.path() + "' --run-for 6 --input '" + out / "clicks.json" +
                    "' --report '" + out / "ok.jsonl" + "' --dump '" + out / "ok.json" + "' --clock 1800259300");
  ASSERT_EQ(ok.status, 0) << ok.err;
  {
    GameDump d(out / "ok.json");
    EXPECT_FALSE(d.Active("Welcome/WelcomeUI"));
    // The short first run measured no staff at work and moved the rate down a little.
    const int shown = d.Field("Welcome", "WelcomeBack", "amount").get<int>();
    EXPECT_GT(shown, 7100);
    EXPECT_EQ(lastLine("ok")["rewarded"], shown);  // once, though pressed twice
  }
  const nlohmann::json level = nlohmann::json::parse(ReadText(data / "LevelData0.json"));
  EXPECT_GE(level["lastSaveTime"].get<int64_t>(), 1800259300);
  // Coming back a minute later, without a clock: nothing more.
  ASSERT_EQ(run("", "again").status, 0);
  EXPECT_FALSE(GameDump(out / "again.json").Active("Welcome/WelcomeUI"));
  EXPECT_EQ(lastLine("again")["rewarded"], 0);
}

}  // namespace
}  // namespace orbit::test
