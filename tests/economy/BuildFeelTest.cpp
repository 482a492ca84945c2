// The shipped level's places as a player meets them: quiet restores while the level loads, a coin count and price
// tag that swell while coins move, and builds that never leave the player inside what they built.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "core/CoreTestSupport.h"
#include "core/GlobalControl.h"
#include "core/SoundManager.h"
#include "economy/ObjectsToCreate.h"
#include "guests/Job.h"
#include "guests/Payment.h"
#include "level/LevelManager.h"
#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/Localization.h"
#include "platform/Navigation.h"
#include "platform/Screen.h"
#include "platform/Ui.h"
#include "platform/UiImage.h"
#include "platform/UiRect.h"
#include "platform/Physics.h"
#include "platform/Model.h"
#include "platform/Shape.h"
#include "platform/World.h"
#include "player/Player.h"
#include "platform/UiText.h"
#include "ui/GoalPointer.h"
#include "ui/TutorialObject.h"
#include "ui/UI_Manager.h"

namespace orbit::test {
namespace {

class BuildFeelTest : public CoreTest {
protected:
  // Boots as the app does, from the files written into the data directory, until the level has started.
  void Boot() {
    world().LoadSceneNow("Level_0");
    ASSERT_TRUE(RunUntil([&] { return world().activeScene() == "Level_1" && !world().sceneChangePending(); }, 10));
  }
  void WriteSave(int coins, const std::string& places) {
    std::ofstream(dir / "PlayerData.json") << R"({"coins":)" << coins << R"(,"playedGamesCount":1,"openedLevels":1})";
    std::ofstream(dir / "LevelData0.json") << R"({"unlockedObjects":3,"places":)" << places << "}";
  }
  // How many times the build clip has started on the player's second effect source so far.
  int BuildSounds() {
    SoundManager* sm = SoundManager::instance.Get();
    AudioSource* s = sm ? sm->playerEfxSource2.Get() : nullptr;
    if (!s) return -1;
    if (s->playingClip() == sm->newObject && s->playCount() != seenCount_) {
      seenCount_ = s->playCount();
      ++heard_;
    }
    return heard_;
  }
  Player& ThePlayer() { return *world().FindObjectOfType<Player>(); }
  ObjectsToCreate& Place(const std::string& name) { return *Get<ObjectsToCreate>("Places/" + name); }
  uint64_t seenCount_ = 0;
  int heard_ = 0;
};

TEST_F(BuildFeelTest, RestoredPlacesAppearSilentlyAndAPlaceBoughtInPlayIsHeard) {
  // Desk 1 and both pod rooms built, the O2 bay and desk 2 revealed but unpaid.
  WriteSave(1000, R"([{"apeared":1,"currentPaid":10,"activated":1,"moneyAmount":20},
    {"apeared":1,"currentPaid":5,"activated":1,"moneyAmount":0},{"apeared":1,"currentPaid":60,"activated":1,"moneyAmount":0},
    {"apeared":1,"currentPaid":0,"activated":0,"moneyAmount":0},{"apeared":1,"currentPaid":0,"activated":0,"moneyAmount":0}])");
  // Answered before: the rating question would otherwise open over the level and hold the player.
  world().preferences().SetInt("rated", 1);
  Boot();
  int restoredBuilds = 0;
  ASSERT_TRUE(RunUntil([&] {
    BuildSounds();
    return LevelManager::instance && LevelManager::instance->readyToStart;
  }, 5));
  for (const char* p : {"Place_ReceptionDesk1", "Place_Room1", "Place_Room2"})
    restoredBuilds += Find("Places/" + std::string(p))->GetComponent<Collider>()->enabled() ? 0 : 1;
  EXPECT_EQ(restoredBuilds, 3);  // they did build again
  EXPECT_EQ(BuildSounds(), 0);
  EXPECT_EQ(Get<Animator>("Places/Place_Room1")->PlayCount("IconPop"), 0);

