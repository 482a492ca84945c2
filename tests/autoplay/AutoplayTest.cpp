// The autoplay bot on small levels: it plays through the stick alone, walks around walls, stops on spots,
// collects piles, and buys the cheapest place it can pay for in full.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "app/Observer.h"
#include "core/DataToSave.h"
#include "core/GlobalControl.h"
#include "economy/ObjectsToCreate.h"
#include "guests/Payment.h"
#include "player/Player.h"
#include "support/game/GameScenes.h"

namespace orbit::test {
namespace {

struct PlaceSpec {
  std::string name;
  float x, z;
  int price;
  float volume = 2;  // side of its trigger volume
};

struct BotLevel {
  int coins = 0;
  float cameraYaw = 0;  // degrees; the stick is camera-relative, so the bot must be too
  std::vector<PlaceSpec> places;
  int pileAmount = 0;  // a pile at (4, 0, -4) when above 0
  bool wall = true;    // a wall from x -6 to 6 at z 3 between the start and the far side
  bool walledIn = false;  // a closed box of walls around (-7, 0, 7)
  bool covered = false;   // a fixture standing over the middle of (-7, 0, 7), out to 0.8 with the walker's clearance
};

// A wall two high standing on the floor at (x, z).
Obj Box(const std::string& name, float x, float z, float sx, float sz) { return NavBlock(name, {x, 1, z}, {sx, 2, sz}); }

Scene BotScene(const BotLevel& l) {
  const Json trigger = TriggerBox({0, 1, 0}, {2, 2, 2});
  Scene s;
  s.Add(Obj("GlobalControl").With("GlobalControl", {{"coins", l.coins}}));
  Json saves = Json::array();
  for (auto& p : l.places) saves.push_back(p.name);
  s.Add(Obj("LM").With("LevelManager", {{"isCreative", true}, {"allObjectsToSave", saves}}));
  s.Add(Obj("Hud").With("Canvas").With("UI_Manager"));
  s.Add(Obj("Cam").Tag("MainCamera").At({0, 12, -10}).Turned({50, l.cameraYaw, 0}).With("Camera"));
  s.Add(Obj("Player").Tag("Player").With("Player", {{"myTransform", "Player"}}).With("Collider", Capsule()));
  s.Add(NavFloor("Floor", {0, -0.05f, 0}, {20, 0.1f, 20}));
  if (l.wall) s.Add(Box("Wall", 0, 3, 12, 0.4f));
  if (l.walledIn) {
    s.Add(Box("BoxN", -7, 9, 4.4f, 0.4f));
    s.Add(Box("BoxS", -7, 5, 4.4f, 0.4f));
    s.Add(Box("BoxW", -9, 7, 0.4f, 4.4f));
    s.Add(Box("BoxE", -5, 7, 0.4f, 4.4f));
  }
  if (l.covered) s.Add(Box("Fixture", -7, 7, 1, 1));
  if (l.pileAmount > 0)
    s.Add(Obj("Pile")
              .At({4, 0, -4})
              .With("Payment", {{"itemAmount", l.pileAmount}, {"maxItemAmount", 1000}, {"myCollider", "Pile"}})
              .With("Collider", trigger));
  for (auto& p : l.places) {
    s.Add(Obj(p.name)
              .At({p.x, 0, p.z})
              .With("ObjectsToCreate", {{"targetObjectPrefab", p.name + "Built"},
                                        {"dataToSave", p.name},
                                        {"startPrice", p.price},
                                        {"myTransform", p.name},
                                        {"myCollider", p.name},
                                        {"dontMoveCamera", true},
                                        {"timeToCreate", 0.2}})
              .With("DataToSave", {{"objectsToCreate", p.name}})
              .With("Collider", TriggerBox({0, 1, 0}, {p.volume, 2, p.volume})));
    s.Add(Obj(p.name + "Built"));
  }
  return s;
}

class AutoplayTest : public SceneWorld {
protected:
  void LoadLevel(const BotLevel& l) {
    Load(BotScene(l));
    bot_ = std::make_unique<Autoplay>(world());
    watch_ = std::make_unique<Observer>(world());
    // The bot's only output: the two axes, written where every input source writes them.
    world().inputHook = [this](double t) {
      watch_->Sample(t);
      bot_->Think(t);
      world().input().SetAxis("Horizontal", bot_->horizontal());
      world().input().SetAxis("Vertical", bot_->vertical());
    };
  }
  bool Built(const std::string& place) { return Get<DataToSave>(place)->activated == 1; }
  ObjectsToCreate& Place(const std::string& name) { return *Get<ObjectsToCreate>(name); }
  int Coins() { return GlobalControl::instance->coins; }
  Vec3 PlayerAt() { return Find("Player")->transform().position(); }

