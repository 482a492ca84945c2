// The run's log file (rotation, size bound, links refused) and what a run prints on the console by default.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/Log.h"
#include "support/GameRun.h"
#include "support/ScratchDir.h"

namespace orbit::test {
namespace {

// Each run writes a line naming itself; the file then holds exactly that run.
void LoggedRun(const std::string& dir, const std::string& name) {
  ASSERT_TRUE(Log::OpenFile(dir));
  Log::Info("run {}", name);
  Log::CloseFile();
}

TEST(LogFile, KeepsTheLastFewRunsNewestFirst) {
  ScratchDir d;
  for (int run = 0; run < Log::kLogFilesKept + 2; ++run) LoggedRun(d.path(), std::to_string(run));
  const int last = Log::kLogFilesKept + 1;
  EXPECT_NE(ReadText(d / "orbit-inn.log").find("info: run " + std::to_string(last)), std::string::npos);
  for (int n = 1; n < Log::kLogFilesKept; ++n)
    EXPECT_NE(ReadText(d / ("orbit-inn." + std::to_string(n) + ".log")).find("run " + std::to_string(last - n)),
              std::string::npos)
        << n;
  EXPECT_EQ(d.Entries().size(), size_t(Log::kLogFilesKept));
}

TEST(LogFile, TakesEveryLevelAndStopsAtItsLimit) {
  ScratchDir d;
  ASSERT_TRUE(Log::OpenFile(d.path()));
  EXPECT_EQ(Log::FilePath(), d / "orbit-inn.log");
  Log::SetQuiet(true);
  Log::Write("stepNum_1");
  Log::Warn("a warning");
  Log::WriteFile(LogLevel::info, "file only");
  const std::string line(1000, 'x');
  for (size_t i = 0; i < Log::kLogFileLimit / line.size() + 10; ++i) Log::Debug("{}", line);
  Log::Error("after the limit");
  Log::CloseFile();
  EXPECT_EQ(Log::FilePath(), "");
  const std::string text = ReadText(d / "orbit-inn.log");
  EXPECT_NE(text.find("debug: stepNum_1\n"), std::string::npos);
  EXPECT_NE(text.find("warning: a warning\n"), std::string::npos);
  EXPECT_NE(text.find("info: file only\n"), std::string::npos);
  EXPECT_LE(text.size(), Log::kLogFileLimit + 200);
  EXPECT_NE(text.find("log file full"), std::string::npos);
  EXPECT_EQ(text.find("after the limit"), std::string::npos);
}

TEST(LogFile, RefusesALinkOrAnythingButAFileInItsPlace) {
  ScratchDir d;
  WriteText(d / "target", "keep me");
  struct Case {
    const char* what;
    void (*make)(const std::string& path, const std::string& target);
  };
  const Case cases[] = {
      {"a link to a file", [](const std::string& p, const std::string& t) { std::filesystem::create_symlink(t, p); }},
      {"a dangling link", [](const std::string& p, const std::string& t) { std::filesystem::create_symlink(t + "-new", p); }},
      {"a folder", [](const std::string& p, const std::string&) { std::filesystem::create_directory(p); }},
      {"a pipe", [](const std::string& p, const std::string&) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir run;
    // Full folders at every older name keep the rotation from moving the thing out of the way, as a link laid
    // between the rotation and the open would be.
    for (int n = 1; n < Log::kLogFilesKept; ++n) {
      std::filesystem::create_directory(run / ("orbit-inn." + std::to_string(n) + ".log"));
      WriteText(run / ("orbit-inn." + std::to_string(n) + ".log/x"), "");
    }
    c.make(run / "orbit-inn.log", d / "target");
    std::string error;
    EXPECT_FALSE(Log::OpenFile(run.path(), &error));
    EXPECT_NE(error.find(run / "orbit-inn.log"), std::string::npos) << error;
    EXPECT_EQ(Log::FilePath(), "");
    Log::Info("nowhere to go");
  }
  EXPECT_EQ(ReadText(d / "target"), "keep me");
  EXPECT_FALSE(std::filesystem::exists(d / "target-new"));
}

// A run prints only warnings and errors; --verbose prints the rest, and the file has everything either way.
TEST(ConsoleLog, QuietByDefaultVerboseOnRequest) {
  ::setenv("ORBIT_LOG_QUIET", "0", 1);  // the test runner's quiet setting must not reach the game
  for (bool verbose : {false, true}) {
    SCOPED_TRACE(verbose ? "--verbose" : "default");
    ScratchDir data;
    ::setenv("ORBIT_SAFE_INSETS", "bad", 1);  // a warning
    const RunResult r = RunGame(std::string("--headless --run-for 5 --data-dir '") + data.path() + "'" +
                                (verbose ? " --verbose" : ""));
    ::unsetenv("ORBIT_SAFE_INSETS");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("warning: ORBIT_SAFE_INSETS"), std::string::npos) << r.err;
    for (const char* debugLine : {"stepNum_1", "fire_step_1", "Saving to "})
      EXPECT_EQ(r.err.find(debugLine) != std::string::npos, verbose) << debugLine << "\n" << r.err;
    const std::string log = ReadText(data / "orbit-inn.log");
    for (const char* line : {"debug: stepNum_1", "debug: Saving to ", "warning: ORBIT_SAFE_INSETS", "exit status 0"})
      EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }
  ::setenv("ORBIT_LOG_QUIET", "1", 1);
}

TEST(ConsoleLog, VersionIsTheBuildsVersion) {
  FILE* p = popen((std::string("'") + ORBIT_BINARY + "' --version").c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[256];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  EXPECT_EQ(pclose(p), 0);
  EXPECT_EQ(out, std::string("orbit-inn ") + ORBIT_VERSION + "\n");
}

}  // namespace
}  // namespace orbit::test
