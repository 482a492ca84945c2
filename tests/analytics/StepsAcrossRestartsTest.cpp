// The built game on one data directory, run twice: the tutorial's steps and points are reported and shown once
// per installation, and the analytics file says so.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/GameRun.h"
#include "support/ScratchDir.h"

namespace orbit::test {
namespace {

// How often each "service:name" appears in the analytics file.
std::map<std::string, int> Reported(const std::string& file) {
  std::map<std::string, int> out;
  std::istringstream in(ReadText(file));
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line);
    ++out[j["service"].get<std::string>() + ":" + j["name"].get<std::string>()];
  }
  return out;
}

TEST(StepsAcrossRestarts, TheBotWalksTheTutorialAndARestartReportsNoStepAgain) {
  ScratchDir data, out;
  const std::string common = "--headless --autoplay --data-dir '" + data.path() + "' --dump '" + out / "dump.json" + "'";
  RunResult first = RunGame(common + " --run-for 900");
  ASSERT_EQ(first.status, 0) << first.err;
  const auto once = Reported(data / "analytics.jsonl");
  auto times = [&](const std::string& what) { return once.count(what) ? once.at(what) : 0; };
  // The first minutes' steps, each as a publisher checkpoint and an analytics event, once.
  for (int n = 1; n <= 10; ++n) {
    EXPECT_EQ(times("publisher:stepNum_" + std::to_string(n)), 1) << n;
    EXPECT_EQ(times("analytics:fire_step_" + std::to_string(n)), 1) << n;
  }
  GameDump dump(out / "dump.json");
  const auto& prefs = dump.doc["preferences"];
  for (int n = 1; n <= 8; ++n) EXPECT_EQ(prefs.value("tutNum_" + std::to_string(n), 0), 1) << "point " << n << " shown";
  // The points of those moments were walked into and are gone.
  for (const char* p : {"Tutorial/Tut1_FirstPlace", "Tutorial/Tut2_Room", "Tutorial/Tut3_DeskJob", "Tutorial/Tut4_MoneyPile"})
    for (auto& o : dump.doc["objects"]) EXPECT_NE(o["path"], p);

  RunResult second = RunGame(common + " --run-for 120");
  ASSERT_EQ(second.status, 0) << second.err;
  auto again = Reported(data / "analytics.jsonl");
  again["publisher:initialized"] -= 1;  // each run starts the services again; nothing else is new
  again["sessions:initialize"] -= 1;
  EXPECT_EQ(again, once);
  // Points that restored places woke again are there without their markers.
  GameDump later(out / "dump.json");
  int present = 0;
  for (auto& o : later.doc["objects"]) {
    const std::string path = o["path"];
    if (path.rfind("Tutorial/Tut", 0) == 0 && path.size() > 6 && path.substr(path.size() - 6) == "/Arrow") {
      ++present;
      EXPECT_FALSE(o["active"].get<bool>()) << path;
    }
  }
  EXPECT_GT(present, 0);
}

}  // namespace
}  // namespace orbit::test
