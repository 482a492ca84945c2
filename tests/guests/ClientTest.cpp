// Guests: the queue choice (and waiting when no queue has room), steering stops, turning, glides and the first key.
#include <gtest/gtest.h>

#include "support/game/GameScenes.h"
#include "platform/World.h"

namespace orbit::test {
namespace {

using B = Client::Behaviour;

class ClientTest : public GuestWorld {};

TEST_F(ClientTest, GuestsJoinOnlyOpenQueuesWithRoomAndWaitWithoutSpinningWhenNoneHasRoom) {
  GuestLevel l;
  l.desk1 = false;
  l.desk2 = true;
  l.pool = 6;
  LoadLevel(l);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(SpawnOne().behaviour, B::receptionQueue2) << i;
  EXPECT_EQ(lm().receptionQueue2Clients.size(), 4u);
  // Every queue full or closed: the newcomer stands in wait (the draw would never end).
  Client& late = SpawnOne();
  EXPECT_EQ(late.behaviour, B::wait);
  EXPECT_TRUE(late.waitingForQueue());
  EXPECT_EQ(lm().clients.size(), 5u);
  Seconds(1);
  EXPECT_EQ(late.behaviour, B::wait);
  EXPECT_FLOAT_EQ(late.agent->speed, 0.0f);
  // A desk opening gives it room: it chooses again at the next physics step.
  Find("Desk1")->SetActive(true);
  ASSERT_TRUE(Until([&] { return late.behaviour != B::wait; }, 1));
  EXPECT_EQ(late.behaviour, B::receptionQueue1);
  EXPECT_FALSE(late.waitingForQueue());
  EXPECT_EQ(late.targetReceptionQueue_1_Pos.Get(), &Find("Q1/P3")->transform());
  EXPECT_EQ(late.nextReception_1_QueueSpot, 3);
}

TEST_F(ClientTest, TheChoiceSpreadsOverOpenQueuesWithRoom) {
  GuestLevel l;
  l.desk2 = true;
  l.pool = 8;
  LoadLevel(l);
  for (int i = 0; i < 8; ++i) SpawnOne();
  EXPECT_EQ(lm().receptionQueue1Clients.size(), 4u);
  EXPECT_EQ(lm().receptionQueue2Clients.size(), 4u);
}

TEST_F(ClientTest, AGuestStandsWithinItsStopDistanceAndWalksBeyondIt) {
  LoadLevel();
  Client& g = SpawnOne();
  Transform& target = Find("Room1/Pod")->transform();
  struct Case {
    B state;
    float distance;
    bool walks;
  };
  // Pods stop within 1.0, queue points within 0.05, the spaceship point within 0.3; wait always stands.
  for (const Case& c : {Case{B::podJob, 0.95f, false}, Case{B::podJob, 1.1f, true}, Case{B::backToSpaceShip, 0.25f, false},
                        Case{B::backToSpaceShip, 0.4f, true}, Case{B::receptionQueue1, 0.04f, false},
                        Case{B::receptionQueue1, 0.1f, true}, Case{B::wait, 5.0f, false}}) {
    g.behaviour = c.state;
    g.targetPodSpot = &target;
    g.targetSpaceShipSpot = &target;
    g.targetReceptionQueue_1_Pos = &target;
    g.MyTransform().SetPosition(target.position() + Vec3(c.distance, 0, 0));
    Physics(1);
    EXPECT_EQ(g.agent->speed > 0, c.walks) << int(c.state) << " at " << c.distance;
  }
  // No target: stands.
  g.behaviour = B::podJob;
  g.targetPodSpot = nullptr;
  Physics(1);
  EXPECT_FLOAT_EQ(g.agent->speed, 0.0f);
  // A disabled agent is not steered at all; its speed stays as it was.
  g.targetPodSpot = &target;
  g.agent->speed = 1.25f;
  g.agent->SetEnabled(false);
  Physics(1);
  EXPECT_FLOAT_EQ(g.agent->speed, 1.25f);
}

TEST_F(ClientTest, AStandingGuestTurnsOnlyItsHeadFastAndAWalkingOneTurnsItsBodySlowly) {
  LoadLevel();
  Client& g = SpawnOne();
  g.behaviour = B::wait;
  Physics(2);
  Transform& head = *g.headTransform;
  Transform& body = g.MyTransform();
  const Quat bodyBefore = body.rotation();
  head.SetRotation(Math::Euler(0, 90, 0) * body.rotation());
  Physics(1);  // one frame of 0.02 s: at most 6 degrees
  EXPECT_NEAR(Math::Angle(head.rotation(), body.rotation()), 84.0f, 0.05f);
  EXPECT_LT(Math::Angle(body.rotation(), bodyBefore), 1e-3f);
  // Walking along +x from facing +z: the body turns at 30 degrees a second.
  g.behaviour = B::podJob;
  g.targetPodSpot = &Find("Spawn")->transform();
  g.MyTransform().SetPosition({-20, 0, 12});
  body.SetRotation(Math::Identity());
  Physics(2);
  const Quat before = body.rotation();
  Physics(10);
  EXPECT_NEAR(Math::Angle(before, body.rotation()), 6.0f, 0.05f);
}

TEST_F(ClientTest, AGuestInAPodIsNotSteeredButItsGlideRunsAndEnds) {
  GuestLevel l;
  l.podTime = 5;
  LoadLevel(l);
  Client& g = SpawnOne();
  g.roomKeysAmount = 1;
  g.ReceptionJob1();
  ASSERT_TRUE(Until([&] { return station("Room1/Pod").inUse; }));
  EXPECT_TRUE(g.newPosOnJob);
  ASSERT_TRUE(Until([&] { return !g.newPosOnJob; }, 3));
  EXPECT_LT(glm::length(g.MyTransform().position() - Find("Room1/Pod/Seat")->transform().position()), 0.15f);
  EXPECT_TRUE(station("Room1/Pod").inUse);
}

TEST_F(ClientTest, OnlyTheFirstKeyEverHandedOutAtDesk1IsShownOnCamera) {
  GuestLevel l;
  l.desk2 = true;
  l.pool = 3;
  LoadLevel(l);
  Client& a = SpawnOne();
  a.roomKeysAmount = 1;
  a.ReceptionJob2();
  EXPECT_FALSE(world().preferences().HasKey("client1"));
  EXPECT_EQ(a.behaviour, B::podJob);
  Client& b = SpawnOne();
  b.roomKeysAmount = 1;
  const size_t before = world().runningSequences();
  b.ReceptionJob1();
  EXPECT_EQ(world().preferences().GetInt("client1", 0), 1);
  EXPECT_EQ(world().runningSequences(), before + 1);
  Client& c = SpawnOne();
  c.roomKeysAmount = 1;
  c.ReceptionJob1();
  EXPECT_EQ(world().runningSequences(), before + 1);
}

TEST_F(ClientTest, AGuestHoldingItsPodKeepsItWhenTheLineMovesUpUnderIt) {
  LoadLevel();
  Client& g = SpawnOne();
  g.roomKeysAmount = 1;
  g.ReceptionJob1();
  ASSERT_EQ(g.behaviour, B::podJob);
  // The rule runs again (the head point moves the line up): no second pod is taken, none is lost.
  LevelManager::AddUnique(lm().podSpots, &station("Room1/Lamp"));
  g.ReceptionJob1();
  EXPECT_EQ(g.targetPodSpot.Get(), &Find("Room1/Pod")->transform());
  EXPECT_EQ(lm().podSpots.size(), 1u);
}

TEST_F(ClientTest, QueueSpotsBelowZeroAreIgnored) {
  GuestLevel l;
  l.o2 = true;
  LoadLevel(l);
  Client& g = SpawnOne();
  g.FindO2Queue1();
  Transform* tail = g.targetO2Queue_1_Pos.Get();
  ASSERT_EQ(tail, &Find("O2Q/P2")->transform());
  g.RamdomO2_1_QueueSpot(-1);
  EXPECT_EQ(g.targetO2Queue_1_Pos.Get(), tail);
  EXPECT_EQ(g.nextO2_1_QueueSpot, 2);
  g.RamdomO2_1_QueueSpot(1);
  EXPECT_EQ(g.targetO2Queue_1_Pos.Get(), &Find("O2Q/P1")->transform());
  g.RamdomReception_1_QueueSpot(-3);
  EXPECT_EQ(g.nextReception_1_QueueSpot, 3);
}

}  // namespace
}  // namespace orbit::test
