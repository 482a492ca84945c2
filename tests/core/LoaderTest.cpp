// The start-up sequence: its timings, the level it picks, reloads of the boot scene, and damaged saves.
#include <gtest/gtest.h>

#include <set>

#include "CoreTestSupport.h"
#include "core/GlobalControl.h"
#include "core/Loader.h"
#include "core/SoundManager.h"
#include "platform/Audio.h"
#include "platform/Log.h"

namespace orbit::test {
namespace {

// Boots a small start scene as Level_0 and follows the loader through its timed steps: the
// played-games count goes up after about one second and the level scene is requested at two and a
// half. Save files written before the boot decide which level and values come out. The controller
// and the audio service outlive scene changes, so tests that boot repeatedly check the first
// instances again. Running three seconds after a boot is enough to reach the level.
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
    // Only these two levels get a scene, each a stub with one object. A saved level 7 therefore
    // has nothing to load.
    for (const char* n : {"Level_1", "Level_4"})
      world().RegisterSceneSource(n, R"({"objects": [{"name": "Hotel"}]})");
  }
  void Boot() { Load(kBoot, "Level_0"); }
  GlobalControl& gc() { return *GlobalControl::instance; }
};

TEST_F(LoaderTest, FirstRunRequestsTheFirstLevelAfterTwoAndAHalfSeconds) {
  Boot();
  Step();
  // The scene starts with the two backgrounds the other way round, so both checks need the
  // loader's first frame to have swapped them.
  EXPECT_FALSE(Find("Boot/WebglBack")->activeSelf());
  EXPECT_TRUE(Find("Boot/MobileBack")->activeSelf());
  // With the first step this stays just short of one second, so the count is still the scene's 4;
  // the next 0.1 s passes the mark.
  RunFor(0.95);
  EXPECT_EQ(gc().playedGamesCount, 4);
  RunFor(0.1);
  EXPECT_EQ(gc().playedGamesCount, 5);
  ASSERT_TRUE(RunUntil([&] { return world().activeScene() != "Level_0"; }, 5));
  EXPECT_GE(world().time().time, 2.5);
  // Allows two frames of 1/60 s after the 2.5 s mark, since a scene change can only show on a
  // frame boundary.
  EXPECT_LT(world().time().time, 2.5 + 2.0 / 60);
  EXPECT_EQ(world().activeScene(), "Level_1");
  EXPECT_EQ(gc().playedGamesCount, 5);
  EXPECT_EQ(gc().coins, 15);
  RunFor(3);
  // Playing on in the level must not count the same start again.
  EXPECT_EQ(gc().playedGamesCount, 5);
}

TEST_F(LoaderTest, SavedLevelPicksTheLevelFileAndScene) {
  WriteText(dir / "PlayerData.json", R"({"savedLevel":4,"coins":30,"playedGamesCount":9})");
  WriteText(dir / "LevelData4.json", R"({"unlockedObjects":6})");
  // A decoy: 6 unlocked objects below prove that file 4 was read, where this one would give 1.
  WriteText(dir / "LevelData0.json", R"({"unlockedObjects":1})");
  Boot();
  RunFor(3);
  EXPECT_EQ(world().activeScene(), "Level_4");
  EXPECT_EQ(gc().unlockedObjects, 6);
  // The file's 9 replaces the scene's 4 before the loader adds one.
  EXPECT_EQ(gc().playedGamesCount, 10);
  EXPECT_EQ(gc().coins, 30);
}

