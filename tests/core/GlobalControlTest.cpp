// The progress holder: file layout, loads, saves, delete-all, the singleton rule and damaged files.
#include <gtest/gtest.h>

#include <filesystem>

#include "CoreTestSupport.h"
#include "core/GlobalControl.h"
#include "platform/Files.h"
#include "platform/Log.h"

namespace orbit::test {
namespace {

// Drives GlobalControl through its saves, loads and resets on a scratch data directory, then
// compares the files on disk and the values in memory. Each test starts in a fresh world with the
// scene below loaded, so coins 40, openedLevels 1 and appVersion "scene" are what a load must
// replace or leave alone. Player data is loaded before level data, because savedLevel picks the
// level file to read. Log lines are gathered between StartCapture and StopCapture, and two
// parameterized suites run one body each over tables of damaged and out-of-range files.
const char* kControllerScene = R"({"objects": [
  {"name": "GlobalControl", "behaviours": [{"type": "GlobalControl", "fields": {
    "coins": 40, "openedLevels": 1, "tutorialPointActive": 1, "appVersion": "scene"}}]}]})";

class GlobalControlTest : public CoreTest {
protected:
  // The base SetUp has to come first: it builds the world on the scratch folder, and the scene is
  // then loaded into that world.
  void SetUp() override {
    CoreTest::SetUp();
    Load(kControllerScene);
  }
  // Looks the instance up on every call, so after ResetWorld and a new Load it gives the new
  // component. A reference taken before a reset must not be used after it.
  GlobalControl& gc() { return *GlobalControl::instance; }
  // Distinct values in every field of the copy table.
  void FillKnownState() {
    GlobalControl& g = gc();
    // Level 0 sends level saves to LevelData0.json, the name most tests read back. A test that
    // needs another file sets savedLevel afterwards.
    g.savedLevel = 0;
    g.removeAds = 1;
    g.coins = 1234;
    g.playedGamesCount = 7;
    g.fucker = 0;
    g.tutorialPointNumber = 3;
    g.tutorialPointActive = 1;
    g.openedLevels = 2;
    g.unlockedLevel = 1;
    g.appVersion = "0.1.0";
    g.playerSpeedLevel = 1;
    g.playerCapacityLevel = 2;
    g.playerProfitsLevel = 3;
    g.npcSpeedLevel = 4;
    g.npcCapacityLevel = 5;
    g.helpersAmount = 6;
    g.watchedAds = 8;
    // The member is spelled watchedISads but its key in the level file is watchedISAds, so the two
    // spellings are not interchangeable.
    g.watchedISads = 9;
    g.unlockedObjects = 2;
    *g.places = {SavedPlace{1, 50, 1, 12}, SavedPlace{1, 20, 0, 0}};
  }
};

TEST_F(GlobalControlTest, FilesHaveTheExactLayout) {
  FillKnownState();
  gc().SavePlayerData();
  gc().SaveLevelData();
  // The whole text is compared, so key order, key spelling and the lack of whitespace are all part
  // of the format.
  EXPECT_EQ(ReadText(dir / "PlayerData.json"),
            R"({"savedLevel":0,"removeAds":1,"coins":1234,"playedGamesCount":7,"fucker":0,"tutorialPointNumber":3,)"
            R"("tutorialPointActive":1,"openedLevels":2,"unlockedLevel":1,"appVersion":"0.1.0"})");
  EXPECT_EQ(ReadText(dir / "LevelData0.json"),
            R"({"places":[{"apeared":1,"currentPaid":50,"activated":1,"moneyAmount":12},)"
            R"({"apeared":1,"currentPaid":20,"activated":0,"moneyAmount":0}],"unlockedObjects":2,"watchedAds":8,)"
            R"("watchedISAds":9,"playerSpeedLevel":1,"playerCapacityLevel":2,"playerProfitsLevel":3,)"
            R"("npcSpeedLevel":4,"npcCapacityLevel":5,"helpersAmount":6,"lastSaveTime":0,"staffedCoinsPerHour":0})");
  // An empty list must still be written as [] and stay the first key. The 31 characters compared
  // run from the opening brace to the colon after "unlockedObjects".
  gc().places->clear();
  gc().SaveLevelData();
  EXPECT_EQ(ReadText(dir / "LevelData0.json").substr(0, 31), R"({"places":[],"unlockedObjects":)");
}

