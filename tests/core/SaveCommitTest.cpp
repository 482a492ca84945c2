// The two save files commit as one: a save stopped at any file step boots into the old pair or the new pair.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "CoreTestSupport.h"
#include "core/GlobalControl.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/World.h"

namespace orbit::test {
namespace {

const char* kControllerScene = R"({"objects": [
  {"name": "GlobalControl", "behaviours": [{"type": "GlobalControl", "fields": {"coins": 3, "savedLevel": 1, "openedLevels": 1}}]}]})";

// What the two files hold, read back through a fresh boot.
struct Progress {
  int coins;
  int unlockedObjects;
  int paid;
  int activated;
  bool operator==(const Progress&) const = default;
};

void PrintTo(const Progress& p, std::ostream* os) {
  *os << "coins " << p.coins << ", unlocked " << p.unlockedObjects << ", paid " << p.paid << ", activated "
      << p.activated;
}

class SaveCommitTest : public CoreTest {
protected:
  void TearDown() override { Files::SetFaultHook(nullptr); }
  GlobalControl& Boot() {
    ResetWorld();
    Load(kControllerScene);
    GlobalControl& g = *GlobalControl::instance;
    g.LoadPlayerData();
    g.LoadLevelData();
    return g;
  }
  void Set(GlobalControl& g, const Progress& p) {
    g.coins = p.coins;
    g.unlockedObjects = p.unlockedObjects;
    *g.places = {SavedPlace{1, p.paid, p.activated, 0}};
  }
  Progress Read(GlobalControl& g) {
    return {g.coins, g.unlockedObjects, g.places->empty() ? -1 : (*g.places)[0].currentPaid,
            g.places->empty() ? -1 : (*g.places)[0].activated};
  }
  void StartFromOldPair() {
    for (const std::string& n : dir.Entries()) std::filesystem::remove_all(dir / n);
    GlobalControl& g = Boot();
    Set(g, before);
    g.SaveProgress();
  }
  // A save stopped by a kill just after its commit point: the record is in place, no file has been replaced yet.
  void LeaveCommitPending() {
    StartFromOldPair();
    std::vector<std::pair<std::string, std::string>> calls;
    Files::SetFaultHook([&](std::string_view step, const std::string& path) {
      calls.emplace_back(step, path);
      return false;
    });
    Set(*GlobalControl::instance, after);
    GlobalControl::instance->SaveProgress();
    size_t committed = 0;
    while (committed < calls.size() &&
           !(calls[committed].first == "rename" && calls[committed].second == dir / Files::kCommitRecord))
      ++committed;
    ASSERT_LT(committed, calls.size()) << "no commit record was put in place";
    StartFromOldPair();
    size_t step = 0;
    Files::SetFaultHook([&](std::string_view, const std::string&) { return step++ > committed; });
    Set(*GlobalControl::instance, after);
    GlobalControl::instance->SaveProgress();
    Files::SetFaultHook(nullptr);
    ASSERT_TRUE(std::filesystem::exists(dir / Files::kCommitRecord));
  }
  // Coins already spent on the desk: losing the save of either file alone would lose or duplicate them.
  const Progress before{40, 0, 0, 0};
  const Progress after{0, 1, 40, 1};
};

TEST_F(SaveCommitTest, EveryStopPointBootsIntoTheOldOrTheNewPair) {
  StartFromOldPair();
  int steps = 0;
  Files::SetFaultHook([&](std::string_view, const std::string&) { return ++steps < 0; });
  {
    GlobalControl& g = *GlobalControl::instance;
    Set(g, after);
    g.SaveProgress();
  }
  Files::SetFaultHook(nullptr);
  ASSERT_GT(steps, 10);  // two staged files, the record, their renames and syncs

  int sawOld = 0, sawNew = 0;
  for (int stopAt = 0; stopAt <= steps; ++stopAt) {
    SCOPED_TRACE("stopped at step " + std::to_string(stopAt));
    StartFromOldPair();
    int step = 0;
    // From the stop on, every file operation fails, as if the process had been killed there.
    Files::SetFaultHook([&](std::string_view, const std::string&) { return step++ >= stopAt; });
    GlobalControl& g = *GlobalControl::instance;
    Set(g, after);
    g.SaveProgress();
    Files::SetFaultHook(nullptr);

    Progress booted = Read(Boot());
    EXPECT_TRUE(booted == before || booted == after) << ::testing::PrintToString(booted);
    sawOld += booted == before;
    sawNew += booted == after;
    // Whatever the stop left behind is finished or cleared by the boot.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"LevelData1.json", "PlayerData.json"}));
  }
  EXPECT_GT(sawOld, 0);
  EXPECT_GT(sawNew, 0);
}

