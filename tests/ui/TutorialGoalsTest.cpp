// Tutorial points of the shipped level over a save made before the tutorial existed: places built, no tutorial
// keys. A point whose goal the save shows done stays hidden and never takes the camera; the others show.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "core/CoreTestSupport.h"
#include "platform/Preferences.h"
#include "player/CameraControl.h"
#include "ui/TutorialObject.h"

namespace orbit::test {
namespace {

// Entries of the level file by save order (Level_1's allObjectsToSave): Desk1, Room1, Room2, O2Bay, Desk2, Desk3,
// Receptionist1.
enum Place { kDesk1 = 0, kRoom1 = 1, kRoom2 = 2, kReceptionist1 = 6 };

class TutorialGoalsTest : public CoreTest {
protected:
  // A save from before the tutorial: the player file, the level file with these places built (and the ones they
  // open shown), and no preference store at all.
  void WriteSave(const std::set<int>& built, const std::set<int>& shown) {
    nlohmann::json places = nlohmann::json::array();
    for (int i = 0; i < 7; ++i) {
      const bool b = built.count(i) > 0;
      places.push_back({{"apeared", b || shown.count(i) ? 1 : 0}, {"currentPaid", b ? 1000 : 0},
                        {"activated", b ? 1 : 0}, {"moneyAmount", 0}});
    }
    std::ofstream(dir / "LevelData0.json") << nlohmann::json{{"places", places}}.dump();
    std::ofstream(dir / "PlayerData.json")
        << R"({"savedLevel":0,"removeAds":0,"coins":7,"playedGamesCount":4,"fucker":0,"tutorialPointNumber":0,)"
           R"("tutorialPointActive":1,"openedLevels":1,"unlockedLevel":0,"appVersion":"0.1.0"})";
  }
  // Boots as the app does and plays the first seconds untouched, noting every point the camera is sent to.
  std::set<std::string> BootAndWatchTheCamera(double seconds) {
    world().LoadSceneNow("Level_0");
    std::set<std::string> looked;
    const double until = world().time().time + seconds;
    while (world().time().time < until) {
      Step();
      if (auto* cam = world().FindObjectOfType<CameraControl>())
        for (auto& t : cam->cameraTargets)
          if (t && t->gameObject().GetComponent<TutorialObject>()) looked.insert(t->gameObject().name);
    }
    EXPECT_EQ(world().activeScene(), "Level_1");
    return looked;
  }
  bool Markers(const std::string& point) {
    return Find("Tutorial/" + point + "/Arrow")->activeInHierarchy() &&
           Find("Tutorial/" + point + "/Circle")->activeInHierarchy();
  }
  bool Stored(const std::string& key) {
    Preferences p(dir / "preferences.json");
    p.Load();
    return p.HasKey(key);
  }
};

TEST_F(TutorialGoalsTest, PointsWhoseGoalTheSaveHoldsDoneStayHiddenAndTheRestShow) {
  struct Case {
    const char* what;
    std::set<int> built, shown;
    std::map<std::string, bool> points;  // point: shows its markers
  };
  const Case cases[] = {
      {"the first place and room built",
       {kDesk1, kRoom1},
       {kRoom2, kReceptionist1},
       // Room1 built wakes the desk job's point, and nothing built shows that job was ever worked.
       {{"Tut1_FirstPlace", false}, {"Tut2_Room", false}, {"Tut3_DeskJob", true}}},
      {"the second room and the receptionist built too",
       {kDesk1, kRoom1, kRoom2, kReceptionist1},
       {},
       // Their coins could only come from the desk; Room2 built wakes the receptionist's point, over a built place.
       {{"Tut1_FirstPlace", false}, {"Tut2_Room", false}, {"Tut3_DeskJob", false}, {"Tut10_Receptionist", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir.path());
    WriteSave(c.built, c.shown);
    ResetWorld();
    const std::set<std::string> looked = BootAndWatchTheCamera(4);
    for (const auto& [point, shows] : c.points) {
      SCOPED_TRACE(point);
      ASSERT_NE(Find("Tutorial/" + point), nullptr);
      EXPECT_TRUE(Find("Tutorial/" + point)->activeSelf()) << "woken by its place";
      EXPECT_EQ(Markers(point), shows);
      EXPECT_EQ(looked.count(point) > 0, shows) << "the camera goes to a point only when it shows";
      const int n = Get<TutorialObject>("Tutorial/" + point)->tutNum;
      EXPECT_TRUE(Stored(TutorialObject::Key(n))) << "decided once: a restart does not ask again";
    }
    EXPECT_FALSE(Find("TutorialHud/MoveHint")->activeSelf()) << "a player with places built has walked before";
  }
}

TEST_F(TutorialGoalsTest, AShownPointsArrowBobsAndComesBackToRest) {
  WriteSave({kDesk1, kRoom1}, {kRoom2, kReceptionist1});
  BootAndWatchTheCamera(3);
  Transform& head = Find("Tutorial/Tut3_DeskJob/Arrow/Head")->transform();
  const Transform& label = Find("Tutorial/Tut3_DeskJob/Arrow/Label")->transform();
  const float labelY = label.localPosition().y;
  float low = 1e9f, high = -1e9f;
  for (int i = 0; i < 120; ++i) {  // two seconds: more than one bob
    Step();
    low = std::min(low, head.localPosition().y);
    high = std::max(high, head.localPosition().y);
    ASSERT_FLOAT_EQ(label.localPosition().y, labelY) << "the tag holds still, to be read";
  }
  EXPECT_NEAR(low, 0, 0.02f) << "it rests where the template puts it";
  EXPECT_GT(high - low, 0.3f) << "seen from the steep camera, less barely shows";
  EXPECT_LT(high - low, 0.6f) << "a gentle bob";
}

}  // namespace
}  // namespace orbit::test
