// End to end: the built game walks onto the first place, builds it, half pays the next, and a second run restores both.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/GameRun.h"
#include "support/ScratchDir.h"

namespace orbit::test {
namespace {

using nlohmann::json;

int PlayFor(const std::string& dataDir, double seconds, const std::string& dump, const std::string& input = "") {
  std::string args = "--headless --data-dir '" + dataDir + "' --run-for " + std::to_string(seconds) + " --dump '" + dump + "'";
  if (!input.empty()) args += " --input '" + input + "'";
  return RunGame(args).status;
}

TEST(PlacesBinary, TheFirstPlaceIsBuiltByWalkingOntoItAndBothPlacesComeBackAfterARestart) {
  ScratchDir data, out;
  // 13 coins: 10 build the desk, the other 3 go into the 5-coin pod room.
  std::ofstream(data / "PlayerData.json") << R"({"coins":13,"playedGamesCount":0,"openedLevels":1})";
  // The stick is relative to the camera, which looks along +z: west to the desk place at (-6, 0, 0) from the start
  // at the origin, then along (11.5, -4.5) to the pod room place at (5.5, 0, -4.5), 3.3 units a second.
  std::ofstream(out / "input.json") << R"([{"at":0,"horizontal":0,"vertical":0},
    {"at":3.0,"horizontal":-1,"vertical":0},{"at":4.818,"horizontal":0,"vertical":0},
    {"at":6.5,"horizontal":0.9313,"vertical":-0.3644},{"at":10.243,"horizontal":0,"vertical":0}])";

  ASSERT_EQ(PlayFor(data.path(), 4.5, out / "early.json", out / "input.json"), 0);
  {
    GameDump early(out / "early.json");
    EXPECT_EQ(early.Text("HUD/ProgressBar/Caption"), "0/21");
    EXPECT_FALSE(early.Active("Hotel/ReceptionDesk1"));
  }
  // The early run saved too; start the real one from the same first state.
  std::ofstream(data / "PlayerData.json") << R"({"coins":13,"playedGamesCount":0,"openedLevels":1})";
  std::filesystem::remove(data / "LevelData0.json");

  ASSERT_EQ(PlayFor(data.path(), 12, out / "first.json", out / "input.json"), 0);
  {
    GameDump first(out / "first.json");
    EXPECT_TRUE(first.Active("Hotel/ReceptionDesk1"));
    EXPECT_FALSE(first.Active("Places/Place_ReceptionDesk1/Display"));
    EXPECT_EQ(first.Text("HUD/ProgressBar/Caption"), "1/21");
    EXPECT_TRUE(first.Active("Places/Place_Room1"));
    EXPECT_EQ(first.Field("Places/Place_Room1", "ObjectsToCreate", "currentPrice"), 2);
    EXPECT_EQ(first.Text("Places/Place_Room1/Display/PriceTag/Price"), "2");
    EXPECT_FALSE(first.Active("Hotel/Room1"));
    EXPECT_EQ(first.Field("GlobalControl", "GlobalControl", "coins"), 0);
    EXPECT_EQ(first.Text("HUD/RightSide/CoinPill/MoneyCount"), "0");
  }
  const json level = json::parse(ReadText(data / "LevelData0.json"));
  EXPECT_EQ(level["unlockedObjects"], 1);
  EXPECT_EQ(level["places"][0], json::parse(R"({"apeared":1,"currentPaid":10,"activated":1,"moneyAmount":0})"));
  EXPECT_EQ(level["places"][1], json::parse(R"({"apeared":1,"currentPaid":3,"activated":0,"moneyAmount":0})"));

  ASSERT_EQ(PlayFor(data.path(), 4.5, out / "second.json"), 0);
  GameDump second(out / "second.json");
  EXPECT_TRUE(second.Active("Hotel/ReceptionDesk1"));
  EXPECT_FALSE(second.Active("Places/Place_ReceptionDesk1/Display"));
  EXPECT_TRUE(second.Active("Places/Place_Room1"));
  EXPECT_EQ(second.Text("Places/Place_Room1/Display/PriceTag/Price"), "2");
  EXPECT_FLOAT_EQ(second.Field("Places/Place_Room1/Display/PriceTag/BarFill", "UiImage", "fillAmount").get<float>(),
                  0.6f);
  EXPECT_FALSE(second.Active("Places/Place_Room2"));
  EXPECT_EQ(second.Text("HUD/ProgressBar/Caption"), "1/21");
  EXPECT_EQ(json::parse(ReadText(data / "LevelData0.json"))["unlockedObjects"], 1);
}

}  // namespace
}  // namespace orbit::test
