// The built game with --autoplay and --report: it builds what it can pay for, reports each minute, and a second run
// from the same saves carries on where the first stopped.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/Report.h"
#include "platform/World.h"
#include "support/ScratchDir.h"

namespace orbit::test {
namespace {

using nlohmann::json;


// program: what to run the arguments with; the game binary unless named.
int RunGame(const std::string& args, std::string* output = nullptr, const std::string& program = ORBIT_BINARY) {
  ScratchDir out;
  std::string cmd = "'" + program + "' " + args + " >'" + (out / "out") + "' 2>&1";
  int status = std::system(cmd.c_str());
  if (output) {
    std::ifstream in(out / "out");
    std::stringstream ss;
    ss << in.rdbuf();
    *output = ss.str();
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<json> Lines(const std::string& file) {
  std::vector<json> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
  return lines;
}

TEST(AutoplayBinary, BuildsReportsEveryMinuteAndASecondRunCarriesOn) {
  ScratchDir data, out;
  std::ofstream(data / "PlayerData.json") << R"({"coins":45,"playedGamesCount":0,"openedLevels":1})";
  const std::string common = "--headless --autoplay --data-dir '" + data.path() + "' ";
  ASSERT_EQ(RunGame(common + "--run-for 150 --report '" + (out / "a.jsonl") + "'"), 0);
  std::vector<json> a = Lines(out / "a.jsonl");
  ASSERT_EQ(a.size(), 3u);  // 60, 120 and the last half minute
  EXPECT_EQ(a[0]["time"], 60.0);
  EXPECT_EQ(a[1]["time"], 120.0);
  EXPECT_EQ(a[2]["time"], 150.0);
  EXPECT_EQ(a[2]["final"], true);
  for (const char* key : {"coins", "earned", "collected", "spent", "guestsInPlay", "guestsServed", "guestsDeparted",
                          "placesBuilt", "queues", "longestWait", "stuck", "rewarded", "unlocked", "goal", "stage",
                          "comingSoon", "firstPurchase", "longestWaitToAfford", "longestStall", "levelUps"})
    EXPECT_TRUE(a[0].contains(key)) << key;
  EXPECT_EQ(a[0]["queues"].size(), 4u);
  // The first place is paid for within seconds, and the bar counts what was built against the level's goal.
  EXPECT_GT(a[0]["firstPurchase"].get<double>(), 0);
  EXPECT_LE(a[0]["firstPurchase"].get<double>(), 10);
  EXPECT_EQ(a[0]["goal"], 21);
  EXPECT_EQ(a.back()["unlocked"], a.back()["placesBuilt"]);
  // 45 coins: the desk for 10 and the first pod room for 30.
  EXPECT_GE(a[0]["placesBuilt"].get<int>(), 2);
  const json& endA = a.back();
  EXPECT_EQ(endA["coins"].get<int>(), 45 + endA["collected"].get<int>() - endA["spent"].get<int>());

  ASSERT_EQ(RunGame(common + "--run-for 60 --report '" + (out / "b.jsonl") + "'"), 0);
  std::vector<json> b = Lines(out / "b.jsonl");
  ASSERT_EQ(b.size(), 1u);
  EXPECT_GE(b[0]["placesBuilt"], endA["placesBuilt"]);
  // Nothing bought twice: the second run starts from the first one's balance and places.
  EXPECT_EQ(b[0]["coins"].get<int>(),
            endA["coins"].get<int>() + b[0]["collected"].get<int>() - b[0]["spent"].get<int>());

  // Long frames, as a window's first ones after a load: the places' restored payments are not counted as spent.
  ASSERT_EQ(RunGame(common + "--run-for 30 --frame-time 0.1 --report '" + (out / "c.jsonl") + "'"), 0);
  std::vector<json> c = Lines(out / "c.jsonl");
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0]["coins"].get<int>(),
            b[0]["coins"].get<int>() + c[0]["collected"].get<int>() - c[0]["spent"].get<int>());
  if (c[0]["spent"] == 0) {
    EXPECT_EQ(c[0]["firstPurchase"], -1.0);
  }
}

TEST(AutoplayBinary, AReportThatCannotBeWrittenStopsTheRunWithAMessage) {
  ScratchDir data;
  std::string output;
  EXPECT_EQ(RunGame("--headless --autoplay --run-for 1 --data-dir '" + data.path() + "' --report '" + data.path() +
                    "/no/such/dir/r.jsonl'",
                &output),
            1);
  EXPECT_NE(output.find("r.jsonl"), std::string::npos) << output;
}

// A full device, and a disk that fills after a few lines (a file size limit stands in for a tiny file system):
// the run fails naming the report, and what reached the file is whole lines only.
TEST(AutoplayBinary, AReportCutShortByAFullDiskFailsTheRunNamingItAndKeepsWholeLines) {
  ScratchDir data;
  std::string output;
  const std::string common = "--headless --scene Level_1 --data-dir '" + data.path() + "' ";
  EXPECT_EQ(RunGame(common + "--run-for 61 --report /dev/full", &output), 1);
  EXPECT_NE(output.find("/dev/full"), std::string::npos) << output;

  const std::string report = data / "r.jsonl";
  // Ignored SIGXFSZ survives the exec, so a write past the limit fails with EFBIG as on a full disk.
  EXPECT_EQ(RunGame("-c \"trap '' XFSZ; exec prlimit --fsize=3000 -- '" + std::string(ORBIT_BINARY) + "' " + common +
                        "--run-for 600 --report '" + report + "'\"",
                    &output, "/bin/sh"),
            1);
  EXPECT_NE(output.find(report), std::string::npos) << output;
  std::ifstream in(report);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  EXPECT_LE(text.size(), 3000u);
  std::vector<json> lines = Lines(report);
  EXPECT_GE(lines.size(), 2u);
  EXPECT_LT(lines.size(), 10u);
}

// Frame times summed over hours drift from round values; the minute a line is due in is still counted once. The
// game's loop asks at every physics step and every frame, as the session's input hook does.
TEST(AutoplayBinary, OneReportLinePerGameMinuteHoweverLongTheRun) {
  World w;
  MinuteClock clock;
  std::vector<double> written;
  w.inputHook = [&](double t) {
    if (clock.Passed(t)) written.push_back(t);
  };
  w.RunFor(10100);
  ASSERT_EQ(written.size(), 168u);  // 60 s, 120 s, ... 10080 s; the last 20 s go in the final line
  for (size_t i = 0; i < written.size(); ++i) EXPECT_NEAR(written[i], 60.0 * double(i + 1), 0.02) << i;
}

// The second station from a save that points at it: it loads from the boot scene and the bot gets going there.
TEST(AutoplayBinary, TheSecondStationLoadsAndTheBotBuysItsFirstPlace) {
  ScratchDir data, out;
  std::ofstream(data / "PlayerData.json") << R"({"savedLevel":2,"coins":15,"openedLevels":2})";
  ASSERT_EQ(RunGame("--headless --autoplay --data-dir '" + data.path() + "' --run-for 90 --report '" + (out / "r.jsonl") +
                    "' --dump '" + (out / "d.json") + "'"),
            0);
  std::vector<json> r = Lines(out / "r.jsonl");
  ASSERT_FALSE(r.empty());
  EXPECT_GE(r.back()["firstPurchase"].get<double>(), 0.0);
  EXPECT_LE(r.back()["firstPurchase"].get<double>(), 10.0);
  EXPECT_GE(r.back()["placesBuilt"].get<int>(), 2);
  EXPECT_EQ(r.back()["stuck"], 0);
  json dump = json::parse(std::ifstream(out / "d.json"));
  EXPECT_EQ(dump["scenes"].back(), "Level_2");
  EXPECT_TRUE(std::filesystem::exists(data / "LevelData2.json"));
  EXPECT_FALSE(std::filesystem::exists(data / "LevelData0.json"));
}

TEST(AutoplayBinary, HelpNamesBothFlags) {
  std::string output;
  EXPECT_EQ(RunGame("--help", &output), 0);
  EXPECT_NE(output.find("--autoplay"), std::string::npos);
  EXPECT_NE(output.find("--report"), std::string::npos);
}

}  // namespace
}  // namespace orbit::test
