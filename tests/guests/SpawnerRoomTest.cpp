// The spawner's timer and cap, Spawn through the ship's animation, and rooms putting their pod back.
#include <gtest/gtest.h>

#include "support/game/GameScenes.h"

namespace orbit::test {
namespace {

class SpawnerRoomTest : public GuestWorld {};

TEST_F(SpawnerRoomTest, TheTimerRunsBelowTheCapAndHoldsItsValueAtTheCap) {
  GuestLevel l;
  l.period = 1;
  l.pool = 8;
  LoadLevel(l);
  Seconds(0.5);
  const float gathered = spawner().nextSpawnTime;
  EXPECT_GT(gathered, 0.3f);
  // At the cap the timer neither runs nor restarts.
  lm().maxClientsCount = int(lm().clients.size());
  Seconds(3);
  EXPECT_FLOAT_EQ(spawner().nextSpawnTime, gathered);
  EXPECT_EQ(anim("Spawner").PlayCount("shipcome"), 0);
  lm().maxClientsCount = 7;
  ASSERT_TRUE(Until([&] { return anim("Spawner").PlayCount("shipcome") == 1; }, 1));
  EXPECT_NEAR(world().time().time, 3.0 + 0.12 + 1.0, 0.05);
  EXPECT_EQ(spawner().nextSpawnTime, 0.0f);
  // The ship's animation brings the guest 0.1 s later, at the spawn point.
  EXPECT_EQ(lm().clients.size(), 0u);
  Seconds(0.12);
  ASSERT_EQ(lm().clients.size(), 1u);
  EXPECT_TRUE(guest(0).gameObject().activeSelf());
  EXPECT_NEAR(glm::length(guest(0).MyTransform().position() - Vec3(0, 0, 12)), 0, 0.2f);
}

TEST_F(SpawnerRoomTest, ShipsByCapAndPeriod) {
  struct Case {
    int cap;  // starting cap, before the desk adds 7; -7 leaves it at 0
    float period;
    double seconds;
    int ships;
  };
  for (const Case& c : {Case{-7, 0.5f, 5, 0}, Case{0, 1, 3.3, 3}, Case{0, 0, 0.2, 10}}) {
    Reset();
    spawned.clear();
    GuestLevel l;
    l.maxClients = c.cap;
    l.period = c.period;
    l.pool = 0;
    Load(GuestScene(l));
    Physics(6);
    const int64_t before = anim("Spawner").PlayCount("shipcome");
    Seconds(c.seconds);
    EXPECT_EQ(anim("Spawner").PlayCount("shipcome") - before, c.ships) << c.cap << " " << c.period;
  }
}

TEST_F(SpawnerRoomTest, SpawnTakesTheFirstInactiveGuestAndNothingWhenAllAreOut) {
  GuestLevel l;
  l.pool = 3;
  LoadLevel(l);
  Find("Guest0")->SetActive(true);
  spawner().Spawn();
  EXPECT_TRUE(Find("Guest1")->activeSelf());
  EXPECT_FALSE(Find("Guest2")->activeSelf());
  spawner().Spawn();
  EXPECT_EQ(lm().clients.size(), 3u);
  spawner().Spawn();
  EXPECT_EQ(lm().clients.size(), 3u);
}

TEST_F(SpawnerRoomTest, ARoomPutsItsPodBackOnlyWhenEveryStationIsReady) {
  LoadLevel();
  Room& room = *Get<Room>("Room1");
  LevelManager::Remove(lm().podSpots, &station("Room1/Pod"));
  station("Room1/Pod").isReady = true;
  station("Room1/Lamp").isReady = false;
  room.CheckedIfReady();
  EXPECT_TRUE(lm().podSpots.empty());
  station("Room1/Lamp").isReady = true;
  room.CheckedIfReady();
  EXPECT_EQ(lm().podSpots.size(), 1u);
  room.CheckedIfReady();
  EXPECT_EQ(lm().podSpots.size(), 1u);  // listed once
  // With no stations listed it puts its pod back at the first check.
  LevelManager::Remove(lm().podSpots, &station("Room1/Pod"));
  room.myUseObjects.clear();
  station("Room1/Pod").isReady = false;
  room.CheckedIfReady();
  EXPECT_EQ(lm().podSpots.size(), 1u);
}

TEST_F(SpawnerRoomTest, OnlyARoomBuiltTwoSecondsOrMoreAfterTheStartCreatesItsEffect) {
  LoadLevel();
  auto effects = [&] {
    std::vector<Vec3> at;
    for (Object* o : world().roots())
      if (o->name == "Fx" && !o->destroyPending()) at.push_back(o->transform().position());
    return at;
  };
  EXPECT_TRUE(effects().empty());  // Room1 was there at load
  Seconds(2);
  Find("LateRoom")->SetActive(true);
  Physics(1);
  const std::vector<Vec3> at = effects();
  ASSERT_EQ(at.size(), 1u);
  EXPECT_LT(glm::length(at[0] - Vec3(3, 0, 3)), 1e-4f);
}

TEST_F(SpawnerRoomTest, ARoomBuiltDuringPlayShowsItsTutorialObjects) {
  LoadLevel();
  Room& room = *Get<Room>("Room1");
  Object* tut = world().CreateObject("Tut");
  Object* arrow = world().CreateObject("Arrow");
  tut->SetActive(false);
  arrow->SetActive(false);
  room.tutArrow = arrow;
  station("Room1/Pod").isReady = station("Room1/Lamp").isReady = true;
  room.CheckedIfReady();  // no tutCreate: the arrow stays hidden
  EXPECT_FALSE(arrow->activeSelf());
  room.tutCreate = tut;
  room.CheckedIfReady();
  EXPECT_TRUE(tut->activeSelf());
  EXPECT_TRUE(arrow->activeSelf());
}

}  // namespace
}  // namespace orbit::test