  std::unique_ptr<Autoplay> bot_;
  std::unique_ptr<Observer> watch_;
};

// The camera's turn must not matter: the bot solves the stick for the camera's axes as the player sees them.
class AutoplayCameraTest : public AutoplayTest, public ::testing::WithParamInterface<float> {};

TEST_P(AutoplayCameraTest, WalksAroundTheWallAndBuysTheAffordablePlacesCheapestFirst) {
  BotLevel l;
  l.coins = 20;
  l.cameraYaw = GetParam();
  // Behind the wall, straight ahead; to the side; and one the balance never covers.
  l.places = {{"Five", 0, 6, 5}, {"Three", 6, -5, 3}, {"Fifty", -5, -5, 50}};
  LoadLevel(l);
  std::vector<std::string> order;
  bool crossedWall = false;
  for (int i = 0; i < 50 * 60 && order.size() < 2; ++i) {
    const Vec3 before = PlayerAt();
    Step(1, kStep);
    const Vec3 after = PlayerAt();
    // Never through the wall: crossing z 3 only beyond its ends.
    if ((before.z - 3) * (after.z - 3) <= 0 && std::abs(after.x) < 6.2f && before.z != after.z) crossedWall = true;
    for (const char* p : {"Five", "Three", "Fifty"})
      if (Built(p) && std::find(order.begin(), order.end(), p) == order.end()) order.push_back(p);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Three", "Five"}));
  EXPECT_FALSE(crossedWall);
  RunFor(20, kStep);
  EXPECT_FALSE(Built("Fifty"));
  EXPECT_EQ(Place("Fifty").alreadyPaid, 0) << "a place it cannot pay in full gets nothing";
  EXPECT_EQ(Coins(), 12);
  EXPECT_EQ(bot_->goal(), Autoplay::Goal::none);
}

INSTANTIATE_TEST_SUITE_P(CameraTurns, AutoplayCameraTest, ::testing::Values(0.0f, 90.0f, 215.0f));

TEST_F(AutoplayTest, CollectsThePileFirstAndSpendsWhatItBrought) {
  BotLevel l;
  l.coins = 0;
  l.pileAmount = 30;
  l.places = {{"Place", -4, -4, 25}};
  LoadLevel(l);
  ASSERT_TRUE(world().RunUntil([&] { return Built("Place"); }, 60, kStep));
  EXPECT_EQ(Get<Payment>("Pile")->itemAmount, 0);
  EXPECT_EQ(Coins(), 5);
  RunFor(1, kStep);
  const Observer::Snapshot& s = watch_->now();
  EXPECT_EQ(s.collected, 30);
  EXPECT_EQ(s.spent, 25);
  EXPECT_EQ(s.placesBuilt, 1);
  EXPECT_EQ(watch_->ledgerError(), 0);
  EXPECT_TRUE(watch_->faults().empty()) << watch_->faults().front();
}

TEST_F(AutoplayTest, TheLedgerCatchesCoinsThatCameFromNowhere) {
  BotLevel l;
  l.coins = 4;
  l.pileAmount = 10;
  LoadLevel(l);
  RunFor(0.5, kStep);
  GlobalControl::instance->coins += 7;  // neither collected nor paid in
  Step(1, kStep);
  EXPECT_EQ(watch_->ledgerError(), 7);
  ASSERT_EQ(watch_->faults().size(), 1u);
  EXPECT_NE(watch_->faults()[0].find("from 4 to 11"), std::string::npos) << watch_->faults()[0];
  // The bot then collects the pile: collections balance, the error stays what it was.
  ASSERT_TRUE(world().RunUntil([&] { return Get<Payment>("Pile")->itemAmount == 0; }, 30, kStep));
  Step(2, kStep);
  EXPECT_EQ(watch_->now().collected, 10);
  EXPECT_EQ(watch_->ledgerError(), 7);
}

// A place it cannot stand in, walled in or under a fixture, is left for the next one.
class AutoplayUnreachableTest : public AutoplayTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AutoplayUnreachableTest, LeavesAPlaceItCannotStandInAndBuysTheNextOne) {
  BotLevel l;
  l.coins = 10;
  l.wall = false;
  l.walledIn = GetParam();
  l.covered = !GetParam();
  // A small volume: with the fixture over its middle, the nearest floor lies outside it.
  l.places = {{"Boxed", -7, 7, 2, 1.2f}, {"Open", 5, 5, 8}};
  LoadLevel(l);
  ASSERT_TRUE(world().RunUntil([&] { return Built("Open"); }, 25, kStep));
  EXPECT_FALSE(Built("Boxed"));
  EXPECT_EQ(Coins(), 2);
}

INSTANTIATE_TEST_SUITE_P(WalledInOrCovered, AutoplayUnreachableTest, ::testing::Bool());

TEST_F(AutoplayTest, StandsStillOnTheSpotWhilePaying) {
  BotLevel l;
  l.coins = 100;
  l.wall = false;
  l.places = {{"Place", 3, 4, 90}};
  LoadLevel(l);
  Player& player = *Get<Player>("Player");
  ASSERT_TRUE(world().RunUntil([&] { return Place("Place").alreadyPaid > 0; }, 30, kStep));
  // One coin a step from the first step on the spot: the bot let go of the stick and stayed let go.
  for (int i = 0; i < 40; ++i) {
    const int paid = Place("Place").alreadyPaid;
    Step(1, kStep);
    EXPECT_LE(player.playerCurrentSpeed, 0.1f);
    EXPECT_EQ(Place("Place").alreadyPaid, paid + 1);
  }
}

}  // namespace
}  // namespace orbit::test