  // Stand still on desk 2's place until it is built.
  ThePlayer().MyTransform().SetPosition(Find("Places/Place_ReceptionDesk2")->transform().position());
  ASSERT_TRUE(RunUntil([&] {
    BuildSounds();
    return Find("Hotel/ReceptionDesk2")->activeSelf();
  }, 15));
  Step(2);
  EXPECT_EQ(BuildSounds(), 1);
  EXPECT_EQ(Get<Animator>("Places/Place_ReceptionDesk2")->PlayCount("IconPop"), 1);
}

TEST_F(BuildFeelTest, WhilePayingTheCoinCountFlashesAndThePriceTagSwellsThenBothSettle) {
  WriteSave(60, R"([{"apeared":1,"currentPaid":10,"activated":1,"moneyAmount":0},{"apeared":1,"currentPaid":0,"activated":0,"moneyAmount":0}])");
  Boot();
  ASSERT_TRUE(RunUntil([&] { return LevelManager::instance && LevelManager::instance->readyToStart; }, 5));
  UiText& coins = *UI_Manager::instance->moneyCountText;
  Transform& tag = Find("Places/Place_Room1/Display/PriceTag")->transform();
  const Color32 coinsRest = coins.color;
  const Vec3 coinsSize = coins.transform().localScale(), tagRest = tag.localScale();
  auto same = [](Color32 a, Color32 b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
  Step(10);
  EXPECT_TRUE(same(coins.color, coinsRest));  // nothing moves, nothing pulses
  EXPECT_EQ(tag.localScale(), tagRest);

  ThePlayer().MyTransform().SetPosition(Find("Places/Place_Room1")->transform().position());
  bool flashed = false;
  float tagMost = 0;
  ASSERT_TRUE(RunUntil([&] {
    flashed = flashed || !same(coins.color, coinsRest);
    tagMost = std::max(tagMost, tag.localScale().x / tagRest.x);
    return Place("Place_Room1").currentPrice == 0;
  }, 5));
  EXPECT_TRUE(flashed);
  EXPECT_GT(tagMost, 1.05f);
  EXPECT_EQ(coins.transform().localScale(), coinsSize);  // laid-out HUD text keeps its size
  RunFor(1);
  EXPECT_TRUE(same(coins.color, coinsRest));
}

TEST_F(BuildFeelTest, APileSaysHowManyCoinsLieInItUntilTheyAreCollected) {
  WriteSave(0, R"([{"apeared":1,"currentPaid":10,"activated":1,"moneyAmount":40}])");
  Boot();
  const std::string pile = "Hotel/ReceptionDesk1/Pile";
  ASSERT_TRUE(RunUntil([&] { return Get<Payment>(pile)->itemAmount == 40; }, 2));
  Step(1);
  EXPECT_TRUE(Find(pile + "/Label")->activeSelf());
  EXPECT_EQ(Get<UiText>(pile + "/Label/Amount")->text, "40");
  ThePlayer().MyTransform().SetPosition(Find(pile)->transform().position());
  ASSERT_TRUE(RunUntil([&] { return GlobalControl::instance->coins == 40; }, 3));
  Step(1);
  EXPECT_FALSE(Find(pile + "/Label")->activeSelf());
}

// Whether p stands inside anything solid that root draws at a walker's height.
bool InsideBuild(Object& root, Vec3 p) {
  std::vector<Shape*> shapes;
  root.GetComponentsInChildren(shapes, false);
  for (Shape* s : shapes) {
    Vec3 lo(1e30f), hi(-1e30f);
    for (int i = 0; i < 8; ++i) {
      const Vec3 w = s->transform().TransformPoint(
          s->offset + 0.5f * s->size * Vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1));
      lo = glm::min(lo, w);
      hi = glm::max(hi, w);
    }
    if (hi.y - lo.y >= 0.3f && lo.y < 1.8f && p.x > lo.x && p.x < hi.x && p.z > lo.z && p.z < hi.z) return true;
  }
  std::vector<Model*> models;  // a model fills the box of its size, standing on its origin
  root.GetComponentsInChildren(models, false);
  for (Model* m : models) {
    if (m->size.y < 0.3f) continue;
    const Vec3 local = m->transform().InverseTransformPoint(p);
    const Vec3 d = local - m->offset;
    if (std::abs(d.x) < 0.5f * m->size.x && std::abs(d.z) < 0.5f * m->size.z) return true;
  }
  return false;
}

TEST_F(BuildFeelTest, ABuildOverThePlayerPutsItOnTheNearestFreeFloor) {
  struct Case {
    const char* place;
    const char* target;
    const char* save;
  };
  const Case cases[] = {
      {"Place_ReceptionDesk1", "Hotel/ReceptionDesk1", "[]"},
      {"Place_Room1", "Hotel/Room1",
       R"([{"apeared":1,"currentPaid":10,"activated":1,"moneyAmount":0},{"apeared":1,"currentPaid":0,"activated":0,"moneyAmount":0}])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.place);
    ResetWorld();
    WriteSave(50, c.save);
    Boot();
    ASSERT_TRUE(RunUntil([&] { return LevelManager::instance && LevelManager::instance->readyToStart; }, 5));
    Object& target = *Find(c.target);
    // The middle of the marker, which is where the build stands.
    const Vec3 spot = Find(std::string("Places/") + c.place)->transform().position();
    ThePlayer().MyTransform().SetPosition(spot);
    ASSERT_TRUE(RunUntil([&] { return target.activeSelf(); }, 10));
    ASSERT_TRUE(InsideBuild(target, spot));  // the case is worth testing
    Step(6);
    const Vec3 at = ThePlayer().MyTransform().position();
    EXPECT_FALSE(InsideBuild(target, at));
    EXPECT_LT(glm::length(Vec3(at.x - spot.x, 0, at.z - spot.z)), 2.0f);  // beside it, not across the room
    Vec3 floor;
    ASSERT_TRUE(world().Service<NavigationWorld>().FindNearest(at, &floor));
    EXPECT_LT(glm::length(Vec3(floor.x - at.x, 0, floor.z - at.z)), 0.05f);
    EXPECT_LE(ThePlayer().playerCurrentSpeed, 0.1f);  // a step aside is not a walk
  }
}

// Walked in from one side and standing just inside the far edge of a pod as it is built: the player steps out
// over the near edge rather than back through the whole pod.
TEST_F(BuildFeelTest, APlayerAtTheEdgeOfABuildStepsOutOverTheNearEdge) {
  WriteSave(50, R"([{"apeared":1,"currentPaid":10,"activated":1,"moneyAmount":0},{"apeared":1,"currentPaid":0,"activated":0,"moneyAmount":0}])");
  Boot();
  ASSERT_TRUE(RunUntil([&] { return LevelManager::instance && LevelManager::instance->readyToStart; }, 5));
  Object& target = *Find("Hotel/Room1");
  const Vec3 spot = Find("Places/Place_Room1")->transform().position();
  // Just inside the model's edge on +x, facing +x: the way it came is back across the pod.
  Player& player = ThePlayer();
  player.MyTransform().SetPosition(spot);
  ASSERT_TRUE(RunUntil([&] { return target.activeSelf(); }, 10));
  Vec3 edge = spot;
  while (InsideBuild(target, edge) && edge.x < spot.x + 5) edge.x += 0.02f;
  ResetWorld();
  WriteSave(50, R"([{"apeared":1,"currentPaid":10,"activated":1,"moneyAmount":0},{"apeared":1,"currentPaid":0,"activated":0,"moneyAmount":0}])");
  Boot();
  ASSERT_TRUE(RunUntil([&] { return LevelManager::instance && LevelManager::instance->readyToStart; }, 5));
  Player& again = ThePlayer();
  const Vec3 start(edge.x - 0.15f, spot.y, spot.z);
  again.MyTransform().SetPosition(start);
  if (Object* b = again.body.Get()) b->transform().SetRotation(Math::LookRotation(Vec3(1, 0, 0)));
  Object& pod = *Find("Hotel/Room1");
  ASSERT_TRUE(RunUntil([&] { return pod.activeSelf(); }, 10));
  ASSERT_TRUE(InsideBuild(pod, start));
  Step(2);
  const Vec3 at = again.MyTransform().position();
  EXPECT_FALSE(InsideBuild(pod, at));
  EXPECT_GT(at.x, start.x);
  EXPECT_LT(glm::length(Vec3(at.x - start.x, 0, at.z - start.z)), 0.6f);
}

// A desk whose check-in waits for a pod says why on its sign, in the player's language.
TEST_F(BuildFeelTest, ADeskWithNoFreePodSaysSoOnItsSignInThePlayersLanguage) {
  WriteSave(0, R"([{"apeared":1,"currentPaid":10,"activated":1,"moneyAmount":0}])");
  world().preferences().SetInt("rated", 1);
  Boot();
  ASSERT_TRUE(RunUntil([&] { return LevelManager::instance && LevelManager::instance->readyToStart; }, 5));
  Localization& loc = world().Service<Localization>();
  for (const char* locale : {"nl", "es"}) {
    loc.SetCurrentLanguage(Localization::FromLocaleName(locale));
    Object& sign = *Find("Guests/Desk1/NoRooms");
    sign.SetActive(false);
    ASSERT_TRUE(LevelManager::instance->podSpots.empty()) << "no pod room is built";
    Get<Job>("Guests/Desk1/Job")->StartJob();
    ThePlayer().MyTransform().SetPosition(Find("Guests/Desk1/Job")->transform().position());
    RunFor(0.5);
    ASSERT_TRUE(sign.activeInHierarchy()) << locale;
    const UiText* text = Get<UiText>("Guests/Desk1/NoRooms/Label/Text");
    ASSERT_NE(text, nullptr) << "the sign has no text";
    EXPECT_TRUE(text->isActiveAndEnabled());
    EXPECT_EQ(text->text, loc.Text("norooms").value_or("?")) << locale;
  }
}

// Hints come one at a time, and the coins hint only once there are coins: it used to show over the empty pile,
// stacked on the check-in hint beside it.
TEST_F(BuildFeelTest, TheCoinsHintWaitsForCoinsInItsPileAndForTheCheckInHintToGo) {
  WriteSave(0, R"([{"apeared":1,"currentPaid":10,"activated":1,"moneyAmount":0},
    {"apeared":1,"currentPaid":5,"activated":1,"moneyAmount":0}])");
  world().preferences().SetInt("rated", 1);
  for (const char* k : {"tutNum_1", "tutNum_2"}) world().preferences().SetInt(k, 1);
  Boot();
  ASSERT_TRUE(RunUntil([&] { return LevelManager::instance && LevelManager::instance->readyToStart; }, 5));
  Object* checkIn = Find("Tutorial/Tut3_DeskJob");
  ASSERT_NE(checkIn, nullptr);
  checkIn->SetActive(true);  // as the pod room's build does
  RunFor(0.2);
  ASSERT_TRUE(checkIn->GetComponent<TutorialObject>()->Shown());
  auto& coins = *Get<TutorialObject>("Tutorial/Tut4_MoneyPile");
  Get<Job>("Guests/Desk1/Job")->StartJob();  // a guest at the desk: the job wakes the coins hint
  RunFor(2);
  ASSERT_TRUE(coins.isActiveAndEnabled());
  EXPECT_TRUE(coins.waiting());
  EXPECT_FALSE(Find("Tutorial/Tut4_MoneyPile/Arrow")->activeSelf()) << "no label over an empty pile";
  EXPECT_FALSE(world().preferences().HasKey("tutNum_4"));

  Get<Payment>("Hotel/ReceptionDesk1/Pile")->itemAmount = 5;
  RunFor(1);
  EXPECT_TRUE(coins.waiting()) << "the check-in hint is still up";
  EXPECT_FALSE(Find("Tutorial/Tut4_MoneyPile/Arrow")->activeSelf());
  ThePlayer().MyTransform().SetPosition(checkIn->transform().position());  // walked into: it goes 0.3 s later
  RunFor(1);
  EXPECT_EQ(Find("Tutorial/Tut3_DeskJob"), nullptr);
  EXPECT_FALSE(coins.waiting());
  EXPECT_TRUE(coins.Shown());
  EXPECT_TRUE(Find("Tutorial/Tut4_MoneyPile/Arrow")->activeSelf());
  EXPECT_EQ(world().preferences().GetInt("tutNum_4"), 1);
}

// On a tall screen the desk is out of view while the player is at the pods: an arrow at the edge leads there.
TEST_F(BuildFeelTest, AnArrowAtTheScreensEdgeLeadsToTheCurrentHintWhileItIsOutOfView) {
  WriteSave(0, R"([{"apeared":1,"currentPaid":10,"activated":1,"moneyAmount":0},
    {"apeared":1,"currentPaid":5,"activated":1,"moneyAmount":0}])");
  world().preferences().SetInt("rated", 1);
  for (const char* k : {"tutNum_1", "tutNum_2"}) world().preferences().SetInt(k, 1);
  world().Service<Screen>().SetSafeInsets(Vec2(540, 960), 0, 0, 0, 0);
  Boot();
  ASSERT_TRUE(RunUntil([&] { return LevelManager::instance && LevelManager::instance->readyToStart; }, 5));
  Object& arrow = *Find("TutorialHud/GoalPointer");
  // The check-in hint comes up (as the pod room's build wakes it), far to the left of a player at the pods.
  ThePlayer().MyTransform().SetPosition(Vec3(6, 0, -2));
  Find("Tutorial/Tut3_DeskJob")->SetActive(true);
  RunFor(3);
  ASSERT_TRUE(TutorialObject::Current(world()));
  ASSERT_TRUE(arrow.activeSelf());
  EXPECT_EQ(arrow.GetComponent<UiImage>()->sprite, "edgeArrow12") << "it points left";
  const Vec2 canvas = Ui::CanvasOf(arrow)->SizeFor(Vec2(540, 960));
  EXPECT_LT(arrow.GetComponent<UiRect>()->anchoredPosition.x, canvas.x * 0.2f) << "on the left edge";