// Level 7's progress stays in its own file: the first level plays from its own file and saves there.
TEST_F(LoaderTest, MissingLevelSceneFallsBackToTheFirstLevelWithoutTouchingThatLevelsFile) {
  // Three places and 3 unlocked objects here, against one place and 0 in the first level's file,
  // show which file the fallback loaded.
  const std::string level7 =
      R"({"places":[{"apeared":1,"currentPaid":5,"activated":1,"moneyAmount":0},)"
      R"({"apeared":1,"currentPaid":5,"activated":1,"moneyAmount":0},)"
      R"({"apeared":1,"currentPaid":5,"activated":1,"moneyAmount":0}],"unlockedObjects":3})";
  WriteText(dir / "PlayerData.json", R"({"savedLevel":7})");
  WriteText(dir / "LevelData7.json", level7);
  WriteText(dir / "LevelData0.json", R"({"places":[{"apeared":1}],"unlockedObjects":0})");
  Log::StartCapture();
  Boot();
  RunFor(3);
  auto lines = Log::StopCapture();
  EXPECT_EQ(world().activeScene(), "Level_1");
  // Exactly one message is expected, naming both the missing scene and the file that is left
  // alone.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Level_7"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("LevelData7.json"), std::string::npos) << lines[0];
  // The number itself goes back to 0, which is what steers the save below away from level 7's
  // file.
  EXPECT_EQ(gc().savedLevel, 0);
  EXPECT_EQ(gc().places->size(), 1u);
  EXPECT_EQ(gc().unlockedObjects, 0);
  gc().SaveProgress();
  EXPECT_EQ(ReadText(dir / "LevelData7.json"), level7);
}

TEST_F(LoaderTest, ReloadedBootSceneRereadsTheFilesAndCountsAgain) {
  Boot();
  RunFor(3);
  GlobalControl* first = &gc();
  first->coins = 500;  // not saved: the reload keeps it because no file exists
  Boot();
  RunFor(3);
  // The reloaded scene brings a controller of its own, yet the first one stays the instance.
  EXPECT_EQ(&gc(), first);
  // Without a player file the count continues in memory: 4 in the scene, 5 after the first boot, 6
  // now.
  EXPECT_EQ(gc().playedGamesCount, 6);
  EXPECT_EQ(gc().coins, 500);

  // Writes 500 coins and a count of 6, so the next boot reads both back and counts to 7.
  first->SavePlayerData();
  first->coins = 1;  // replaced by the saved value on the next boot
  Boot();
  RunFor(3);
  EXPECT_EQ(gc().coins, 500);
  EXPECT_EQ(gc().playedGamesCount, 7);
  EXPECT_EQ(world().activeScene(), "Level_1");
}

TEST_F(LoaderTest, AfterDeleteAllTheClearedValuesBootTheFirstLevel) {
  WriteText(dir / "PlayerData.json", R"({"savedLevel":4,"coins":900,"openedLevels":4})");
  WriteText(dir / "LevelData4.json", R"({"unlockedObjects":6})");
  Boot();
  RunFor(3);
  ASSERT_EQ(world().activeScene(), "Level_4");
  gc().DeleteAllData();
  Boot();
  RunFor(3);
  EXPECT_EQ(world().activeScene(), "Level_1");
  // A count of 1 shows that deleting cleared it to 0 before this boot added one; starting again
  // from the scene's 4 would give 5.
  EXPECT_EQ(std::tuple(gc().coins, gc().playedGamesCount, gc().unlockedObjects), std::tuple(15, 1, 0));
  // Booting after the deletion writes neither save file again.
  EXPECT_TRUE(dir.Entries() == std::vector<std::string>{"preferences.json"});
}

TEST_F(LoaderTest, DamagedPlayerFileStillReachesTheLevel) {
  // The player file is cut off in the middle, while the level file below is valid JSON with the
  // wrong type for its places. Both kinds of damage must leave the scene's values in use.
  WriteText(dir / "PlayerData.json", "{\"coins\":");
  WriteText(dir / "LevelData0.json", R"({"places":"none"})");
  Boot();
  RunFor(3);
  EXPECT_EQ(world().activeScene(), "Level_1");
  EXPECT_EQ(gc().coins, 15);
  EXPECT_EQ(gc().playedGamesCount, 5);
  // Damaged files are set aside under a new name and not simply lost.
  EXPECT_FALSE(dir.EntryStartingWith("PlayerData.json.corrupt-").empty());
  EXPECT_FALSE(dir.EntryStartingWith("LevelData0.json.corrupt-").empty());
}

