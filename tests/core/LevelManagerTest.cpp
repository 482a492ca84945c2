// The level manager: restoring saved places, the save on pause and quit, its delayed steps and the timer text.
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "core/DataToSave.h"
#include "core/GlobalControl.h"
#include "guests/Client.h"
#include "level/LevelManager.h"
#include "platform/Files.h"

namespace orbit::test {
namespace {

// Drives a small level through a simulated world and checks how the level manager brings saved
// places back, when it writes progress out, and what its delayed steps do. Saved values travel
// from the controller's list into the DataToSave objects once the level starts, and from those
// live objects back into the list and the files on a save. The fixture therefore loads the scene
// without stepping it, so a test can fill in the controller first. P0 and P1 begin hidden and P2
// begins visible with 3 paid, which tells a restored value from one left as the scene had it.
const char* kLevel = R"({"objects": [
  {"name": "GlobalControl", "behaviours": [{"type": "GlobalControl", "fields": {"coins": 20, "openedLevels": 1}}]},
  {"name": "Places", "children": [
    {"name": "P0", "active": false, "behaviours": [{"type": "DataToSave"}]},
    {"name": "P1", "active": false, "behaviours": [{"type": "DataToSave"}]},
    {"name": "P2", "behaviours": [{"type": "DataToSave", "fields": {"currentPaid": 3}}]}]},
  {"name": "Tut", "children": [
    {"name": "T0", "behaviours": [{"type": "TutorialObject"}]},
    {"name": "T1", "behaviours": [{"type": "TutorialObject"}]}]},
  {"name": "LevelManager", "behaviours": [{"type": "LevelManager", "fields": {
    "allObjectsToSave": ["Places/P0", "Places/P1", "Places/P2"],
    "tutorialObjects": ["Tut/T0", "Tut/T1"], "maxObjectToUnlock": 3}}]}]})";

class LevelManagerTest : public CoreTest {
protected:
  // Loads the level; `before` runs after the objects exist and before any start.
  void LoadLevel(const std::function<void(GlobalControl&)>& before = {}) {
    Load(kLevel);
    // No frame has run yet, so values set here are in place when the restore reads them.
    if (before) before(*GlobalControl::instance);
  }
  LevelManager& lm() { return *LevelManager::instance; }
  GlobalControl& gc() { return *GlobalControl::instance; }
  DataToSave& place(int i) { return *Get<DataToSave>("Places/P" + std::to_string(i)); }
};

// The floors below reach the hub only through their own part of it: each must be the hub of this world.
TEST_F(LevelManagerTest, EveryFloorsPartIsTheHub) {
  LoadLevel();
  Step();
  LevelManager* hub = &lm();
  EXPECT_EQ(LevelState::instance.Get(&world()), hub);
  EXPECT_EQ(PlayerLevelState::instance.Get(&world()), hub);
  EXPECT_EQ(GuestLevelState::instance.Get(&world()), hub);
}

TEST_F(LevelManagerTest, RestoreWithAShorterSavedList) {
  // Two saved entries meet three registered places. P0 takes all four values and is shown, P1
  // stays hidden but still gets its 4 paid, and P2, having no entry, keeps the scene's 3.
  LoadLevel([](GlobalControl& g) { *g.places = {SavedPlace{1, 10, 1, 7}, SavedPlace{0, 4, 0, 0}}; });
  Step();
  EXPECT_TRUE(Find("Places/P0")->activeSelf());
  EXPECT_FALSE(Find("Places/P1")->activeSelf());
  EXPECT_TRUE(Find("Places/P2")->activeSelf());
  EXPECT_EQ(std::tuple(place(0).apeared, place(0).currentPaid, place(0).activated, place(0).moneyAmount),
            std::tuple(1, 10, 1, 7));
  EXPECT_EQ(place(1).currentPaid, 4);
  EXPECT_EQ(place(2).currentPaid, 3);
}

