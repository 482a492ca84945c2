// Recording a run of the game and replaying it: the same state, a cut recording, a changed game, bad files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "app/Recording.h"
#include "support/GameRun.h"
#include "support/ScratchDir.h"

namespace orbit::test {
namespace {

namespace fs = std::filesystem;

// Runs the real game binary to record a session, replays the recording and compares state dumps,
// exit statuses and error text. SetUp records 20 seconds from a saved game, so each
// ReplayBinaryTest starts with a finished recording and the dump of the run that made it, and
// replays it whole, part-way, cut, altered or against changed assets. Status 0 means the replay
// matched, 1 a divergence or an unreadable recording, 2 refused options. The tests without the
// fixture cover the setting that records sessions and the options that clash with a replay.
std::string Script() {
  return (fs::path(__FILE__).parent_path().parent_path() / "core" / "golden_input.json").string();
}
// Keeps a path with spaces in one shell argument. The string itself must hold no single quote,
// which would end the quoting.
std::string Q(const std::string& s) { return "'" + s + "'"; }
// The game with one more variable in its environment.
RunResult RunGameWith(const std::string& env, const std::string& args) {
  // The order of the redirections matters: stderr goes to the pipe first, then stdout is dropped.
  // Turned round, both would end in /dev/null and err would stay empty.
  const std::string cmd = "env " + env + " '" + ORBIT_BINARY + "' " + args + " 2>&1 >/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return {-1, "cannot start " + cmd};
  std::string err;
  char buf[4096];
  // Reads to the end of the output before pclose, so the game does not meet a closed pipe while it
  // still writes.
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) err.append(buf, n);
  const int st = pclose(p);
  // A game killed by a signal has no exit code and gives -1, which none of the tests expect.
  return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, err};
}

class ReplayBinaryTest : public ::testing::Test {
protected:
  // A saved game to start from, so the bundled files matter: more coins than a first run has.
  void SetUp() override {
    WriteText(data / "PlayerData.json", R"({"savedLevel":0,"coins":480})");
    RunResult r = RunGame("--headless --data-dir " + Q(data.path()) + " --input " + Q(Script()) +
                          " --run-for 20 --record " + Q(recording()) + " --dump " + Q(out / "recorded.json"));
    // A fatal failure in SetUp keeps the test body from running, so no test works on a recording
    // that was not made.
    ASSERT_EQ(r.status, 0) << r.err;
  }
  std::string recording() const { return out / "rec.jsonl"; }
  // The extra options are pasted in unquoted so that one string can hold several; paths among them
  // need Q.
  RunResult Replay(const std::string& file, const std::string& more = "") {
    return RunGame("--replay " + Q(file) + " " + more);
  }
  // The recorded run's own directory is kept apart from the recording and the dumps, so a replay
  // that touched the save would show.
  ScratchDir data, out;
};