TEST_F(GlobalControlTest, FirstRunKeepsTheSceneValues) {
  gc().LoadPlayerData();
  gc().LoadLevelData();
  EXPECT_EQ(gc().coins, 40);
  EXPECT_EQ(gc().appVersion, "scene");
  EXPECT_EQ(gc().savedLevel, 0);
  // Loading with no files present must not create any either; only a save writes to the directory.
  EXPECT_TRUE(dir.Entries().empty());
  EXPECT_EQ(gc().LevelFilePath(gc().savedLevel), dir / "LevelData0.json");
}

TEST_F(GlobalControlTest, SaveThenLoadRestoresTheCopyTable) {
  FillKnownState();
  // With savedLevel 5 the level data goes to the file for level 5, so the second half of this test
  // works only if LoadPlayerData restores the 5 before LoadLevelData runs.
  gc().savedLevel = 5;
  gc().SavePlayerData();
  gc().SaveLevelData();
  // The new world uses the same scratch folder, and the reloaded scene puts coins back to 40. The
  // 1234 expected below can therefore only come from disk.
  ResetWorld();
  Load(kControllerScene);
  gc().LoadPlayerData();
  gc().LoadLevelData();
  GlobalControl& g = gc();
  EXPECT_EQ(std::tuple(g.savedLevel, g.removeAds, g.coins, g.playedGamesCount, g.fucker, g.tutorialPointNumber,
                       g.tutorialPointActive, g.openedLevels, g.unlockedLevel, g.appVersion),
            std::tuple(5, 1, 1234, 7, 0, 3, 1, 2, 1, std::string("0.1.0")));
  EXPECT_EQ(std::tuple(g.playerSpeedLevel, g.playerCapacityLevel, g.playerProfitsLevel, g.npcSpeedLevel,
                       g.npcCapacityLevel, g.helpersAmount, g.watchedAds, g.watchedISads, g.unlockedObjects),
            std::tuple(1, 2, 3, 4, 5, 6, 8, 9, 2));
  ASSERT_EQ(g.places->size(), 2u);
  EXPECT_EQ((*g.places)[0].moneyAmount, 12);
  EXPECT_EQ((*g.places)[1].currentPaid, 20);
}

TEST_F(GlobalControlTest, SavedLevelChoosesTheLevelFile) {
  WriteText(dir / "PlayerData.json", R"({"savedLevel":3,"coins":9})");
  WriteText(dir / "LevelData0.json", R"({"unlockedObjects":1,"watchedISAds":1})");
  WriteText(dir / "LevelData3.json", R"({"unlockedObjects":4,"watchedISAds":6})");
  gc().LoadPlayerData();
  gc().LoadLevelData();
  EXPECT_EQ(gc().savedLevel, 3);
  EXPECT_EQ(gc().unlockedObjects, 4);
  EXPECT_EQ(gc().watchedISads, 6);
  // The save follows savedLevel 3 as well, so the file of level 0 must keep its text to the byte.
  gc().SaveLevelData();
  EXPECT_EQ(ReadText(dir / "LevelData0.json"), R"({"unlockedObjects":1,"watchedISAds":1})");
}

TEST_F(GlobalControlTest, AbsentKeysTakeTheRecordsInitialValues) {
  WriteText(dir / "PlayerData.json", R"({"coins":5,"someday":"a key we do not know"})");
  gc().LoadPlayerData();
  EXPECT_EQ(gc().coins, 5);
  // The scene sets openedLevels to 1, yet 0 is expected: once a player file exists, a missing key
  // takes the record's initial value and not the scene's. Only a missing file keeps the scene
  // values.
  EXPECT_EQ(gc().openedLevels, 0);
  EXPECT_EQ(gc().appVersion, "");
}

TEST_F(GlobalControlTest, RecordAndControllerShareOnePlacesList) {
  gc().SaveLevelData();
  // Pushed through the controller after the save, with no second save, and still seen through the
  // record: both hold the same list, not copies.
  gc().places->push_back(SavedPlace{1, 2, 3, 4});
  EXPECT_EQ(gc().level->places->size(), 1u);

  WriteText(dir / "LevelData0.json", R"({"places":[{"apeared":1}]})");
  gc().LoadLevelData();
  // A load must leave both sides on one list again. If only one of them were given the loaded
  // list, later changes to places would not reach the record.
  EXPECT_EQ(gc().places, gc().level->places);
  gc().places->clear();
  EXPECT_TRUE(gc().level->places->empty());
}

