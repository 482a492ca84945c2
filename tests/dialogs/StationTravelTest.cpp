// Travelling between stations with the shipped scenes: the offer after the last stage, the files each station keeps,
// the settings' station list, coming soon where no next station exists, and delete-all of every station's file.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "core/CoreTestSupport.h"
#include "core/GlobalControl.h"
#include "platform/Files.h"
#include "platform/Ui.h"
#include "ui/StationTravel.h"
#include "ui/UI_Manager.h"

namespace orbit::test {
namespace {

constexpr const char* kTravel = "Dialogs/TravelUI";
constexpr const char* kSoon = "Dialogs/SoonUI";
constexpr const char* kStations = "Dialogs/SettingsUI/Panel/Stations";
constexpr const char* kStation1 = "Dialogs/SettingsUI/Panel/Stations/Station1";
constexpr const char* kStation2 = "Dialogs/SettingsUI/Panel/Stations/Station2";

class StationTravelTest : public CoreTest {
protected:
  // Waits for the boot scene to have loaded the named level and the level to have started.
  void Arrive(const std::string& level) {
    const int before = world().scenesLoaded();
    if (before == 0) world().LoadSceneNow("Level_0");
    ASSERT_TRUE(RunUntil([&] { return world().activeScene() == level && world().scenesLoaded() > before &&
                                      !world().sceneChangePending(); },
                         10))
        << "still in " << world().activeScene();
    Step(3);
  }
  // The last stage's dialog confirmed, as the level pad of the last stage leaves it.
  void FinishStation() {
    UI_Manager::instance->testEnd = true;
    UI_Manager::instance->LevelUp_Ok();
  }
  bool Shown(const std::string& path) { return Find(path)->activeInHierarchy(); }
  void Press(const std::string& path) {
    ASSERT_TRUE(Shown(path)) << path;
    Get<UiButton>(path)->Click();
  }
  GlobalControl& Control() { return *GlobalControl::instance.Get(); }
  nlohmann::json File(const std::string& name) {
    return nlohmann::json::parse(ReadText((std::filesystem::path(dir.path()) / name).string()));
  }
  bool Exists(const std::string& name) { return std::filesystem::exists(std::filesystem::path(dir.path()) / name); }
};

TEST_F(StationTravelTest, TheLastStageOffersTheNextStationAndFlyingThereKeepsEachStationsProgressInItsOwnFile) {
  Arrive("Level_1");
  Control().coins = 900;
  Control().unlockedObjects = 7;
  FinishStation();
  EXPECT_TRUE(Shown(kTravel));
  EXPECT_FALSE(Shown(kSoon));
  Press(std::string(kTravel) + "/Panel/FlyButton");
  Arrive("Level_2");

  EXPECT_EQ(Control().savedLevel, 2);
  EXPECT_EQ(Control().openedLevels, 2);
  EXPECT_EQ(Control().unlockedObjects, 0);  // the new station starts empty
  EXPECT_GE(Control().coins, 900);          // coins belong to the player, not the station
  EXPECT_EQ(File("PlayerData.json")["savedLevel"], 2);
  EXPECT_EQ(File("PlayerData.json")["openedLevels"], 2);
  EXPECT_EQ(File("LevelData0.json")["unlockedObjects"], 7);  // the first station's file is kept
  EXPECT_TRUE(Find("Places/Place_ReceptionDesk1")->activeSelf());

  // Back through the settings' list: the first station as it was left, the second kept in its own file.
  Control().unlockedObjects = 3;
  Get<UiButton>("HUD/RightSide/SettingsButton")->Click();
  EXPECT_TRUE(Shown(kStations));
  EXPECT_TRUE(Shown(kStation1) && Shown(kStation2));
  EXPECT_TRUE(Shown("Dialogs/SettingsUI/Panel/RecordButton")) << "every station's settings can turn recording on";
  EXPECT_FALSE(Get<UiButton>(kStation2)->interactable);  // the one being played
  EXPECT_EQ(Get<UiText>(std::string(kStation1) + "/Label")->text, "Station 1");
  Press(kStation1);
  Arrive("Level_1");
  EXPECT_EQ(Control().savedLevel, 0);
  EXPECT_EQ(Control().unlockedObjects, 7);
  EXPECT_EQ(File("LevelData2.json")["unlockedObjects"], 3);
  EXPECT_EQ(File("PlayerData.json")["savedLevel"], 0);
  EXPECT_EQ(File("PlayerData.json")["openedLevels"], 2);

  // Delete-all reaches every opened station's file.
  UI_Manager::instance->Yes_Delete_All();
  Arrive("Level_1");
  EXPECT_FALSE(Exists("LevelData0.json"));
  EXPECT_FALSE(Exists("LevelData2.json"));
  EXPECT_EQ(Control().savedLevel, 0);
}

TEST_F(StationTravelTest, WithoutANextStationTheLastStageEndsInComingSoon) {
  std::filesystem::create_directories(dir.path());
  WriteText((std::filesystem::path(dir.path()) / "PlayerData.json").string(),
            R"({"savedLevel":2,"coins":40,"openedLevels":2})");
  Arrive("Level_2");
  FinishStation();
  EXPECT_TRUE(Shown(kSoon));
  EXPECT_FALSE(Shown(kTravel));
}

TEST_F(StationTravelTest, OneStationOpenShowsNoListAndLaterKeepsPlaying) {
  Arrive("Level_1");
  Get<UiButton>("HUD/RightSide/SettingsButton")->Click();
  EXPECT_FALSE(Shown(kStations));
  UI_Manager::instance->CloseSetingsUI();
  // Not opened yet, and not the next one either: a station list entry pressed some other way goes nowhere.
  Get<StationTravel>("Dialogs")->TravelTo(3);
  FinishStation();
  Press(std::string(kTravel) + "/Panel/LaterButton");
  Step(3);
  EXPECT_FALSE(Shown(kTravel));
  EXPECT_EQ(world().activeScene(), "Level_1");
  EXPECT_EQ(Control().savedLevel, 0);
  EXPECT_EQ(Control().openedLevels, 1);
}

}  // namespace
}  // namespace orbit::test