TEST_F(ReplayBinaryTest, AReplayEndsInTheStateTheRecordedRunDumpedAndLeavesItsFilesAlone) {
  // Read after the recorded run, which may have saved over the file, so the comparison below sees
  // the replay's writes alone.
  const std::string before = ReadText(data / "PlayerData.json");
  RunResult r = Replay(recording(), "--dump " + Q(out / "replayed.json"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadText(out / "replayed.json"), ReadText(out / "recorded.json"));
  EXPECT_EQ(ReadText(data / "PlayerData.json"), before) << "a replay writes in its own directory only";
  EXPECT_GT(GameDump(out / "replayed.json").Field("GlobalControl", "GlobalControl", "coins").get<int>(), 300)
      << "the replay started from the recorded save, not from a first run";
  EXPECT_NE(ReadText(data / "orbit-inn.log").find("recording this session to " + recording()), std::string::npos)
      << "the session's log names its recording";
}

// Stopped part-way, a replay is the run that stopped there.
TEST_F(ReplayBinaryTest, ReplayToStopsWhereARunOfThatLengthWouldHave) {
  ScratchDir again;
  // The same save as in SetUp: with other coins the two runs would differ from the start.
  WriteText(again / "PlayerData.json", R"({"savedLevel":0,"coins":480})");
  ASSERT_EQ(RunGame("--headless --data-dir " + Q(again.path()) + " --input " + Q(Script()) + " --run-for 7.5 --dump " +
                    Q(out / "short.json")).status, 0);
  RunResult r = Replay(recording(), "--replay-to 7.5 --dump " + Q(out / "replayed.json"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadText(out / "replayed.json"), ReadText(out / "short.json"));
}

// A crash mid-write: cut anywhere after the header, the recording replays its whole frames and stops there.
TEST_F(ReplayBinaryTest, ARecordingCutAtARandomByteReplaysUpToItsLastWholeFrame) {
  const std::string text = ReadText(recording());
  const size_t headerEnd = text.find('\n') + 1;
  // A fixed seed and the engine's raw output, whose sequence the C++ standard sets, cut a given
  // recording at the same places each time.
  std::mt19937 random(27);
  // The two edges: the header with no frame after it, and the whole text short of its last byte.
  std::vector<size_t> cuts{headerEnd, text.size() - 1};
  // With a header of 300 bytes and a text of 1000, the remainder runs from 0 to 699 and the cut
  // from 300 to 999.
  for (int i = 0; i < 5; ++i) cuts.push_back(headerEnd + random() % (text.size() - headerEnd));
  for (size_t cut : cuts) {
    const std::string part = text.substr(0, cut);
    WriteText(out / "cut.jsonl", part);
    // The parser tells how many whole frames the piece holds, and so where the game should stop:
    // 90 frames at 60 a second are 1.5 s.
    const Recording parsed = Recording::Parse(part, "cut");
    RunResult r = Replay(out / "cut.jsonl", "--dump " + Q(out / "cut.json"));
    ASSERT_EQ(r.status, 0) << "cut at byte " << cut << ": " << r.err;
    EXPECT_NEAR(GameDump(out / "cut.json").doc["time"].get<double>(), double(parsed.frames) / 60, 1e-6)
        << "cut at byte " << cut;
  }
  WriteText(out / "cut.jsonl", text.substr(0, headerEnd / 2));
  RunResult r = Replay(out / "cut.jsonl");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cut before its header"), std::string::npos) << r.err;
}

// The game's assets with one scene file changed.
void ChangeAssets(const ScratchDir& assets, const std::string& file, const std::string& from, const std::string& to) {
  fs::copy(ORBIT_ASSET_DIR, assets.path(), fs::copy_options::recursive);
  const std::string path = assets / file;
  const std::string text = ReadText(path);
  // Without this check a reworded asset would be copied unchanged, and the test of looks would
  // pass without having changed anything.
  ASSERT_NE(text.find(from), std::string::npos) << from;
  // The search above takes from as plain text, this line as a regular expression, so it has to fit
  // both readings. Each match in the file is replaced.
  WriteText(path, std::regex_replace(text, std::regex(from), to));
}

// The recording was made before the game changed: the guests walk at another speed now.
TEST_F(ReplayBinaryTest, AChangedGameDivergesNamingTheTimeAndTheField) {
  ScratchDir assets;
  ChangeAssets(assets, "scenes/Level_1/guests.json", "\"clientFixedSpeed\": 2.6", "\"clientFixedSpeed\": 2.2");
  RunResult r = RunGameWith("ORBIT_ASSETS=" + Q(assets.path()), "--replay " + Q(recording()) + " --dump " + Q(out / "diverged.json"));
  EXPECT_EQ(r.status, 1);
  std::smatch m;
  // The groups take the time and the field. The match points into r.err, which must stay unchanged
  // while m is read.
  ASSERT_TRUE(std::regex_search(r.err, m, std::regex(R"(diverges at (\d+\.\d\d) s.*: (\S+) differs first)"))) << r.err;
  EXPECT_EQ(m[2], "Client.clientFixedSpeed") << r.err;
  EXPECT_GT(std::stod(m[1]), 2.5) << "not before the level was loaded";
  EXPECT_LT(std::stod(m[1]), 6.5) << "at the first check after it";
  EXPECT_TRUE(fs::exists(out / "diverged.json")) << "the state where it diverged is dumped";
}

// Looks are not behaviour: a dialog title of another shade leaves old recordings replaying.
TEST_F(ReplayBinaryTest, AChangeOfLooksAloneStillReplays) {
  ScratchDir assets;
  ChangeAssets(assets, "scenes/Level_1/dialogs.json", "\"color\": \"#5a3d22\"", "\"color\": \"#6a4d32\"");
  RunResult r = RunGameWith("ORBIT_ASSETS=" + Q(assets.path()), "--replay " + Q(recording()));
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(ReplayBinaryTest, AnAlteredChecksumIsADivergenceAtItsTime) {
  std::string text = ReadText(recording());
  std::smatch m;
  // The third check: its hash changed, its fields kept.
  size_t at = 0;
  // Starting one past the last hit moves on to the next check; from the hit itself the search
  // would find the same one again.
  for (int i = 0; i < 3; ++i) at = text.find("{\"check\":", at + 1);
  ASSERT_NE(at, std::string::npos);
  // 8 is the length of the searched key with its colon and opening quote, so hash is the index of
  // the first digit.
  const size_t hash = text.find("\"hash\":\"", at) + 8;
  // One hex digit for another keeps the line well formed, so the failure has to come from
  // comparing states and not from the parser.
  text[hash] = text[hash] == '0' ? '1' : '0';
  WriteText(out / "altered.jsonl", text);
  RunResult r = Replay(out / "altered.jsonl");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("diverges at 9.0"), std::string::npos) << r.err;
  // The fields still agree, so there is none to name and the message has to speak of the checksum.
  EXPECT_NE(r.err.find("checksum"), std::string::npos) << r.err;
}

// The kept setting: every session recorded into the data directory, the last few kept, until it is turned off.
TEST(SessionRecordings, TheSettingRecordsEverySessionAndKeepsTheLastFew) {
  ScratchDir d;
  const std::string run = "--headless --data-dir " + Q(d.path()) + " --run-for 1";
  // Given once: the runs after it share the data directory but not the option, so the setting has
  // to come from what was stored there.
  ASSERT_EQ(RunGame(run + " --record-sessions on").status, 0);
  // Six plain runs are already more than the five kept, so older recordings must have been
  // removed.
  for (int i = 0; i < 6; ++i) ASSERT_EQ(RunGame(run).status, 0);
  auto recordings = [&] {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(d / "recordings")) names.push_back(e.path().filename().string());
    // Directory order is unspecified. Sorting makes two listings comparable, and taking the last
    // name as the newest relies on names that sort by age.
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> kept = recordings();
  ASSERT_EQ(kept.size(), 5u);
  EXPECT_NE(ReadText(d / "orbit-inn.log").find("recording this session to " + (d / "recordings/" + kept.back())),
            std::string::npos)
      << "the log names the newest";
  RunResult r = RunGame("--replay " + Q(d / "recordings/" + kept.back()));
  EXPECT_EQ(r.status, 0) << r.err;
  // The comparison below covers this run and the next, so the run that turns the setting off must
  // not leave a recording either.
  ASSERT_EQ(RunGame(run + " --record-sessions off").status, 0);
  ASSERT_EQ(RunGame(run).status, 0);
  EXPECT_EQ(recordings(), kept) << "off: no more recordings, and none removed";
  EXPECT_EQ(RunGame(run + " --record-sessions maybe").status, 2);
}

TEST(ReplayOptions, WhatTheRecordingHoldsCannotBeGivenAgain) {
  ScratchDir d;
  for (const std::string& flag : std::vector<std::string>{"--seed 3", "--scene Level_1", "--frame-time 0.02", "--autoplay", "--run-for 5",
                                 "--data-dir " + d.path(), "--record " + (d / "r.jsonl"),
                                 "--record-sessions on"}) {
    // The recording does not exist, so status 2 shows that options are judged before the file is
    // opened. The last case of this test has no clashing option, gets as far as the file and ends
    // with 1.
    RunResult r = RunGame("--replay " + Q(d / "none.jsonl") + " " + flag);
    EXPECT_EQ(r.status, 2) << flag;
    EXPECT_NE(r.err.find("cannot be given with --replay"), std::string::npos) << r.err;
  }
  RunResult r = RunGame("--headless --replay-to 3");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("needs --replay"), std::string::npos) << r.err;
  r = RunGame("--replay " + Q(d / "none.jsonl"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("recording " + (d / "none.jsonl")), std::string::npos) << r.err;
}

}  // namespace
}  // namespace orbit::test