TEST_F(LevelManagerTest, LongerSavedListIsCutToTheRegistryOnSave) {
  // Five entries for three places: the last two have no object to restore and must be gone after
  // the save.
  LoadLevel([](GlobalControl& g) {
    *g.places = {SavedPlace{0, 1, 0, 0}, SavedPlace{0, 2, 0, 0}, SavedPlace{1, 3, 1, 9}, SavedPlace{1, 4, 1, 0},
                 SavedPlace{1, 5, 1, 0}};
  });
  Step();
  EXPECT_EQ(place(2).currentPaid, 3);
  // Changed on the live object after the restore, so the 1 expected in the file shows that saving
  // reads the objects and does not just repeat the loaded list.
  place(1).apeared = 1;
  world().SendPause(true);
  ASSERT_EQ(gc().places->size(), 3u);
  const std::string text = ReadText(dir / "LevelData0.json");
  // Cutting the text just before unlockedObjects makes the comparison cover the whole list, so a
  // fourth entry would fail it.
  EXPECT_EQ(text.substr(0, text.find(R"(,"unlockedObjects")")),
            R"({"places":[{"apeared":0,"currentPaid":1,"activated":0,"moneyAmount":0},)"
            R"({"apeared":1,"currentPaid":2,"activated":0,"moneyAmount":0},)"
            R"({"apeared":1,"currentPaid":3,"activated":1,"moneyAmount":9}])");
}

TEST_F(LevelManagerTest, SavesOnPauseAndQuitOnly) {
  LoadLevel();
  Step();
  // A stale value, so finding the running version in the file proves that the save stamped it.
  gc().appVersion = "old";
  world().SendPause(false);
  // Only the preference store, where the tutorial points keep their once-only keys.
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"preferences.json"});

  world().SendPause(true);
  const std::string player = ReadText(dir / "PlayerData.json");
  const std::string level = ReadText(dir / "LevelData0.json");
  EXPECT_NE(player.find("\"appVersion\":\"" + Files::AppVersion() + "\""), std::string::npos) << player;
  // With nothing changed in between, a second pause must produce the same bytes.
  world().SendPause(true);
  EXPECT_EQ(ReadText(dir / "PlayerData.json"), player);
  EXPECT_EQ(ReadText(dir / "LevelData0.json"), level);

  gc().coins = 321;
  world().SendQuit();
  EXPECT_NE(ReadText(dir / "PlayerData.json").find("\"coins\":321"), std::string::npos);
}

// Saving only on pause and quit lost every minute since the last pause to a crash; now each period of play saves.
TEST_F(LevelManagerTest, SavesEachPeriodOfPlay) {
  LoadLevel();
  lm().periodToNextSave = 30;
  Step();
  gc().coins = 77;
  // Half a second short of the 30 second period; the 0.6 that follows carries play past it.
  RunFor(29.5);
  // The periodic save may still be on its way to the disk. Without this wait the file checks would
  // race it, and the check that nothing was written could pass too early.
  gc().WaitForSaves();
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"preferences.json"});
  RunFor(0.6);
  gc().WaitForSaves();
  EXPECT_NE(ReadText(dir / "PlayerData.json").find("\"coins\":77"), std::string::npos);

  gc().coins = 78;
  place(2).currentPaid = 9;
  RunFor(29.5);
  gc().WaitForSaves();
  EXPECT_NE(ReadText(dir / "PlayerData.json").find("\"coins\":77"), std::string::npos) << "one save a period";
  RunFor(0.6);
  gc().WaitForSaves();
  EXPECT_NE(ReadText(dir / "PlayerData.json").find("\"coins\":78"), std::string::npos);
  EXPECT_NE(ReadText(dir / "LevelData0.json").find(R"({"apeared":0,"currentPaid":9,)"), std::string::npos);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"LevelData0.json", "PlayerData.json", "preferences.json"}));

  // A pause saves too, and the next period counts from it.
  RunFor(10);
  gc().coins = 79;
  // This comes about 10 seconds into the period. Had the count not restarted, the next 29.5
  // seconds would reach about 39.5, and the file would already hold 80 instead of 79.
  world().SendPause(true);
  gc().coins = 80;
  RunFor(29.5);
  gc().WaitForSaves();
  EXPECT_NE(ReadText(dir / "PlayerData.json").find("\"coins\":79"), std::string::npos);
  RunFor(0.6);
  gc().WaitForSaves();
  EXPECT_NE(ReadText(dir / "PlayerData.json").find("\"coins\":80"), std::string::npos);
}

// A pause can arrive after the level loaded but before its start ran the restore.
TEST_F(LevelManagerTest, PauseBeforeTheRestoreKeepsTheSavedPlaces) {
  LoadLevel([](GlobalControl& g) { *g.places = {SavedPlace{1, 10, 1, 7}}; });
  // No step has run, so P0 still holds the scene's values; writing those out would replace the
  // saved 10. The list must be written as it was loaded, and the later step must still restore
  // from it.
  world().SendPause(true);
  EXPECT_EQ(ReadText(dir / "LevelData0.json").rfind(R"({"places":[{"apeared":1,"currentPaid":10,)", 0), 0u);
  Step();
  EXPECT_EQ(place(0).currentPaid, 10);
}

