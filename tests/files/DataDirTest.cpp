// The data directory against things planted in it or done to it while the game runs: a re-pointed link, links
// and pipes where the game's files should be.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/CoreTestSupport.h"
#include "platform/Analytics.h"
#include "platform/EventLog.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/World.h"

namespace orbit::test {
namespace {

namespace fs = std::filesystem;

// Starts the game binary; its output goes to a file of the scratch directory.
pid_t StartGame(const std::vector<std::string>& args, const std::string& output) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::vector<char*> argv{const_cast<char*>(ORBIT_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (!std::freopen(output.c_str(), "w", stderr) || !std::freopen("/dev/null", "w", stdout)) ::_exit(126);
    ::execv(ORBIT_BINARY, argv.data());
    ::_exit(127);
  }
  return pid;
}

// The exit status within the time given; -1 (and the process killed) when it did not end.
int WaitFor(pid_t pid, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  int st = 0;
  while (std::chrono::steady_clock::now() < end) {
    if (::waitpid(pid, &st, WNOHANG) == pid) return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &st, 0);
  return -1;
}

// The second run of a re-pointed link gets the new directory (and its own lock); the first run's saves, preferences
// and analytics lines stay in the directory it started in.
TEST(DataDirTest, ARepointedLinkMovesNoneOfARunsFiles) {
  ScratchDir first, second, links;
  const std::string link = links / "data";
  fs::create_directory_symlink(first.path(), link);
  WorldOptions o;
  o.dataDir = link;
  World w(o);
  std::string error;
  auto lock = DataDirLock::Acquire(link, &error);
  ASSERT_TRUE(lock) << error;

  fs::remove(link);
  fs::create_directory_symlink(second.path(), link);
  auto secondLock = DataDirLock::Acquire(link, &error);
  EXPECT_TRUE(secondLock) << "the new target is another directory: " << error;

  w.preferences().SetInt("sound", 0);
  ASSERT_TRUE(w.preferences().Save()) << w.preferences().lastError();
  ASSERT_NE(w.Service<AnalyticsServices>().log(), nullptr);
  EXPECT_TRUE(w.Service<AnalyticsServices>().log()->Append("analytics", "fire_step_1"));
  ASSERT_TRUE(w.files().Commit({{"PlayerData.json", "{}"}, {"LevelData0.json", "{}"}}, &error)) << error;
  EXPECT_EQ(first.Entries(),
            (std::vector<std::string>{"LevelData0.json", "PlayerData.json", "analytics.jsonl", "preferences.json"}));
  EXPECT_EQ(second.Entries(), std::vector<std::string>{});
}

// A link or a pipe planted under the analytics file's name is neither followed nor waited on: events are dropped
// with one message, and the file it points at is untouched.
TEST(DataDirTest, AnAnalyticsFileThatIsALinkOrAPipeIsNeverWritten) {
  for (const char* planted : {"link", "pipe"}) {
    SCOPED_TRACE(planted);
    ScratchDir d, outside;
    WriteText(outside / "victim", "precious\n");
    const std::string path = d / AnalyticsServices::kLogFile;
    if (std::string(planted) == "link") fs::create_symlink(outside / "victim", path);
    else ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    EventLog log(path);
    EXPECT_FALSE(EventLog::CanAppend(path));
    Log::StartCapture();
    EXPECT_FALSE(log.Append("analytics", "a"));
    EXPECT_FALSE(log.Append("analytics", "b"));
    const auto lines = Log::StopCapture();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
    EXPECT_EQ(ReadText(outside / "victim"), "precious\n");
  }
}

// The whole game with a pipe as its analytics file: it runs and ends as usual instead of hanging at start.
TEST(DataDirTest, TheGameRunsPastAPipeWhereItsAnalyticsFileShouldBe) {
  ScratchDir d;
  ASSERT_EQ(::mkfifo((d / AnalyticsServices::kLogFile).c_str(), 0644), 0);
  const pid_t pid = StartGame({"--headless", "--run-for", "4", "--data-dir", d.path()}, d / "err.txt");
  EXPECT_EQ(WaitFor(pid, std::chrono::seconds(30)), 0) << ReadText(d / "err.txt");
  struct stat st;
  ASSERT_EQ(::lstat((d / AnalyticsServices::kLogFile).c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_TRUE(fs::exists(d / "PlayerData.json"));
}

// A run stuck before its frame loop (here on an input script that is a pipe nobody writes) ends at the first
// termination signal.
TEST(DataDirTest, ATerminationSignalEndsARunStuckAtStart) {
  ScratchDir d;
  const std::string input = d / "input.json";
  ASSERT_EQ(::mkfifo(input.c_str(), 0644), 0);
  ScratchDir data;
  const pid_t pid = StartGame({"--headless", "--run-for", "4", "--data-dir", data.path(), "--input", input},
                              d / "err.txt");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  EXPECT_EQ(WaitFor(pid, std::chrono::seconds(20)), 128 + SIGTERM) << ReadText(d / "err.txt");
}

// A run stuck after its frames (a dump to a pipe nobody reads): the first signal interrupts the call that waits,
// and should the run still not end, the second ends the process.
TEST(DataDirTest, TerminationSignalsEndARunStuckAfterItsLoop) {
  ScratchDir d, data;
  const std::string dump = d / "dump.json";
  ASSERT_EQ(::mkfifo(dump.c_str(), 0644), 0);
  const pid_t pid = StartGame({"--headless", "--run-for", "1", "--data-dir", data.path(), "--dump", dump},
                              d / "err.txt");
  // Long enough to have reached the dump: the run itself takes a fraction of a second.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  ::kill(pid, SIGTERM);
  const int status = WaitFor(pid, std::chrono::seconds(20));
  EXPECT_NE(status, -1) << "still running";
  EXPECT_NE(status, 0) << "the dump was not written";
}

}  // namespace
}  // namespace orbit::test
