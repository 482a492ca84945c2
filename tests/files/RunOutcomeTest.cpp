// The binary's exit status tells the truth: bad arguments give 2 and one short line, anything not written gives 1.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>

#include "core/CoreTestSupport.h"
#include "support/GameRun.h"
#include "platform/Files.h"

namespace orbit::test {
namespace {

// Starts the real game binary with chosen command lines and judges it from outside, by exit
// status, standard error and what is left in the data directory. Refused arguments are run from a
// parameter table, while failed writes and a locked directory have tests of their own. Each test
// uses a fresh scratch directory, so no save from another test affects it.
struct BadArguments {
  const char* name;
  const char* args;
  const char* says;
};
void PrintTo(const BadArguments& c, std::ostream* os) { *os << c.args; }

class BadArgumentsTest : public ::testing::TestWithParam<BadArguments> {};

TEST_P(BadArgumentsTest, ExitTwoWithOneShortLine) {
  ScratchDir d;
  // The case's arguments follow a valid --data-dir, so the EmptyDataDir case gives that option
  // twice and the empty one must still be refused.
  RunResult r = RunGame(std::string("--headless --data-dir '") + d.path() + "' " + GetParam().args);
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_LT(r.err.size(), 200u) << r.err;
  EXPECT_NE(r.err.find(GetParam().says), std::string::npos) << r.err;
  // The refusal must come before the run creates anything in its data directory.
  EXPECT_TRUE(d.Entries().empty());
}

// NaN makes every ordered comparison false, so a plain check for a value below zero would let it
// pass. 18446744073709551616 is 2^64, one above the largest unsigned 64-bit number. In
// ValueMissing the word after --input is itself an option and must not be taken as its value.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadArgumentsTest,
    ::testing::Values(BadArguments{"RunForNan", "--run-for nan", "--run-for"},
                      BadArguments{"RunForInfinity", "--run-for inf", "--run-for"},
                      BadArguments{"RunForWord", "--run-for abc", "\"abc\""},
                      BadArguments{"FrameTimeNan", "--frame-time nan", "--frame-time"},
                      BadArguments{"ScreenshotAtNan", "--screenshot-at nan", "--screenshot-at"},
                      BadArguments{"NegativeSeed", "--seed -1", "--seed"},
                      BadArguments{"SeedBeyond64Bits", "--seed 18446744073709551616", "--seed"},
                      BadArguments{"SeedInScientific", "--seed 1e23", "--seed"},
                      BadArguments{"EmptyDataDir", "--data-dir ''", "--data-dir"},
                      BadArguments{"ValueMissing", "--input --run-for 1", "is missing its value"}),
    [](const auto& info) { return std::string(info.param.name); });

// A screenshot that the run ends before is refused up front, before any window opens.
TEST(RunOutcomeTest, AScreenshotAfterTheEndIsRefused) {
  ScratchDir d;
  RunResult r = RunGame("--data-dir '" + d.path() + "' --screenshot '" + d.path() + "/s.png' --screenshot-at 5 --run-for 2");
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("--screenshot-at"), std::string::npos) << r.err;
}

TEST(RunOutcomeTest, ASaveThatCannotBeWrittenFailsTheRunNamingThePath) {
  ScratchDir d;
  // A directory on the save file's name blocks the write even for root, whom permission bits would
  // not stop.
  std::filesystem::create_directory(d / "PlayerData.json");
  // Past the boot scene, so the level saves at the end.
  RunResult r = RunGame("--headless --run-for 3 --data-dir '" + d.path() + "'");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find(d / "PlayerData.json"), std::string::npos) << r.err;
}

TEST(RunOutcomeTest, ADumpThatCannotBeWrittenFailsTheRun) {
  ScratchDir d;
  const std::string base = "--headless --scene Level_1 --run-for 0.1 --data-dir '" + d.path() + "' ";
  RunResult r = RunGame(base + "--dump '" + d.path() + "/missing/dump.json'");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find(d / "missing/dump.json"), std::string::npos) << r.err;
  // This device opens normally and fails only when data reaches it, so checking the open alone
  // would not be enough.
  r = RunGame(base + "--dump /dev/full");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("/dev/full"), std::string::npos) << r.err;
  // Standard output on a full device.
  const std::string cmd = std::string("'") + ORBIT_BINARY + "' " + base + "--dump - >/dev/full 2>/dev/null";
  int st = std::system(cmd.c_str());
  // std::system returns a wait status, not an exit code. Death by a signal maps to -1, so a crash
  // cannot pass for the expected 1.
  EXPECT_EQ(WIFEXITED(st) ? WEXITSTATUS(st) : -1, 1);
  // A device is written in place and stays a device.
  r = RunGame(base + "--dump /dev/null");
  EXPECT_EQ(r.status, 0) << r.err;
  struct stat s;
  ASSERT_EQ(::lstat("/dev/null", &s), 0);
  EXPECT_TRUE(S_ISCHR(s.st_mode));
}

TEST(RunOutcomeTest, ASecondRunOnTheSameDataDirectoryStops) {
  ScratchDir d;
  std::string error;
  // The test process holds the lock while the game tries for it as a separate process.
  auto held = DataDirLock::Acquire(d.path(), &error);
  ASSERT_TRUE(held) << error;
  RunResult r = RunGame("--headless --scene Level_1 --run-for 0.1 --data-dir '" + d.path() + "'");
  // Status 1 and not 2, because the arguments themselves are valid.
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("in use"), std::string::npos) << r.err;
  EXPECT_TRUE(d.Entries().empty());
  held.reset();
  // The same command succeeds once the lock is released, which shows that the lock alone stopped
  // the first run.
  EXPECT_EQ(RunGame("--headless --scene Level_1 --run-for 0.1 --data-dir '" + d.path() + "'").status, 0);
}

}  // namespace
}  // namespace orbit::test