// A background save still on its way to the disk when the next step touches the files: that step waits for it,
// so the older save never lands over a newer one, never brings back what delete-all removed, and is no
// interrupted commit to a boot.
TEST_F(SaveCommitTest, ABackgroundSaveInFlightIsFinishedBeforeTheNextStep) {
  const Progress later{5, 2, 40, 1};
  struct Case {
    const char* name;
    std::function<void(GlobalControl&)> next;
    std::vector<std::string> entries;
    Progress booted;
  };
  const Case cases[] = {
      {"a save on quit", [&](GlobalControl& g) {
         Set(g, later);
         g.SaveProgress();
       },
       {"LevelData1.json", "PlayerData.json"}, later},
      {"delete-all", [](GlobalControl& g) {
         g.openedLevels = 1;
         g.DeleteAllData();
       }, {"preferences.json"}, Progress{3, 0, -1, -1}},
      {"a boot", [&](GlobalControl& g) {
         g.LoadPlayerData();
         g.LoadLevelData();
         EXPECT_EQ(Read(g), after) << "it reads what the last save wrote";
       },
       {"LevelData1.json", "PlayerData.json"}, after},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartFromOldPair();
    GlobalControl& g = *GlobalControl::instance;
    Set(g, after);
    // The worker crawls, so its commit is still running when the next step comes.
    const std::thread::id main = std::this_thread::get_id();
    Files::SetFaultHook([main](std::string_view, const std::string&) {
      if (std::this_thread::get_id() != main) std::this_thread::sleep_for(std::chrono::milliseconds(15));
      return false;
    });
    g.SaveProgressInBackground();
    c.next(g);
    g.WaitForSaves();
    Files::SetFaultHook(nullptr);
    EXPECT_EQ(dir.Entries(), c.entries);
    EXPECT_EQ(Read(Boot()), c.booted);
    EXPECT_TRUE(world().files().failures().empty());
  }
}

TEST_F(SaveCommitTest, AFailedBackgroundSaveKeepsTheOldPairAndIsReportedOnce) {
  StartFromOldPair();
  GlobalControl& g = *GlobalControl::instance;
  Set(g, after);
  Files::SetFaultHook([](std::string_view step, const std::string&) { return step == "rename"; });
  Log::StartCapture();
  g.SaveProgressInBackground();
  g.SaveProgressInBackground();
  g.WaitForSaves();
  g.SaveProgressInBackground();
  g.WaitForSaves();
  const std::vector<std::string> logged = Log::StopCapture();
  Files::SetFaultHook(nullptr);
  ASSERT_EQ(world().files().failures().size(), 1u) << "the same fault again says nothing new";
  // The commit record is the first file a commit replaces, so its path is the one named.
  EXPECT_NE(world().files().failures()[0].find(dir / Files::kCommitRecord), std::string::npos)
      << world().files().failures()[0];
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("the previous file is kept"), std::string::npos) << logged[0];
  EXPECT_EQ(Read(Boot()), before);
}

// A boot whose recovery fails at one call, or at every call from one on (a disk that went bad, a second kill):
// the commit is never reported finished when it was not, the run goes on from the committed state, and the next
// clean boot finishes it.
TEST_F(SaveCommitTest, ARecoveryStoppedAtAnyCallKeepsTheCommitForTheNextStart) {
  LeaveCommitPending();
  int calls = 0;
  Files::SetFaultHook([&](std::string_view, const std::string&) { return ++calls < 0; });
  EXPECT_EQ(Read(Boot()), after);
  Files::SetFaultHook(nullptr);
  ASSERT_GT(calls, 4);  // both files written, their syncs, the record deleted

  for (bool onlyThatCall : {true, false})
    for (int failAt = 0; failAt < calls; ++failAt) {
      SCOPED_TRACE((onlyThatCall ? "only call " : "every call from ") + std::to_string(failAt));
      LeaveCommitPending();
      int call = 0;
      Files::SetFaultHook(
          [&](std::string_view, const std::string&) { return onlyThatCall ? call++ == failAt : call++ >= failAt; });
      Log::StartCapture();
      EXPECT_EQ(Read(Boot()), after) << "the run goes on from what was committed";
      const auto lines = Log::StopCapture();
      Files::SetFaultHook(nullptr);
      const bool recordLeft = std::filesystem::exists(dir / Files::kCommitRecord);
      for (const std::string& l : lines)
        EXPECT_FALSE(recordLeft && l.find("Finished an interrupted save") != std::string::npos) << l;

      EXPECT_EQ(Read(Boot()), after);
      EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"LevelData1.json", "PlayerData.json"}));
    }
}

