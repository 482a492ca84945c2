// One guest's whole road through a small hotel, and the pool reused afterwards.
#include <gtest/gtest.h>

#include "support/game/GameScenes.h"

namespace orbit::test {
namespace {

using B = Client::Behaviour;

class GuestLoopTest : public GuestWorld {};

TEST_F(GuestLoopTest, AGuestChecksInSleepsUsesO2AndFliesHomeAndEveryJobPays) {
  GuestLevel l;
  l.o2 = true;
  LoadLevel(l);
  EXPECT_EQ(lm().maxClientsCount, 7);
  Client& g = SpawnOne();
  EXPECT_EQ(g.behaviour, B::receptionQueue1);
  EXPECT_EQ(lm().clients.size(), 1u);
  // Walks to the tail, takes its place (the head) and reaches the desk.
  ASSERT_TRUE(Until([&] { return station("Desk1").myClient.Get() == &g; }));
  EXPECT_EQ(g.nextReception_1_QueueSpot, 0);
  EXPECT_EQ(g.agent->avoidancePriority, 1);
  ASSERT_TRUE(Until([&] { return job("Desk1").myCollider->enabled(); }, 2));
  EXPECT_TRUE(Find("Desk1/Job/Canvas")->activeSelf());
  // The desk's job fills only while the player stands in it.
  Seconds(1);
  EXPECT_EQ(g.roomKeysAmount, 0);
  PutPlayerAt("Desk1/Job");
  ASSERT_TRUE(Until([&] { return g.behaviour == B::podJob; }, 2));
  EXPECT_EQ(g.roomKeysAmount, 1);
  EXPECT_EQ(pileOf("Desk1").itemAmount, 5);
  EXPECT_EQ(g.targetPodSpot.Get(), &Find("Room1/Pod")->transform());
  EXPECT_TRUE(lm().podSpots.empty());
  EXPECT_EQ(station("Room1/Pod").myClient.Get(), &g);
  EXPECT_FALSE(Find("Desk1/Job/Canvas")->activeSelf());
  PlayerAway();
  // Off the head point it leaves the line; in the pod it sleeps.
  ASSERT_TRUE(Until([&] { return station("Room1/Pod").inUse; }));
  EXPECT_TRUE(lm().receptionQueue1Clients.empty());
  EXPECT_FALSE(g.agent->enabled());
  EXPECT_TRUE(anim(g.gameObject().Path()).GetBool("sleep"));
  EXPECT_EQ(anim("Room1/Pod").PlayCount("door"), 1);
  Seconds(2.1);
  EXPECT_EQ(anim("Room1/Pod").PlayCount("door_close"), 1);
  // Waking: the pod (started once itself and once as a station of its room) pays its tips twice.
  ASSERT_TRUE(Until([&] { return g.behaviour == B::o2Queue1; }, 2));
  EXPECT_EQ(pileOf("Room1/Pod").itemAmount, 6);
  EXPECT_FALSE(anim(g.gameObject().Path()).GetBool("sleep"));
  EXPECT_TRUE(g.agent->enabled());
  EXPECT_FALSE(Find("Room1/Pod/Capsule")->activeSelf());
  EXPECT_EQ(lm().cleanSpots.size(), 2u);
  EXPECT_EQ(lm().o2Queue1Clients.size(), 1u);
  // At the O2 head it gets a key and takes the free O2 pod; the pod's job waits for a pack.
  ASSERT_TRUE(Until([&] { return g.behaviour == B::podO2Job; }));
  EXPECT_EQ(g.o2KeysCount, 1);
  EXPECT_TRUE(anim(g.gameObject().Path()).GetBool("bored"));
  ASSERT_TRUE(Until([&] { return g.behaviour == B::backToSpaceShip; }));
  EXPECT_FALSE(anim(g.gameObject().Path()).GetBool("bored"));
  EXPECT_TRUE(lm().o2Queue1Clients.empty());
  EXPECT_EQ(pileOf("O2Bay/O2Pod").itemAmount, 4);
  EXPECT_EQ(lm().loadSpots.size(), 1u);
  EXPECT_TRUE(lm().o2podSpots.empty());
  // Home: it waits at the point until the ship's body arrives.
  ASSERT_TRUE(Until([&] { return g.behaviour == B::wait; })) << int(g.behaviour) << " at " << g.transform().position().x << "," << g.transform().position().z << " target " << (g.targetSpaceShipSpot ? "set" : "none") << " agent " << g.agent->enabled() << " speed " << g.agent->speed << " newPos " << g.newPosOnJob;
  EXPECT_EQ(station("ShipPoint").leavers.size(), 1u);
  EXPECT_EQ(anim("ShipPoint").PlayCount("pickupcome"), 1);
  Find("Ship")->transform().SetPosition({-6, 0, 8});
  Physics(2);
  EXPECT_FALSE(g.gameObject().activeSelf());
  EXPECT_TRUE(lm().clients.empty());
  EXPECT_TRUE(station("ShipPoint").leavers.empty());

  // Cleaning the pod and its fixture puts the pod back; loading an O2 pack frees the O2 pod.
  PutPlayerAt("Room1/Pod/Job");
  ASSERT_TRUE(Until([&] { return job("Room1/Pod").TimeIsUp(); }, 2));
  EXPECT_TRUE(lm().podSpots.empty());
  PutPlayerAt("Room1/Lamp/Job");
  ASSERT_TRUE(Until([&] { return job("Room1/Lamp").TimeIsUp(); }, 2));
  ASSERT_EQ(lm().podSpots.size(), 1u);
  EXPECT_TRUE(lm().cleanSpots.empty());
  EXPECT_EQ(pileOf("Room1/Pod").itemAmount, 6);  // cleaning pays nothing
  player().o2Amount = 2;
  PutPlayerAt("O2Bay/O2Pod/Job");
  ASSERT_TRUE(Until([&] { return job("O2Bay/O2Pod").TimeIsUp(); }, 2));
  EXPECT_EQ(player().o2Amount, 1);
  EXPECT_EQ(lm().o2podSpots.size(), 1u);
  EXPECT_TRUE(lm().loadSpots.empty());
  EXPECT_FALSE(Find("O2Bay/O2Pod/Capsule")->activeSelf());
  Seconds(0.32);
  EXPECT_TRUE(Find("O2Bay/O2Pod/Capsule")->activeSelf());

  // The pool hands out the same guest again, fresh.
  PlayerAway();
  spawned.clear();
  Client& again = SpawnOne();
  EXPECT_EQ(&again, &g);
  EXPECT_EQ(again.behaviour, B::receptionQueue1);
  EXPECT_EQ(again.roomKeysAmount + again.o2KeysCount, 0);
  EXPECT_EQ(lm().clients.size(), 1u);
}

}  // namespace
}  // namespace orbit::test