  // Walked over to the desk: the goal is in view and the arrow goes.
  ThePlayer().MyTransform().SetPosition(Vec3(-2, 0, -0.5));
  RunFor(2);
  EXPECT_FALSE(arrow.activeSelf());
}

TEST(GoalPointerEdge, TheArrowStandsOnTheBorderTowardTheGoalAndTurnsWithIt) {
  struct Case {
    Vec2 v;
    bool inFront;
    int direction;
    Vec2 at;
  };
  const Vec2 lo(0.1f, 0.2f), hi(0.9f, 0.9f);
  const Case cases[] = {
      {{0.5f, -2.0f}, true, 0, {0.5f, 0.2f}},   // far above: top edge, up
      {{3.0f, 0.5f}, true, 4, {0.9f, 0.55f}},   // right
      {{-3.0f, 0.5f}, true, 12, {0.1f, 0.55f}}, // left
      {{0.5f, 0.1f}, false, 8, {0.5f, 0.9f}},   // behind the camera, mirrored: toward the bottom
      {{3.0f, -2.5f}, true, 2, {0.7917f, 0.2f}},  // up and right: on the top edge, toward the corner
  };
  for (const Case& c : cases) {
    int d = -1;
    const Vec2 at = GoalPointer::EdgePoint(c.v, c.inFront, lo, hi, 1.0f, &d);
    EXPECT_EQ(d, c.direction) << c.v.x << "," << c.v.y;
    EXPECT_NEAR(at.x, c.at.x, 1e-4f) << c.v.x << "," << c.v.y;
    EXPECT_NEAR(at.y, c.at.y, 1e-4f) << c.v.x << "," << c.v.y;
  }
}