TEST_F(GlobalControlTest, DeleteAllClearsFilesPreferencesAndState) {
  FillKnownState();
  // Files for four levels are written, but the deletion covers 0 to 2, so LevelData3.json is
  // expected to remain.
  for (int n : {0, 1, 2, 3}) WriteText(dir / ("LevelData" + std::to_string(n) + ".json"), "{}");
  gc().SavePlayerData();
  gc().SaveLevelData();
  world().preferences().SetInt("sound", 0);
  world().preferences().SetInt("tutNum_3", 1);
  world().preferences().Save();
  // Held across the deletion to show that the list is emptied in place and not swapped for a new
  // one, which would leave other holders with stale entries.
  auto sharedPlaces = gc().places;

  gc().DeleteAllData();

  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"LevelData3.json", "preferences.json"}));
  EXPECT_TRUE(world().preferences().values().empty());
  EXPECT_EQ(ReadText(dir / "preferences.json"), "{}");
  GlobalControl& g = gc();
  // Coins go back to 15, neither to zero nor to the scene's 40, and openedLevels and
  // tutorialPointActive go back to 1.
  EXPECT_EQ(std::tuple(g.coins, g.openedLevels, g.tutorialPointActive, g.savedLevel, g.appVersion),
            std::tuple(15, 1, 1, 0, std::string()));
  for (int v : {g.playerSpeedLevel, g.playerCapacityLevel, g.playerProfitsLevel, g.npcSpeedLevel,
                g.npcCapacityLevel, g.helpersAmount, g.playedGamesCount, g.watchedAds, g.fucker, g.unlockedObjects,
                g.tutorialPointNumber, g.unlockedLevel})
    EXPECT_EQ(v, 0);
  EXPECT_TRUE(sharedPlaces->empty());
  EXPECT_EQ(g.places, sharedPlaces);
  // removeAds and watchedISads are outside the reset and keep the values from FillKnownState.
  EXPECT_EQ(g.removeAds, 1);
  EXPECT_EQ(g.watchedISads, 9);
}

TEST_F(GlobalControlTest, ResetLevelDataKeepsCoinsAndPlayerValues) {
  FillKnownState();
  gc().SaveLevelData();
  // Changes memory only: the file saved just before still holds unlockedObjects 2, as the last
  // check shows. Unlike DeleteAllData, this reset also zeroes watchedISads.
  gc().ResetLevelData();
  GlobalControl& g = gc();
  for (int v : {g.playerSpeedLevel, g.playerCapacityLevel, g.playerProfitsLevel, g.npcSpeedLevel,
                g.npcCapacityLevel, g.helpersAmount, g.watchedAds, g.watchedISads, g.unlockedObjects})
    EXPECT_EQ(v, 0);
  EXPECT_TRUE(g.places->empty());
  EXPECT_EQ(std::tuple(g.coins, g.removeAds, g.openedLevels), std::tuple(1234, 1, 2));
  EXPECT_NE(ReadText(dir / "LevelData0.json").find(R"("unlockedObjects":2)"), std::string::npos);
}

TEST_F(GlobalControlTest, SecondCopyDestroysItselfAndTheFirstSurvives) {
  GlobalControl* first = GlobalControl::instance.Get();
  first->coins = 77;
  // This scene has no GlobalControl, so the first one must outlive a scene change before a second
  // copy enters the picture.
  Load(R"({"objects": [{"name": "Other"}]})", "Other");
  Step();
  ASSERT_EQ(GlobalControl::instance.Get(), first);
  // The scene brings a second copy with coins 40. After a step the instance must still be the
  // first object with its 77, and the count must be one.
  Load(kControllerScene, "Again");
  Step();
  EXPECT_EQ(GlobalControl::instance.Get(), first);
  EXPECT_EQ(first->coins, 77);
  int controllers = 0;
  world().ForEach<GlobalControl>([&](GlobalControl&) { ++controllers; });
  EXPECT_EQ(controllers, 1);
}

struct DamagedFile {
  const char* name;
  const char* file;
  const char* text;
};

// GoogleTest finds this overload by argument type and prints the case name in place of the
// struct's raw bytes.
void PrintTo(const DamagedFile& c, std::ostream* os) { *os << c.name; }

class DamagedFileTest : public GlobalControlTest, public ::testing::WithParamInterface<DamagedFile> {};

