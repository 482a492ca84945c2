// The headless runner as a player or a tool would use it: arguments, exit codes, deterministic dumps.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/ScratchDir.h"

namespace {

using orbit::test::ReadText;
using orbit::test::ScratchDir;

// Runs the real program as a separate process and judges it by its exit status, its printed text
// and the dump files it writes. RunBinary builds the shell command and returns both values in a
// Result. Most tests give each run a data directory inside a ScratchDir, so saves from elsewhere
// cannot influence it. The last test compares whole dumps from several runs to show that seed,
// input and frame time fix the outcome.
struct Result {
  int status;
  std::string out;
};

// Without prefixBinary, args is the whole command line (for an environment variable in front).
Result RunBinary(const std::string& args, bool withErrors = true, bool prefixBinary = true) {
  // Merging the error stream lets tests count and search messages; dropping it leaves standard
  // output alone, as needed when the dump is printed there.
  std::string cmd = (prefixBinary ? std::string(ORBIT_BINARY) + " " : std::string()) + args +
                    (withErrors ? " 2>&1" : " 2>/dev/null");
  // The command goes through a shell, which handles the redirection and a leading variable.
  // Nothing is quoted, so paths must not contain spaces.
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  // The output is read to its end first; a program still writing to a full pipe would otherwise
  // never finish.
  int st = pclose(p);
  // A program ended by a signal has no exit code and is reported as -1, which no test accepts.
  return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
}

TEST(RunnerTest, BadArgumentsExitTwoWithOneLine) {
  for (const char* args : {"--headless --bogus", "--headless --run-for -1", "--headless --frame-time 0",
                           "--headless --window 12", "--headless --seed x"}) {
    Result r = RunBinary(args);
    EXPECT_EQ(r.status, 2) << args;
    // Exactly one line break means one message, with no usage text or second error behind it.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
  }
  Result help = RunBinary("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--run-for"), std::string::npos);
}

TEST(RunnerTest, UnknownSceneOrInputFileExitsOneNamingIt) {
  ScratchDir scratch;
  const std::string dir = scratch.path();
  Result r = RunBinary("--headless --data-dir " + dir + " --scene NoSuchScene --run-for 1");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("NoSuchScene"), std::string::npos);
  // This is valid JSON, but the time is a word where a number belongs, so the content is at fault
  // and not the syntax.
  std::ofstream(dir + "/bad.json") << "[{\"at\": \"soon\"}]";
  r = RunBinary("--headless --data-dir " + dir + " --input " + dir + "/bad.json --run-for 1");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("bad.json"), std::string::npos);
}

TEST(RunnerTest, WithoutABootSceneTheRunFailsSayingSo) {
  ScratchDir scratch;
  const std::string dir = scratch.path();
  // The scenes folder exists but is empty, so the failure comes from the absent boot scene and not
  // from a bad path.
  std::filesystem::create_directories(dir + "/assets/scenes");
  Result r = RunBinary("ORBIT_ASSETS=" + dir + "/assets " + std::string(ORBIT_BINARY) + " --headless --run-for 1 --data-dir " + dir,
                       true, false);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("no boot scene"), std::string::npos) << r.out;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
}

// The result points into the given dump, which must outlive it; null means that no object has this
// path.
const nlohmann::json* ObjectAt(const nlohmann::json& dump, const std::string& path) {
  for (auto& o : dump["objects"])
    if (o["path"] == path) return &o;
  return nullptr;
}

TEST(RunnerTest, TheSameSeedInputAndFrameTimeGiveIdenticalDumps) {
  ScratchDir scratch;
  const std::string dir = scratch.path();
  std::ofstream(dir + "/input.json") << R"([{"at":0,"horizontal":1},{"at":0.5,"horizontal":0,"vertical":-1}])";
  // Each run starts from empty saves, so the boot scene plays the same first minutes every time.
  auto run = [&](const std::string& name, const std::string& input) {
    std::string data = dir + "/" + name;
    std::filesystem::create_directories(data);
    std::string args = "--headless --run-for 6 --seed 5 " + input + " --data-dir " + data;
    EXPECT_EQ(RunBinary(args + " --dump " + dir + "/" + name + ".json").status, 0);
    // The arguments are returned without the dump option, so that the last run can repeat them
    // with another target.
    return args;
  };
  std::string input = "--input " + dir + "/input.json";
  run("a", input);
  std::string argsB = run("b", input);
  run("still", "");
  std::string sa = ReadText(dir + "/a.json"), sb = ReadText(dir + "/b.json");
  EXPECT_FALSE(sa.empty());
  // The dumps are compared as text, so even a change in key order or number format would count as
  // a difference.
  EXPECT_EQ(sa, sb);
  auto j = nlohmann::json::parse(sa);
  EXPECT_NEAR(j["time"].get<double>(), 6.0, 1e-6);
  EXPECT_EQ(j["scenes"], nlohmann::json::array({"Level_1"}));
  EXPECT_TRUE(j["preferences"].is_object());
  const nlohmann::json* player = ObjectAt(j, "Player");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ((*player)["tag"], "Player");
  // The script walked the player: a run without it leaves the player elsewhere.
  auto still = nlohmann::json::parse(ReadText(dir + "/still.json"));
  ASSERT_NE(ObjectAt(still, "Player"), nullptr);
  EXPECT_NE((*player)["position"], (*ObjectAt(still, "Player"))["position"]);
  // The earlier run may have left saves in this directory; they must go, or the repeat would not
  // start from the same state.
  std::filesystem::remove_all(dir + "/b");
  std::filesystem::create_directories(dir + "/b");
  Result toStdout = RunBinary(argsB + " --dump -", false);
  EXPECT_EQ(toStdout.out, sa);
}

}  // namespace
