// Service stations: registration by kind, which guests they take, the service countdown, pick-up and disabling.
#include <gtest/gtest.h>

#include "support/game/GameScenes.h"

namespace orbit::test {
namespace {

using B = Client::Behaviour;

class UseObjectTest : public GuestWorld {
protected:
  // Puts a guest inside a volume from the next step on, in the given state, and lets the volume see it.
  void Enter(Client& g, Vec3 at, B state) {
    g.behaviour = state;
    g.MyTransform().SetPosition(at);
    g.agent->SetEnabled(false);  // stands where it is put
    Physics(1);
  }
  void Leave(Client& g) {
    g.MyTransform().SetPosition({30, 0, 30});
    Physics(1);
  }
};

TEST_F(UseObjectTest, StationsRegisterByKindATenthOfASecondAfterStart) {
  Load(GuestScene({}));
  Physics(4);
  EXPECT_TRUE(lm().receptions.empty());
  Physics(2);
  EXPECT_EQ(lm().receptions.size(), 1u);
  EXPECT_TRUE(lm().isReceptionQueue1);
  EXPECT_FALSE(lm().isReceptionQueue2);
  EXPECT_EQ(lm().maxClientsCount, 7);
  EXPECT_EQ(lm().podSpots.size(), 1u);
  EXPECT_EQ(lm().spaceShips.size(), 1u);
  EXPECT_TRUE(lm().o2podSpots.empty());
  EXPECT_FALSE(lm().isO2Queue1);
  // The O2 bay, built later, registers 0.1 s after it comes in.
  Find("O2Bay")->SetActive(true);
  Physics(6);
  EXPECT_EQ(lm().o2podSpots.size(), 1u);
  EXPECT_TRUE(lm().isO2Queue1);
  // A desk registered again (as a room's main station would be) adds 7 more to the cap but is listed once.
  station("Desk1").AddToList();
  EXPECT_EQ(lm().maxClientsCount, 14);
  EXPECT_EQ(lm().receptions.size(), 1u);
  // Deactivating and activating again does not register a second time.
  Find("Desk1")->SetActive(false);
  Find("Desk1")->SetActive(true);
  Physics(10);
  EXPECT_EQ(lm().maxClientsCount, 14);
}

TEST_F(UseObjectTest, ADeskTakesOnlyGuestsOfItsQueueAndALaterOneTakesItOverMidService) {
  GuestLevel l;
  l.desk2 = true;
  l.deskTime = 1;
  LoadLevel(l);
  Client& a = SpawnOne();
  Client& b = SpawnOne();
  const Vec3 atDesk1{0, 0, 2};
  Enter(a, atDesk1, B::receptionQueue2);
  EXPECT_EQ(station("Desk1").myClient.Get(), nullptr);
  EXPECT_FALSE(station("Desk1").inUse);
  Leave(a);
  Enter(a, atDesk1, B::receptionQueue1);
  EXPECT_EQ(station("Desk1").myClient.Get(), &a);
  EXPECT_TRUE(station("Desk1").inUse);
  EXPECT_EQ(a.targetPosition.Get(), &Find("Desk1/Seat")->transform());
  Physics(20);  // 0.4 s of service
  const float left = station("Desk1").CurrentTime();
  EXPECT_NEAR(left, 0.6f, 0.03f);
  Enter(b, atDesk1, B::receptionQueue1);
  EXPECT_EQ(station("Desk1").myClient.Get(), &b);
  EXPECT_LT(station("Desk1").CurrentTime(), left);  // not restarted
  // The service ends: the job starts and the desk's guest is sent to the after-service point.
  ASSERT_TRUE(Until([&] { return !station("Desk1").inUse; }, 1));
  EXPECT_TRUE(job("Desk1").myCollider->enabled());
  EXPECT_EQ(b.targetAfterJobPosition.Get(), &Find("Desk1/After")->transform());
  EXPECT_EQ(station("Desk1").myClient.Get(), &b);  // a desk keeps its guest for its job
  EXPECT_FLOAT_EQ(station("Desk1").CurrentTime(), 1.0f);
}

TEST_F(UseObjectTest, WithNoServiceTimeTheServiceEndsInTheFirstFrameAfterTheGuestArrives) {
  GuestLevel l;
  l.deskTime = 0;
  LoadLevel(l);
  Client& a = SpawnOne();
  Enter(a, {0, 0, 2}, B::receptionQueue1);
  EXPECT_TRUE(job("Desk1").myCollider->enabled());
  EXPECT_FALSE(station("Desk1").inUse);
}

TEST_F(UseObjectTest, APodServesOnlyTheGuestThatReservedIt) {
  LoadLevel();
  Client& a = SpawnOne();
  Client& b = SpawnOne();
  a.roomKeysAmount = 1;
  a.ReceptionJob1();
  ASSERT_EQ(station("Room1/Pod").myClient.Get(), &a);
  Enter(b, {-6, 0, -6}, B::podJob);
  EXPECT_FALSE(station("Room1/Pod").inUse);
  EXPECT_TRUE(b.agent->enabled() == false);  // as the test left it: the pod did nothing to it
  EXPECT_EQ(anim("Room1/Pod").PlayCount("door"), 0);
  Leave(b);
  a.agent->SetEnabled(true);
  ASSERT_TRUE(Until([&] { return station("Room1/Pod").inUse; }));
  EXPECT_FALSE(a.agent->enabled());
  EXPECT_TRUE(anim(a.gameObject().Path()).GetBool("sleep"));
}

TEST_F(UseObjectTest, ASpaceshipPointListsEachLeaverOnceAndTheShipTakesThemAll) {
  LoadLevel();
  Client& a = SpawnOne();
  Client& b = SpawnOne();
  const Vec3 point{-6, 0, 8};
  // A ship with nobody waiting changes nothing.
  Find("Ship")->transform().SetPosition(point);
  Physics(1);
  EXPECT_EQ(lm().clients.size(), 2u);
  Find("Ship")->transform().SetPosition({-6, 0, 30});
  Physics(1);
  // A queueing guest is ignored; a leaving one stops and is listed once however often it comes in.
  Enter(a, point, B::receptionQueue1);
  EXPECT_TRUE(station("ShipPoint").leavers.empty());
  Leave(a);
  for (int i = 0; i < 2; ++i) {
    Enter(a, point, B::backToSpaceShip);
    EXPECT_EQ(a.behaviour, B::wait);
    Leave(a);
  }
  Enter(b, point, B::backToSpaceShip);
  EXPECT_EQ(station("ShipPoint").leavers.size(), 2u);
  EXPECT_EQ(anim("ShipPoint").PlayCount("pickupcome"), 3);
  Find("Ship")->transform().SetPosition(point);
  Physics(1);
  EXPECT_FALSE(a.gameObject().activeSelf());
  EXPECT_FALSE(b.gameObject().activeSelf());
  EXPECT_TRUE(lm().clients.empty());
  EXPECT_TRUE(station("ShipPoint").leavers.empty());
}

TEST_F(UseObjectTest, DisablingAPodSendsItsSleeperHomeAndTakesThePodOffTheFreeList) {
  LoadLevel();
  Client& a = SpawnOne();
  a.roomKeysAmount = 1;
  a.ReceptionJob1();
  ASSERT_TRUE(Until([&] { return station("Room1/Pod").inUse; }));
  a.o2KeysCount = 1;
  Find("Room1/Pod")->SetActive(false);
  EXPECT_EQ(a.behaviour, B::backToSpaceShip);
  EXPECT_EQ(a.targetSpaceShipSpot.Get(), &Find("ShipPoint")->transform());
  EXPECT_EQ(a.roomKeysAmount + a.o2KeysCount, 0);
  EXPECT_FALSE(anim(a.gameObject().Path()).GetBool("sleep"));
  EXPECT_TRUE(a.agent->enabled());
  EXPECT_FALSE(a.newPosOnJob || a.cameToPosAfterJob);
  EXPECT_EQ(a.targetPodSpot.Get(), nullptr);
  EXPECT_EQ(station("Room1/Pod").myClient.Get(), nullptr);
  EXPECT_TRUE(lm().podSpots.empty());
  Find("Room1/Pod")->SetActive(true);
  Physics(10);
  EXPECT_TRUE(lm().podSpots.empty());  // registration at start happens once
}

TEST_F(UseObjectTest, DisablingOtherStationsChangesNoList) {
  GuestLevel l;
  l.o2 = true;
  LoadLevel(l);
  for (const char* path : {"Desk1", "ShipPoint", "O2Bay/O2Pod", "Room1/Lamp"}) Find(path)->SetActive(false);
  EXPECT_EQ(lm().receptions.size(), 1u);
  EXPECT_EQ(lm().spaceShips.size(), 1u);
  EXPECT_EQ(lm().o2podSpots.size(), 1u);
  EXPECT_EQ(lm().podSpots.size(), 1u);
}

TEST_F(UseObjectTest, AWakingGuestGoesHomeWhenTheO2QueueIsClosedOrFull) {
  struct Case {
    bool o2;
    int alreadyQueued;
    B expected;
  };
  for (const Case& c : {Case{false, 0, B::backToSpaceShip}, Case{true, 3, B::backToSpaceShip},
                        Case{true, 2, B::o2Queue1}}) {
    Reset();
    spawned.clear();
    GuestLevel l;
    l.o2 = c.o2;
    l.pool = 5;
    LoadLevel(l);
    for (int i = 0; i < c.alreadyQueued; ++i) lm().o2Queue1Clients.emplace_back(&SpawnOne());
    Client& a = SpawnOne();
    a.roomKeysAmount = 1;
    a.ReceptionJob1();
    ASSERT_TRUE(Until([&] { return station("Room1/Pod").inUse; }));
    ASSERT_TRUE(Until([&] { return !station("Room1/Pod").inUse; }, 2));
    EXPECT_EQ(a.behaviour, c.expected) << c.o2 << " " << c.alreadyQueued;
    EXPECT_EQ(station("Room1/Pod").myClient.Get(), nullptr);
  }
}

}  // namespace
}  // namespace orbit::test
