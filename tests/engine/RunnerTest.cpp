// The headless runner as a player or a tool would use it: arguments, exit codes, deterministic dumps.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

struct Result {
  int status;
  std::string out;
};

Result RunBinary(const std::string& args, bool withErrors = true) {
  std::string cmd = std::string(ORBIT_BINARY) + " " + args + (withErrors ? " 2>&1" : " 2>/dev/null");
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  int st = pclose(p);
  return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
}

std::string TempDir(const std::string& name) {
  auto d = std::filesystem::temp_directory_path() / ("orbit-runner-" + name + "-" + std::to_string(getpid()));
  std::filesystem::remove_all(d);
  std::filesystem::create_directories(d);
  return d.string();
}

TEST(RunnerTest, BadArgumentsExitTwoWithOneLine) {
  for (const char* args : {"--headless --bogus", "--headless --run-for -1", "--headless --frame-time 0",
                           "--headless --window 12", "--headless --seed x"}) {
    Result r = RunBinary(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
  }
  Result help = RunBinary("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--run-for"), std::string::npos);
}

TEST(RunnerTest, UnknownSceneOrInputFileExitsOneNamingIt) {
  std::string dir = TempDir("unknown");
  Result r = RunBinary("--headless --data-dir " + dir + " --scene NoSuchScene --run-for 1");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("NoSuchScene"), std::string::npos);
  std::ofstream(dir + "/bad.json") << "[{\"at\": \"soon\"}]";
  r = RunBinary("--headless --data-dir " + dir + " --input " + dir + "/bad.json --run-for 1");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("bad.json"), std::string::npos);
}

TEST(RunnerTest, TheSameSeedInputAndFrameTimeGiveIdenticalDumps) {
  std::string dir = TempDir("determinism");
  std::ofstream(dir + "/input.json") << R"([{"at":0,"horizontal":1},{"at":0.5,"horizontal":0,"vertical":-1}])";
  std::string base = "--headless --scene Sandbox --run-for 6 --seed 5 --input " + dir + "/input.json --data-dir " + dir;
  ASSERT_EQ(RunBinary(base + " --dump " + dir + "/a.json").status, 0);
  ASSERT_EQ(RunBinary(base + " --dump " + dir + "/b.json").status, 0);
  std::ifstream a(dir + "/a.json"), b(dir + "/b.json");
  std::string sa((std::istreambuf_iterator<char>(a)), {}), sb((std::istreambuf_iterator<char>(b)), {});
  EXPECT_FALSE(sa.empty());
  EXPECT_EQ(sa, sb);
  auto j = nlohmann::json::parse(sa);
  EXPECT_NEAR(j["time"].get<double>(), 6.0, 1e-6);
  EXPECT_EQ(j["scenes"], nlohmann::json::array({"Sandbox"}));
  EXPECT_TRUE(j["preferences"].is_object());
  bool walker = false;
  int gateEnters = -1;
  for (auto& o : j["objects"]) {
    if (o["path"] == "Gate") gateEnters = o["behaviours"][1]["fields"]["enters"].get<int>();
    if (o["path"] == "Walker") {
      walker = true;
      EXPECT_EQ(o["tag"], "Player");
      EXPECT_EQ(o["behaviours"][0]["type"], "Patrol");
      EXPECT_GT(o["behaviours"][0]["fields"]["legsWalked"].get<int>(), 0);
    }
  }
  EXPECT_TRUE(walker);
  EXPECT_GE(gateEnters, 1);  // the walker crossed the gate's trigger volume
  Result toStdout = RunBinary(base + " --dump -", false);
  EXPECT_EQ(toStdout.out, sa);
}

}  // namespace
