// End to end: the built game, run headless on a data directory, boots into the first level and saves.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "CoreTestSupport.h"
#include "support/GameRun.h"

namespace orbit::test {
namespace {

// Runs the game headless for 5 s of game time; returns its exit status.
int PlayFiveSeconds(const ScratchDir& data, const std::string& dump) {
  return RunGame("--headless --data-dir '" + data.path() + "' --run-for 5 --dump '" + dump + "'").status;
}

nlohmann::json Scenes(const std::string& dump) { return nlohmann::json::parse(ReadText(dump))["scenes"]; }

// The clip on the audio source at this object path, from a dump.
std::string ClipAt(const std::string& dump, const std::string& path) {
  const nlohmann::json j = nlohmann::json::parse(ReadText(dump));
  for (auto& o : j["objects"])
    if (o["path"] == path)
      for (auto& b : o["behaviours"])
        if (b["type"] == "AudioSource" && b["fields"]["clip"].is_string()) return b["fields"]["clip"];
  return "";
}

int PlayedGames(const ScratchDir& data) {
  return nlohmann::json::parse(ReadText(data / "PlayerData.json"))["playedGamesCount"].get<int>();
}

TEST(Binary, BootsIntoTheFirstLevelAndSaves) {
  ScratchDir data, out;
  ASSERT_EQ(PlayFiveSeconds(data, out / "dump1.json"), 0);
  EXPECT_EQ(Scenes(out / "dump1.json"), nlohmann::json::array({"Level_1"}));
  EXPECT_EQ(ClipAt(out / "dump1.json", "SoundManager/WaterSource"), "water");
  EXPECT_EQ(ClipAt(out / "dump1.json", "SoundManager/MusicSource").rfind("ambient", 0), 0u);
  const std::string player = ReadText(data / "PlayerData.json");
  EXPECT_EQ(player, R"({"savedLevel":0,"removeAds":0,"coins":15,"playedGamesCount":1,"fucker":0,)"
                    R"("tutorialPointNumber":0,"tutorialPointActive":1,"openedLevels":1,"unlockedLevel":0,)"
                    R"("appVersion":")" ORBIT_VERSION R"("})");
  EXPECT_EQ(ReadText(data / "LevelData0.json").rfind(R"({"places":[)", 0), 0u);
  EXPECT_NE(ReadText(data / "LevelData0.json").find(R"("watchedISAds":0,)"), std::string::npos);

  ASSERT_EQ(PlayFiveSeconds(data, out / "dump2.json"), 0);
  EXPECT_EQ(PlayedGames(data), 2);
}

TEST(Binary, GarbagePlayerFileIsMovedAsideAndTheLevelStillLoads) {
  ScratchDir data, out;
  WriteText(data / "PlayerData.json", "this is not a save file");
  ASSERT_EQ(PlayFiveSeconds(data, out / "dump.json"), 0);
  EXPECT_EQ(Scenes(out / "dump.json"), nlohmann::json::array({"Level_1"}));
  std::string aside = data.EntryStartingWith("PlayerData.json.corrupt-");
  ASSERT_FALSE(aside.empty());
  EXPECT_EQ(ReadText(data / aside), "this is not a save file");
  EXPECT_EQ(PlayedGames(data), 1);
}

}  // namespace
}  // namespace orbit::test