TEST_P(DamagedFileTest, IsMovedAsideAndTheValuesInMemoryStay) {
  const DamagedFile& c = GetParam();
  FillKnownState();
  WriteText(dir / c.file, c.text);
  Log::StartCapture();
  // Both loads run in every case although one file is damaged. The other is absent, which logs
  // nothing, hence the single line expected below.
  gc().LoadPlayerData();
  gc().LoadLevelData();
  auto lines = Log::StopCapture();

  EXPECT_EQ(gc().coins, 1234);
  EXPECT_EQ(gc().unlockedObjects, 2);
  // A load must be all or nothing: in the BadPlace case the first entry is valid, yet the two
  // places in memory must not be replaced by it.
  EXPECT_EQ(gc().places->size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(dir / c.file));
  std::string aside = dir.EntryStartingWith(std::string(c.file) + ".corrupt-");
  ASSERT_FALSE(aside.empty());
  EXPECT_EQ(ReadText(dir / aside), c.text);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(aside), std::string::npos) << lines[0];

  // The next save writes a fresh file and leaves the moved copy alone.
  gc().SavePlayerData();
  // Both saves are needed because the damaged file may be either of the two.
  gc().SaveLevelData();
  EXPECT_EQ(ReadText(dir / aside), c.text);
  EXPECT_TRUE(std::filesystem::exists(dir / c.file));
}

// The first text is split in two literals because E is a hex digit and would otherwise be read as
// part of the \x7f escape. IntOutOfRange uses 4294967296, which is 2 to the 32nd and would turn
// into 0 if cut to 32 bits. FloatForInt must be refused, not rounded to 12 or 13.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFileTest,
    ::testing::Values(DamagedFile{"Garbage", "PlayerData.json", "\x7f" "ELF not json at all"},
                      DamagedFile{"Empty", "PlayerData.json", ""},
                      DamagedFile{"Truncated", "LevelData0.json", R"({"places":[{"apeared":1,"curr)"},
                      DamagedFile{"NotAnObject", "PlayerData.json", "[1,2,3]"},
                      DamagedFile{"StringForInt", "PlayerData.json", R"({"coins":"lots"})"},
                      DamagedFile{"FloatForInt", "PlayerData.json", R"({"coins":12.5})"},
                      DamagedFile{"IntOutOfRange", "PlayerData.json", R"({"coins":4294967296})"},
                      DamagedFile{"NumberForVersion", "PlayerData.json", R"({"appVersion":1})"},
                      DamagedFile{"PlacesNotAList", "LevelData0.json", R"({"places":{"apeared":1}})"},
                      DamagedFile{"BadPlace", "LevelData0.json", R"({"places":[{"apeared":1},null]})"}),
    [](const auto& info) { return std::string(info.param.name); });

struct OutOfRangeValue {
  const char* name;
  const char* file;
  const char* text;
  // A pointer to member lets one test body check whichever int field the row names.
  int GlobalControl::*field;
  int expected;
};

void PrintTo(const OutOfRangeValue& c, std::ostream* os) { *os << c.name; }

class OutOfRangeValueTest : public GlobalControlTest, public ::testing::WithParamInterface<OutOfRangeValue> {};

// Hand-edited values the game cannot use are clamped on load with one line that names the file and the field;
// the file is not moved aside.
TEST_P(OutOfRangeValueTest, IsClampedWithOneLogLine) {
  const OutOfRangeValue& c = GetParam();
  WriteText(dir / c.file, c.text);
  Log::StartCapture();
  gc().LoadPlayerData();
  gc().LoadLevelData();
  auto lines = Log::StopCapture();
  EXPECT_EQ(gc().*c.field, c.expected);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(dir / c.file), std::string::npos) << lines[0];
  EXPECT_TRUE(dir.EntryStartingWith(std::string(c.file) + ".corrupt-").empty());
}


// Each number here fits in an int, so it is clamped where 4294967296 gets the whole file moved
// aside. Negative values become 0; 2147483647 becomes 10000 for openedLevels and 1000000 for
// playerCapacityLevel and unlockedObjects.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutOfRangeValueTest,
    ::testing::Values(
        OutOfRangeValue{"NegativeCoins", "PlayerData.json", R"({"coins":-5})",
                        &GlobalControl::coins, 0},
        OutOfRangeValue{"HugeOpenedLevels", "PlayerData.json", R"({"openedLevels":2147483647})",
                        &GlobalControl::openedLevels, 10000},
        OutOfRangeValue{"NegativeSavedLevel", "PlayerData.json", R"({"savedLevel":-3})",
                        &GlobalControl::savedLevel, 0},
        OutOfRangeValue{"HugeCapacity", "LevelData0.json", R"({"playerCapacityLevel":2147483647})",
                        &GlobalControl::playerCapacityLevel, 1000000},
        OutOfRangeValue{"HugeUnlockedObjects", "LevelData0.json", R"({"unlockedObjects":2147483647})",
                        &GlobalControl::unlockedObjects, 1000000},
        OutOfRangeValue{"NegativeHelpers", "LevelData0.json", R"({"helpersAmount":-2147483648})",
                        &GlobalControl::helpersAmount, 0}),
    [](const auto& info) { return std::string(info.param.name); });


