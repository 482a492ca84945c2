// Tutorial points through the real loop: the once-per-installation show, removal on the player's touch, creative
// mode, and the camera's return when a point is hidden during its show.
#include <gtest/gtest.h>

#include "level/LevelManager.h"
#include "support/game/GameScenes.h"
#include "support/ScratchDir.h"
#include "ui/TutorialObject.h"

namespace orbit::test {
namespace {

// Point 12 at (6,0,6), two seconds' show, its markers hidden until it shows itself.
Obj Point(bool active = true, const std::string& name = "Tut", int tutNum = 12) {
  return Obj(name)
      .Active(active)
      .At({6, 0, 6})
      .With("TutorialObject",
            {{"tutNum", tutNum}, {"arrow", name + "/Arrow"}, {"circle", name + "/Circle"}, {"timeToShow", 2}})
      .With("Collider", {{"shape", "box"}, {"isTrigger", true}, {"center", V({0, 1, 0})}, {"size", V({1.5f, 2, 1.5f})}})
      .Child(Obj("Arrow").Active(false))
      .Child(Obj("Circle").Active(false));
}

Obj Manager(bool creative, Json tutorialObjects = Json::array()) {
  Obj lm = LevelManagerObject(creative);
  lm.Fields("LevelManager")["tutorialObjects"] = std::move(tutorialObjects);
  return lm;
}

class TutorialObjectTest : public PlayerWorld {
protected:
  void Boot(const Scene& scene) {
    WorldOptions o;
    o.dataDir = dir.path();
    Reset(o);
    Load(scene);
  }
  // What the camera follows: "Player", "Tut", ... or "" for nothing.
  std::string Following() {
    auto& t = camera().cameraTargets;
    if (t.size() != 1 || !t[0].Get()) return t.empty() ? "" : "(" + std::to_string(t.size()) + " targets)";
    return t[0]->gameObject().name;
  }
  bool Markers() { return Shown("Tut/Arrow") && Shown("Tut/Circle"); }
  ScratchDir dir;
};

TEST_F(TutorialObjectTest, AFreshInstallationShowsThePointOnceAndARestartShowsItWithoutMarkersOrShow) {
  const Scene scene = Scene({Rig(), PlayerObject(), Manager(false), Point()});
  Boot(scene);
  Physics(1);  // start: markers on, camera claimed, the key stored and saved
  EXPECT_TRUE(Markers());
  EXPECT_TRUE(camera().busy);
  EXPECT_EQ(Following(), "Player");
  EXPECT_EQ(Preferences(dir / "preferences.json").GetInt("tutNum_12"), 1) << "saved at once, under tutNum_12";
  RunFor(0.1, kStep);
  EXPECT_EQ(Following(), "Tut");
  RunFor(1.96, kStep);
  EXPECT_EQ(Following(), "Tut") << "still within timeToShow";
  RunFor(0.06, kStep);
  EXPECT_EQ(Following(), "Player");
  EXPECT_FALSE(camera().busy);
  EXPECT_TRUE(Markers()) << "the point stays until walked into";

  Boot(scene);
  for (int i = 0; i < 150; ++i) {
    Physics(1);
    ASSERT_EQ(Following(), "Player") << "step " << i;
    ASSERT_FALSE(camera().busy);
  }
  ASSERT_NE(Find("Tut"), nullptr);
  EXPECT_FALSE(Shown("Tut/Arrow"));
  EXPECT_FALSE(Shown("Tut/Circle"));
}

TEST_F(TutorialObjectTest, WalkingIntoAPointRemovesIt300msLaterAndHandsTheCameraBack) {
  struct Case {
    const char* what;
    bool shownBefore;       // the key is stored: no show of its own
    bool anotherShowRuns;   // the camera is on something else and claimed
  };
  for (const Case c : {Case{"during its own show", false, false}, Case{"shown before", true, false},
                       Case{"while another show runs", true, true}}) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(dir / "preferences.json");
    if (c.shownBefore) {
      Preferences p(dir / "preferences.json");
      p.SetInt("tutNum_12", 1);
      ASSERT_TRUE(p.Save());
    }
    Boot(Scene({Rig(), PlayerObject(), Manager(false), Point(),
                Obj("Other").At({-5, 0, 0})}));
    Physics(10);
    if (c.anotherShowRuns) {
      camera().ShowOnly(&Find("Other")->transform());
      camera().busy = true;
    }
    Find("Player")->transform().SetPosition(Vec3(6, 0, 6));
    Physics(2);  // the trigger reports the player
    ASSERT_NE(Find("Tut"), nullptr);
    RunFor(0.26, kStep);
    ASSERT_NE(Find("Tut"), nullptr) << "not before 0.3 s";
    RunFor(0.06, kStep);
    EXPECT_EQ(Find("Tut"), nullptr);
    EXPECT_EQ(Following(), "Player");
    EXPECT_FALSE(camera().busy);
  }
}

// A language change or a delete-all reloads the boot scene within the 0.3 s: the point goes with its scene,
// and its pending removal must not reach for it (or for what the next scene built in its place) afterwards.
TEST_F(TutorialObjectTest, ASceneChangeJustAfterThePlayerWalksInLeavesNothingPending) {
  const Scene scene = Scene({Rig(), PlayerObject(), Manager(false), Point()});
  Boot(scene);
  world().RegisterSceneSource("Again", scene.Text());
  Physics(10);
  Find("Player")->transform().SetPosition(Vec3(6, 0, 6));
  Physics(2);
  world().LoadScene("Again");
  RunFor(1, kStep);
  ASSERT_NE(Find("Tut"), nullptr) << "the new scene's point is its own, not due to go";
  EXPECT_TRUE(Find("Tut")->activeInHierarchy());
  ASSERT_NE(Find("Player"), nullptr);
}

TEST_F(TutorialObjectTest, InCreativeModeAPointRemovesItselfInItsFirstFrameAndTheCameraStaysOnThePlayer) {
  Boot(Scene({Rig(), PlayerObject(), Manager(true), Point()}));
  Physics(1);
  EXPECT_EQ(Find("Tut"), nullptr);
  EXPECT_EQ(Following(), "Player");
  EXPECT_FALSE(camera().busy);
  RunFor(3, kStep);
  EXPECT_EQ(Following(), "Player");
}

TEST_F(TutorialObjectTest, APointHiddenDuringItsShowGivesTheCameraBackUnlessAnotherShowHasTakenIt) {
  // The level hides its listed points 0.2 s after the start, in the middle of this one's show.
  Boot(Scene({Rig(), PlayerObject(), Manager(false, Json::array({"Tut"})), Point()}));
  RunFor(0.16, kStep);
  ASSERT_EQ(Following(), "Tut");
  RunFor(0.1, kStep);
  EXPECT_FALSE(Find("Tut")->activeSelf());
  EXPECT_EQ(Following(), "Player");
  EXPECT_FALSE(camera().busy);
  // Shown again later, it resumes nothing: its start ran once.
  Find("Tut")->SetActive(true);
  RunFor(3, kStep);
  EXPECT_EQ(Following(), "Player");
  EXPECT_FALSE(camera().busy);

  // Hidden while still waiting to take the camera: the claim is let go.
  std::filesystem::remove(dir / "preferences.json");
  Boot(Scene({Rig(), PlayerObject(), Manager(false), Point()}));
  Physics(2);
  ASSERT_TRUE(camera().busy);
  Find("Tut")->SetActive(false);
  EXPECT_FALSE(camera().busy);
  EXPECT_EQ(Following(), "Player");

  // Another show took the camera after this one did: that show gives it back, not the hidden point.
  std::filesystem::remove(dir / "preferences.json");
  Boot(Scene({Rig(), PlayerObject(), Manager(false), Point(), Obj("Other").At({-5, 0, 0})}));
  RunFor(0.5, kStep);
  ASSERT_EQ(Following(), "Tut");
  camera().ShowOnly(&Find("Other")->transform());
  Find("Tut")->SetActive(false);
  EXPECT_EQ(Following(), "Other");
  EXPECT_TRUE(camera().busy);
}

TEST_F(TutorialObjectTest, APointInAnInactiveObjectStartsWhenALinkActivatesIt) {
  Boot(Scene({Rig(), PlayerObject(), Manager(false), Point(false)}));
  RunFor(1, kStep);
  EXPECT_FALSE(Preferences(dir / "preferences.json").HasKey("tutNum_12"));
  EXPECT_EQ(Following(), "Player");
  Find("Tut")->SetActive(true);
  RunFor(0.2, kStep);
  EXPECT_EQ(Following(), "Tut");
  EXPECT_TRUE(Markers());
}

}  // namespace
}  // namespace orbit::test