// Standing on a place's near half, the player was hidden behind its price tag; the tag now keeps below the feet.
TEST_F(BuildFeelTest, APlacesPriceTagKeepsClearOfThePlayerStandingOnIt) {
  WriteSave(5, "[]");
  world().preferences().SetInt("rated", 1);
  Boot();
  ASSERT_TRUE(RunUntil([&] { return LevelManager::instance && LevelManager::instance->readyToStart; }, 5));
  const Transform& tag = Find("Places/Place_ReceptionDesk1/Display/PriceTag")->transform();
  const Vec3 middle = Find("Places/Place_ReceptionDesk1")->transform().position();
  const Vec3 rest = tag.position();
  Vec3 toward = -Camera::Main(world())->transform().forward();
  toward.y = 0;
  toward = glm::normalize(toward);
  for (float along : {0.0f, 0.5f, 0.9f}) {
    ThePlayer().MyTransform().SetPosition(middle + toward * along);
    Step(2);
    const float gap = glm::dot(tag.position() - ThePlayer().MyTransform().position(), toward);
    EXPECT_GE(gap, 1.29f) << "player " << along << " m toward the camera";
  }
  ThePlayer().MyTransform().SetPosition(middle + Vec3(6, 0, 0));  // off the place: back where the scene put it
  Step(2);
  EXPECT_LT(glm::length(tag.position() - rest), 1e-4f);
}

}  // namespace
}  // namespace orbit::test