// The boot scene with the audio service; `ambient` is the JSON list of music clip names.
std::string BootWithAudio(const std::string& ambient) {
  std::string boot = kBoot;
  // The last such pair of brackets closes the object list and the document, so text inserted
  // before it becomes one more object. That is why the inserted text begins with a comma.
  boot.insert(boot.rfind("]}"), R"(,
  {"name": "SoundManager", "behaviours": [{"type": "SoundManager", "fields": {
    "musicSource": "SoundManager/Music", "waterSource": "SoundManager/Water", "water": "waterLoop",
    "ambientSound": )" + ambient + R"(}}],
   "children": [
     {"name": "Music", "behaviours": [{"type": "AudioSource", "fields": {"playOnAwake": false, "loop": true}}]},
     {"name": "Water", "behaviours": [{"type": "AudioSource", "fields": {"playOnAwake": false, "loop": true}}]}]})");
  return boot;
}

class LoaderAudioTest : public LoaderTest {
protected:
  void SetUp() override {
    LoaderTest::SetUp();
    AudioSystem& audio = world().Service<AudioSystem>();
    // The clips are registered before the scene loads, because its sound fields refer to them by
    // name.
    for (const char* n : {"waterLoop", "track0", "track1", "track2"})
      audio.AddClip(AudioClip{n, 8000, std::vector<float>(80000, 0.1f)});
  }
  AudioSource& music() { return *SoundManager::instance->musicSource; }
  AudioSource& water() { return *SoundManager::instance->waterSource; }
};

// Later boots find the first audio service alive and restart its sources.
TEST_F(LoaderAudioTest, PlaysWaterAndARandomTrackAndRestartsThemOnEveryBoot) {
  Load(BootWithAudio(R"(["track0", "track1", "track2"])"), "Level_0");
  std::set<std::string> picked;
  for (int boots = 1; boots <= 12; ++boots) {
    // Later boots use the scene without a SoundManager, so the sources checked below can only
    // belong to the first one.
    if (boots > 1) Load(kBoot, "Level_0");
    Step();
    ASSERT_TRUE(music().isPlaying());
    ASSERT_TRUE(water().isPlaying());
    EXPECT_EQ(water().playingClip()->name, "waterLoop");
    // Equal to the number of boots means one start per boot, neither skipped nor doubled.
    EXPECT_EQ(music().playCount(), uint64_t(boots));
    EXPECT_EQ(water().playCount(), uint64_t(boots));
    picked.insert(music().playingClip()->name);
    RunFor(3);
    ASSERT_EQ(world().activeScene(), "Level_1");
  }
  // Twelve boots have to bring up all three tracks, so a choice that could not reach the first or
  // last entry would fail here.
  EXPECT_EQ(picked, (std::set<std::string>{"track0", "track1", "track2"}));
}

TEST_F(LoaderAudioTest, OneTrackIsAlwaysPicked) {
  Load(BootWithAudio(R"(["track1"])"), "Level_0");
  for (int boots = 0; boots < 5; ++boots) {
    if (boots > 0) Load(kBoot, "Level_0");
    Step();
    EXPECT_EQ(music().playingClip()->name, "track1");
    RunFor(3);
  }
}

TEST_F(LoaderAudioTest, NoTrackStillBoots) {
  // With an empty list there is no track to choose; the water loop and the change of level must go
  // on regardless.
  Load(BootWithAudio("[]"), "Level_0");
  Step();
  EXPECT_TRUE(water().isPlaying());
  RunFor(3);
  EXPECT_EQ(world().activeScene(), "Level_1");
}

TEST(LoaderNames, LevelSceneName) {
  // 0 is the number of a fresh save and shares the first scene with 1; from there on the number is
  // used as it is.
  EXPECT_EQ(Loader::LevelSceneName(0), "Level_1");
  EXPECT_EQ(Loader::LevelSceneName(1), "Level_1");
  EXPECT_EQ(Loader::LevelSceneName(12), "Level_12");
}

}  // namespace
}  // namespace orbit::test