TEST_F(GlobalControlTest, NegativePlaceAmountsAreClamped) {
  WriteText(dir / "LevelData0.json",
            R"({"places":[{"apeared":1,"currentPaid":-2147483648,"activated":0,"moneyAmount":-1},{"currentPaid":7}]})");
  Log::StartCapture();
  gc().LoadLevelData();
  auto lines = Log::StopCapture();
  // Both amounts of the first place are out of range, yet one log line covers them. The second
  // place lacks most keys and is still accepted with its 7.
  ASSERT_EQ(gc().places->size(), 2u);
  EXPECT_EQ((*gc().places)[0].currentPaid, 0);
  EXPECT_EQ((*gc().places)[0].moneyAmount, 0);
  EXPECT_EQ((*gc().places)[1].currentPaid, 7);
  EXPECT_EQ(lines.size(), 1u);
}

TEST_F(GlobalControlTest, InterruptedSaveLeavesTheOldFile) {
  FillKnownState();
  gc().SavePlayerData();
  const std::string saved = ReadText(dir / "PlayerData.json");

  // A crash after the temporary file was half written: the old file is what loads, and the leftover goes.
  WriteText(dir / "PlayerData.json.tmp-a1B2c3", R"({"savedLevel":0,"coi)");
  // Memory is changed so that the 1234 after the load is known to come from the old file.
  gc().coins = 1;
  gc().LoadPlayerData();
  EXPECT_EQ(gc().coins, 1234);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"PlayerData.json"});

  // A save whose temporary file cannot be created keeps the old file and names the path that failed.
  Files::SetFaultHook([](std::string_view step, const std::string&) { return step == "create"; });
  // A value that differs from the saved one, so an unchanged file proves that nothing was written.
  gc().coins = 99;
  Log::StartCapture();
  gc().SavePlayerData();
  auto lines = Log::StopCapture();
  // The hook must be cleared before the last save of this test, which would otherwise fail at the
  // create step too.
  Files::SetFaultHook(nullptr);
  EXPECT_EQ(ReadText(dir / "PlayerData.json"), saved);
  // A player save logs its path even when all goes well, so the failure message is the second
  // line.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[1].find("not written"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find(dir / "PlayerData.json.tmp-"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("the previous file is kept"), std::string::npos) << lines[1];
  // The failure is also kept in the world's file layer, apart from the log, and names the same
  // temporary path.
  ASSERT_EQ(world().files().failures().size(), 1u);
  EXPECT_NE(world().files().failures()[0].find(dir / "PlayerData.json.tmp-"), std::string::npos);

  // Once writes work again the save goes through.
  gc().SavePlayerData();
  EXPECT_NE(ReadText(dir / "PlayerData.json").find(R"("coins":99)"), std::string::npos);
}

// A directory where the player file belongs: nothing to keep, so the message does not claim a previous file.
TEST_F(GlobalControlTest, UnwritableSaveIsReportedWithoutAPreviousFile) {
  // A directory under the file's own name makes the write fail without the fault hook.
  std::filesystem::create_directory(dir / "PlayerData.json");
  Log::StartCapture();
  gc().SaveProgress();
  auto lines = Log::StopCapture();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[1].find(dir / "PlayerData.json"), std::string::npos) << lines[1];
  EXPECT_EQ(lines[1].find("previous"), std::string::npos) << lines[1];
  EXPECT_EQ(world().files().failures().size(), 1u);
  // Neither file of the pair is written alone.
  EXPECT_FALSE(std::filesystem::exists(dir / "LevelData0.json"));
}

TEST_F(GlobalControlTest, SaveLogsThePlayerFilePath) {
  Log::StartCapture();
  gc().SavePlayerData();
  gc().SaveLevelData();
  auto lines = Log::StopCapture();
  // Only the player save logs its path; the level save that follows it adds no line.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(dir / "PlayerData.json"), std::string::npos);
}

TEST_F(GlobalControlTest, WithoutADataDirectoryNothingIsWritten) {
  // Default options replace the scratch folder set in SetUp, so the scene has to be loaded again
  // into the new world.
  Reset(WorldOptions{});
  Load(kControllerScene);
  gc().SavePlayerData();
  gc().SaveLevelData();
  gc().LoadPlayerData();
  EXPECT_EQ(gc().coins, 40);
  // An empty directory joined to the file name would give a path in the filesystem root, so that
  // is where a stray write would show.
  EXPECT_FALSE(std::filesystem::exists("/PlayerData.json"));
}

}  // namespace
}  // namespace orbit::test