TEST_F(LevelManagerTest, ReadyAfterTwoSecondsAndTutorialPointsHidden) {
  LoadLevel();
  Step();
  EXPECT_FALSE(lm().readyToStart);
  EXPECT_TRUE(Find("Tut/T0")->activeSelf());
  RunFor(0.21);
  EXPECT_FALSE(Find("Tut/T0")->activeSelf());
  EXPECT_FALSE(Find("Tut/T1")->activeSelf());
  // About 1.96 seconds since the first step, just under the two second mark; the next 0.1 crosses
  // it.
  RunFor(1.75);
  EXPECT_FALSE(lm().readyToStart);
  RunFor(0.1);
  EXPECT_TRUE(lm().readyToStart);
  // Pausing and resuming must not take readiness back.
  world().SendPause(true);
  world().SendPause(false);
  RunFor(1);
  EXPECT_TRUE(lm().readyToStart);
}

class RateKeyTest : public LevelManagerTest, public ::testing::WithParamInterface<int> {};

TEST_P(RateKeyTest, WrittenOneSecondAfterStartOnLevelTwoOnly) {
  const int savedLevel = GetParam();
  LoadLevel([&](GlobalControl& g) { g.savedLevel = savedLevel; });
  RunFor(0.95);
  EXPECT_FALSE(world().preferences().HasKey("level_1_rate"));
  RunFor(2);
  EXPECT_EQ(world().preferences().HasKey("level_1_rate"), savedLevel == 2);
  // A separate store opened on the same file sees only what reached the disk, not the world's
  // values in memory.
  EXPECT_EQ(Preferences(dir / "preferences.json").GetInt("level_1_rate"), savedLevel == 2 ? 1 : 0) << "saved at once";
}

// The neighbours 1 and 3 show that the level must equal 2, not merely reach it.
INSTANTIATE_TEST_SUITE_P(Levels, RateKeyTest, ::testing::Values(0, 1, 2, 3));

TEST_F(LevelManagerTest, WithoutTheControllerNothingIsSaved) {
  // This scene has no tutorial points either, so not even the preference file is expected.
  Load(R"({"objects": [{"name": "LevelManager", "behaviours": [{"type": "LevelManager"}]}]})");
  RunFor(2.5);
  world().SendPause(true);
  world().SendQuit();
  EXPECT_TRUE(lm().readyToStart);
  EXPECT_TRUE(dir.Entries().empty());
}

TEST_F(LevelManagerTest, OneManagerPerLevel) {
  LoadLevel();
  LevelManager* first = &lm();
  Object* extra = world().CreateObject("Extra");
  // A second manager in the same level must not take over the instance.
  extra->AddComponent<LevelManager>();
  EXPECT_EQ(LevelManager::instance.Get(), first);
  Load(R"({"objects": [{"name": "LevelManager", "behaviours": [{"type": "LevelManager"}]}]})", "Next");
  // Checked first, because the next comparison would also hold if both sides were null.
  EXPECT_NE(LevelManager::instance.Get(), nullptr);
  EXPECT_EQ(LevelManager::instance.Get(), Get<LevelManager>("LevelManager"));
}

TEST(LevelManagerRegistry, AddUniqueKeepsOneEntryPerMember) {
  World w;
  Object* o = w.CreateObject("Guest");
  Client* c = o->AddComponent<Client>();
  std::vector<Ref<Client>> list;
  EXPECT_TRUE(LevelManager::AddUnique(list, c));
  // The return value tells whether the list changed, so a repeat gives false and leaves the size
  // at 1.
  EXPECT_FALSE(LevelManager::AddUnique(list, c));
  EXPECT_EQ(list.size(), 1u);
  EXPECT_TRUE(LevelManager::Remove(list, c));
  EXPECT_TRUE(list.empty());
}

TEST(LevelManagerTimer, Format) {
  // Seconds are cut, not rounded, so 59.9 gives 00:59, yet 59.9996 is close enough to count as the
  // full minute. Whole hours drop out: 3725 is 62 minutes and 5 seconds, shown as 02:05. A
  // negative time keeps its sign in the seconds, and NaN reads as zero.
  const std::pair<double, const char*> cases[] = {
      {0, "00:00"}, {59.9, "00:59"}, {61, "01:01"}, {3725, "02:05"}, {59.9996, "01:00"}, {-5, "00:-05"},
      {std::nan(""), "00:00"}};
  for (auto& [seconds, text] : cases) EXPECT_EQ(LevelManager::FormatTimer(seconds), text) << seconds;
}

}  // namespace
}  // namespace orbit::test