// Delete-all takes the save files and the preference store (the once-only events with it) together or not at all.
TEST_F(SaveCommitTest, DeleteAllStoppedAtAnyStepBootsIntoAllOfTheOldStateOrNoneOfIt) {
  auto prepare = [&] {
    StartFromOldPair();
    world().preferences().SetInt("tutNum_3", 1);
    ASSERT_TRUE(world().preferences().Save());
  };
  prepare();
  int steps = 0;
  Files::SetFaultHook([&](std::string_view, const std::string&) { return ++steps < 0; });
  GlobalControl::instance->DeleteAllData();
  Files::SetFaultHook(nullptr);
  ASSERT_GT(steps, 3);

  int sawOld = 0, sawCleared = 0;
  for (int stopAt = 0; stopAt <= steps; ++stopAt) {
    SCOPED_TRACE("stopped at step " + std::to_string(stopAt));
    prepare();
    int step = 0;
    Files::SetFaultHook([&](std::string_view, const std::string&) { return step++ >= stopAt; });
    GlobalControl::instance->DeleteAllData();
    Files::SetFaultHook(nullptr);

    const Progress booted = Read(Boot());
    const bool prefsKept = world().preferences().HasKey("tutNum_3");
    const std::vector<std::string> entries = dir.Entries();
    if (booted == before) {
      ++sawOld;
      EXPECT_TRUE(prefsKept);
      EXPECT_EQ(entries, (std::vector<std::string>{"LevelData1.json", "PlayerData.json", "preferences.json"}));
    } else {
      ++sawCleared;
      EXPECT_EQ(booted, (Progress{3, 0, -1, -1})) << "the scene's values, no file left to read";
      EXPECT_FALSE(prefsKept);
      EXPECT_TRUE(world().preferences().values().empty());
      EXPECT_EQ(entries, (std::vector<std::string>{"preferences.json"}));
    }
  }
  EXPECT_GT(sawOld, 0);
  EXPECT_GT(sawCleared, 0);
}

// Only the game's own names: a record cannot be used to replace other files, and the clean-up keeps files of the
// same shape that the game never wrote.
TEST_F(SaveCommitTest, RecordsAndTheCleanUpTouchOnlyTheGamesFiles) {
  StartFromOldPair();
  WriteText(dir / "thesis.txt", "chapter one");
  WriteText(dir / "thesis.txt.next", "overwritten");
  WriteText(dir / "notes.json.next", "mine");
  WriteText(dir / "report.json.tmp-abcdef", "mine too");
  WriteText(dir / "PlayerData.json.tmp-abcdef", "a save's leftover");
  WriteText(dir / "SaveCommit.json",
            R"({"changes":[{"name":"thesis.txt","text":"overwritten"},{"name":"notes.json","delete":true}]})");
  EXPECT_EQ(Read(Boot()), before);
  EXPECT_EQ(ReadText(dir / "thesis.txt"), "chapter one");
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"LevelData1.json", "PlayerData.json", "notes.json.next",
                                                     "report.json.tmp-abcdef", "thesis.txt", "thesis.txt.next"}));
  // An older version's record, by name and staged file.
  WriteText(dir / "SaveCommit.json", R"({"files":["thesis.txt"]})");
  Boot();
  EXPECT_EQ(ReadText(dir / "thesis.txt"), "chapter one");
  EXPECT_EQ(ReadText(dir / "thesis.txt.next"), "overwritten");
}

TEST_F(SaveCommitTest, ACommitRecordIsRolledForwardAndHostileNamesAreIgnored) {
  StartFromOldPair();
  WriteText(dir / "PlayerData.json.next", R"({"savedLevel":1,"coins":7})");
  WriteText(dir / "LevelData1.json.next", R"({"unlockedObjects":2})");
  WriteText(dir.path() + "/../outside.json.next", "{}");
  WriteText(dir / "SaveCommit.json", R"({"files":["PlayerData.json","LevelData1.json","../outside.json",7]})");
  GlobalControl& g = Boot();
  EXPECT_EQ(g.coins, 7);
  EXPECT_EQ(g.unlockedObjects, 2);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"LevelData1.json", "PlayerData.json"}));
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/../outside.json.next"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/../outside.json"));
  std::filesystem::remove(dir.path() + "/../outside.json.next");
}

TEST_F(SaveCommitTest, StagedFilesWithoutARecordAreDropped) {
  StartFromOldPair();
  WriteText(dir / "PlayerData.json.next", R"({"coins":7})");
  EXPECT_EQ(Read(Boot()), before);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"LevelData1.json", "PlayerData.json"}));
}

}  // namespace
}  // namespace orbit::test
