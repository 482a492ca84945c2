// The start-up sequence: its timings, the level it picks, reloads of the boot scene, and damaged saves.
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "core/GlobalControl.h"
#include "core/Loader.h"
#include "platform/Log.h"

namespace orbit::test {
namespace {

const char* kBoot = R"({"objects": [
  {"name": "GlobalControl", "behaviours": [{"type": "GlobalControl", "fields": {
    "coins": 15, "playedGamesCount": 4, "openedLevels": 1, "tutorialPointActive": 1}}]},
  {"name": "Boot", "children": [{"name": "WebglBack"}, {"name": "MobileBack", "active": false}]},
  {"name": "Loader", "behaviours": [{"type": "Loader", "fields": {
    "webglBack": "Boot/WebglBack", "mobileBack": "Boot/MobileBack"}}]}]})";

class LoaderTest : public CoreTest {
protected:
  void SetUp() override {
    CoreTest::SetUp();
    RegisterLevels();
  }
  void RegisterLevels() {
    for (const char* n : {"Level_1", "Level_4"})
      world().RegisterSceneSource(n, R"({"objects": [{"name": "Hotel"}]})");
  }
  void Boot() { Load(kBoot, "Level_0"); }
  GlobalControl& gc() { return *GlobalControl::instance; }
};

TEST_F(LoaderTest, FirstRunRequestsTheFirstLevelAfterTwoAndAHalfSeconds) {
  Boot();
  Step();
  EXPECT_FALSE(Find("Boot/WebglBack")->activeSelf());
  EXPECT_TRUE(Find("Boot/MobileBack")->activeSelf());
  RunFor(0.95);
  EXPECT_EQ(gc().playedGamesCount, 4);
  RunFor(0.1);
  EXPECT_EQ(gc().playedGamesCount, 5);
  ASSERT_TRUE(RunUntil([&] { return world().activeScene() != "Level_0"; }, 5));
  EXPECT_GE(world().time().time, 2.5);
  EXPECT_LT(world().time().time, 2.5 + 2.0 / 60);
  EXPECT_EQ(world().activeScene(), "Level_1");
  EXPECT_EQ(gc().playedGamesCount, 5);
  EXPECT_EQ(gc().coins, 15);
  RunFor(3);
  EXPECT_EQ(gc().playedGamesCount, 5);
}

TEST_F(LoaderTest, SavedLevelPicksTheLevelFileAndScene) {
  WriteText(dir / "PlayerData.json", R"({"savedLevel":4,"coins":30,"playedGamesCount":9})");
  WriteText(dir / "LevelData4.json", R"({"unlockedObjects":6})");
  WriteText(dir / "LevelData0.json", R"({"unlockedObjects":1})");
  Boot();
  RunFor(3);
  EXPECT_EQ(world().activeScene(), "Level_4");
  EXPECT_EQ(gc().unlockedObjects, 6);
  EXPECT_EQ(gc().playedGamesCount, 10);
  EXPECT_EQ(gc().coins, 30);
}

TEST_F(LoaderTest, MissingLevelSceneFallsBackToTheFirstLevel) {
  WriteText(dir / "PlayerData.json", R"({"savedLevel":7})");
  Log::StartCapture();
  Boot();
  RunFor(3);
  auto lines = Log::StopCapture();
  EXPECT_EQ(world().activeScene(), "Level_1");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Level_7"), std::string::npos) << lines[0];
}

TEST_F(LoaderTest, ReloadedBootSceneRereadsTheFilesAndCountsAgain) {
  Boot();
  RunFor(3);
  GlobalControl* first = &gc();
  first->coins = 500;  // not saved: the reload keeps it because no file exists
  Boot();
  RunFor(3);
  EXPECT_EQ(&gc(), first);
  EXPECT_EQ(gc().playedGamesCount, 6);
  EXPECT_EQ(gc().coins, 500);

  first->SavePlayerData();
  first->coins = 1;  // replaced by the saved value on the next boot
  Boot();
  RunFor(3);
  EXPECT_EQ(gc().coins, 500);
  EXPECT_EQ(gc().playedGamesCount, 7);
  EXPECT_EQ(world().activeScene(), "Level_1");
}

TEST_F(LoaderTest, DamagedPlayerFileStillReachesTheLevel) {
  WriteText(dir / "PlayerData.json", "{\"coins\":");
  WriteText(dir / "LevelData0.json", R"({"places":"none"})");
  Boot();
  RunFor(3);
  EXPECT_EQ(world().activeScene(), "Level_1");
  EXPECT_EQ(gc().coins, 15);
  EXPECT_EQ(gc().playedGamesCount, 5);
  EXPECT_FALSE(dir.EntryStartingWith("PlayerData.json.corrupt-").empty());
  EXPECT_FALSE(dir.EntryStartingWith("LevelData0.json.corrupt-").empty());
}

TEST(LoaderNames, LevelSceneName) {
  EXPECT_EQ(Loader::LevelSceneName(0), "Level_1");
  EXPECT_EQ(Loader::LevelSceneName(1), "Level_1");
  EXPECT_EQ(Loader::LevelSceneName(12), "Level_12");
}

}  // namespace
}  // namespace orbit::test
