// Files and preferences against hostile surroundings: concurrent writers, planted links, devices, endless inputs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "app/InputScript.h"
#include "core/CoreTestSupport.h"
#include "platform/BackgroundCommit.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Preferences.h"

namespace orbit::test {
namespace {

namespace fs = std::filesystem;

// Runs the file layer, the input-script parser and the preferences loader against real files and
// devices. Tests that need a place to write use a ScratchDir, so a directory listing shows exactly
// what an operation left behind. Files and DataDirLock report failure through their result and an
// error string, InputScript throws, and Preferences logs a line and starts empty. The checks
// therefore look for fragments of the message as well as the state on disk.
TEST(FilesTest, ConcurrentWritersNeverTearTheFile) {
  ScratchDir d;
  const std::string path = d / "LevelData0.json";
  // The lengths differ widely, 200000 bytes against 7, so a short text written over a long one, or
  // a half-written long one, matches neither string.
  const std::string a(200000, 'a'), b = "{\"b\":1}";
  auto writer = [&](const std::string& text) {
    for (int i = 0; i < 200; ++i) Files::WriteAllText(path, text);
  };
  std::thread t1(writer, a), t2(writer, b);
  t1.join();
  t2.join();
  const std::string last = ReadText(path);
  EXPECT_TRUE(last == a || last == b) << last.size() << " bytes";
  // After 400 writes only the target may remain; a leftover temporary file would show up here as a
  // second entry.
  EXPECT_EQ(d.Entries(), std::vector<std::string>{"LevelData0.json"});
}

// The worker writes commits in the order given; one still waiting when a newer one of the same files comes is
// dropped, as the newer holds all it held.
TEST(FilesTest, BackgroundCommitsLandInOrderAndAWaitingOneGivesWay) {
  ScratchDir d;
  const std::string a = d / "PlayerData.json", b = d / "LevelData0.json";
  std::mutex m;
  std::condition_variable cv;
  bool started = false, release = false;
  std::vector<std::string> landed;  // the text of each commit of a, in the order its rename came
  Files::SetFaultHook([&](std::string_view step, const std::string& path) {
    std::unique_lock<std::mutex> lock(m);
    if (!started) {
      started = true;
      cv.notify_all();
      cv.wait(lock, [&] { return release; });
    }
    // A commit has landed when its record goes.
    if (step == "unlink" && path == d / Files::kCommitRecord) landed.push_back(ReadText(a));
    return false;
  });
  {
    BackgroundCommit commits;
    commits.Submit(d.path(), {{a, "1"}});
    {
      std::unique_lock<std::mutex> lock(m);
      cv.wait(lock, [&] { return started; });
    }
    commits.Submit(d.path(), {{a, "2"}});
    commits.Submit(d.path(), {{a, "3"}, {b, "x"}});
    commits.Submit(d.path(), {{a, "4"}, {b, "y"}});  // takes the place of the one before
    EXPECT_EQ(commits.pending(), 3u);
    {
      std::lock_guard<std::mutex> lock(m);
      release = true;
    }
    cv.notify_all();
    commits.Wait();
    EXPECT_EQ(commits.pending(), 0u);
    EXPECT_TRUE(commits.TakeFailures().empty());
    commits.Submit(d.path(), {{a, "5"}});  // the end of the object finishes it
  }
  Files::SetFaultHook(nullptr);
  EXPECT_EQ(landed, (std::vector<std::string>{"1", "2", "4", "5"}));
  EXPECT_EQ(ReadText(a), "5");
  EXPECT_EQ(ReadText(b), "y");
  EXPECT_EQ(d.Entries(), (std::vector<std::string>{"LevelData0.json", "PlayerData.json"}));
}

TEST(FilesTest, PlantedLinksAndFilesAreNeverOpened) {
  ScratchDir d, outside;
  WriteText(outside / "victim", "precious");
  const std::string path = d / "PlayerData.json";
  // The link sits on an obvious temporary name. A writer that opened that name would follow it and
  // overwrite the victim in the other directory.
  fs::create_symlink(outside / "victim", path + ".tmp");
  WriteText(path + ".tmp-000000", "stale");
  ASSERT_TRUE(Files::WriteAllText(path, "{}"));
  EXPECT_EQ(ReadText(outside / "victim"), "precious");
  EXPECT_TRUE(fs::is_symlink(path + ".tmp"));
  EXPECT_EQ(ReadText(path + ".tmp-000000"), "stale");
  EXPECT_EQ(ReadText(path), "{}");
}

TEST(FilesTest, OutputsReplaceRegularFilesAndWriteDevicesInPlace) {
  ScratchDir d;
  std::string error;
  // A device stays a device.
  ASSERT_TRUE(Files::WriteOutput("/dev/null", "{}", &error)) << error;
  struct stat st;
  // lstat looks at the path itself without following links, so a device that had been replaced by
  // a regular file would be seen here.
  ASSERT_EQ(::lstat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  // A link stays a link; the file it names gets the text.
  WriteText(d / "real.json", "old");
  fs::create_symlink(d / "real.json", d / "link.json");
  ASSERT_TRUE(Files::WriteOutput(d / "link.json", "new", &error)) << error;
  EXPECT_TRUE(fs::is_symlink(d / "link.json"));
  EXPECT_EQ(ReadText(d / "real.json"), "new");
  // New and regular files.
  ASSERT_TRUE(Files::WriteOutput(d / "fresh.json", "x", &error)) << error;
  EXPECT_EQ(ReadText(d / "fresh.json"), "x");
  // Failures name the path.
  for (const std::string& bad : {std::string("/dev/full"), d.path(), d / "missing/dump.json"}) {
    // Cleared so that a message from the previous path cannot satisfy the search. The three paths
    // fail differently: /dev/full opens but refuses the data, a directory cannot be opened for
    // writing, and the last has no parent directory.
    error.clear();
    EXPECT_FALSE(Files::WriteOutput(bad, "{}", &error)) << bad;
    EXPECT_NE(error.find(bad), std::string::npos) << error;
  }
}

TEST(FilesTest, ADataDirectoryIsLockedByOneHolderAtATime) {
  ScratchDir d;
  std::string error;
  auto first = DataDirLock::Acquire(d.path(), &error);
  ASSERT_TRUE(first) << error;
  // Both attempts come from this one process, so the lock must conflict between holders, not just
  // between processes; a POSIX fcntl record lock would let the second one through.
  EXPECT_FALSE(DataDirLock::Acquire(d.path(), &error));
  EXPECT_NE(error.find("in use"), std::string::npos) << error;
  EXPECT_NE(error.find(d.path()), std::string::npos) << error;
  // The returned object owns the lock, and dropping it must free the directory for the next line.
  first.reset();
  EXPECT_TRUE(DataDirLock::Acquire(d.path(), &error)) << error;
  EXPECT_EQ(d.Entries(), std::vector<std::string>{});  // the lock adds no file
}

TEST(FilesTest, EndlessAndOversizedInputsAreRefused) {
  std::string error;
  // The limit is 1 << 20 = 1048576 bytes, which the message gives as 1 MiB. A device that never
  // ends has no useful file size, so the limit has to hold while reading.
  EXPECT_FALSE(Files::ReadAllText("/dev/zero", &error, 1 << 20));
  EXPECT_NE(error.find("larger than 1 MiB"), std::string::npos) << error;
  try {
    InputScript::Load("/dev/zero");
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("larger than"), std::string::npos) << e.what();
  }
}

// Found by the input-script fuzzer: a number beyond a double's range threw past the parser's error handling.
TEST(FilesTest, InputScriptErrorsNameTheFileAndThePlace) {
  for (auto [text, says] : {std::pair<const char*, const char*>{R"([{"at":5e3666}])", "number overflow"},
                            {"[{\"at\":1,\n\"horizontal\":}]", "line 2, column"},
                            {R"([{"at":1,"horizontal":2}])", "entry 0"}}) {
    // Only std::runtime_error is caught below. The JSON library's own exceptions do not derive
    // from it, so one that escaped Parse unconverted would fail the test.
    try {
      InputScript::Parse(text, "script.json");
      ADD_FAILURE() << text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("script.json"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
    }
  }
}

struct BadPreferences {
  const char* name;
  // Written to the file as is, and compared byte for byte with the file moved aside.
  const char* text;
  const char* says;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct.
void PrintTo(const BadPreferences& c, std::ostream* os) { *os << c.name; }

class BadPreferencesTest : public ::testing::TestWithParam<BadPreferences> {};

// Out-of-range numbers are not narrowed into some other setting: the file goes aside, as a bad save file does.
TEST_P(BadPreferencesTest, AreMovedAsideWithAMessage) {
  ScratchDir d;
  WriteText(d / "preferences.json", GetParam().text);
  // Capture starts before the constructor because loading, and the message about it, happens
  // there.
  Log::StartCapture();
  Preferences prefs(d / "preferences.json");
  auto lines = Log::StopCapture();
  EXPECT_TRUE(prefs.values().empty());
  // An ASSERT, since the next line indexes lines[0].
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(GetParam().says), std::string::npos) << lines[0];
  // Matched by prefix, so the test does not depend on how the rest of the name is formed.
  EXPECT_EQ(ReadText(d / d.EntryStartingWith("preferences.json.corrupt-")), GetParam().text);
}

// Narrowing would hide these errors: 4294967296 is 2^32, whose low 32 bits are 0, and 0.5 cut to
// an integer is also 0, so both would read as a plausible setting. Names become part of the test
// names and may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BadPreferencesTest,
                         ::testing::Values(BadPreferences{"SoundBeyondInt", R"({"sound":4294967296})", "\"sound\""},
                                           BadPreferences{"RatedBeyondInt", R"({"rated":99999999999})", "\"rated\""},
                                           BadPreferences{"Fraction", R"({"music":0.5})", "\"music\""},
                                           BadPreferences{"Truncated", "{\"sound\":1,\n\"mu", "line 2, column"},
                                           BadPreferences{"NotAnObject", "[1]", "not a JSON object"},
                                           BadPreferences{"NumberOverflow", R"({"sound":5e3666})", "number overflow"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orbit::test
