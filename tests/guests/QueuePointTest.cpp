// Queue points: places at the tail, the ripple when the head leaves, O2 keys at the head, who is left alone.
#include <gtest/gtest.h>

#include <map>

#include "support/game/GameScenes.h"

namespace orbit::test {
namespace {

using B = Client::Behaviour;

class QueuePointTest : public GuestWorld {
protected:
  // Spawns n guests into queue 1 and lets them walk to their points (the desk serves for a long time).
  std::vector<Client*> LineUp(int n) {
    std::vector<Client*> line;
    for (int i = 0; i < n; ++i) {
      line.push_back(&SpawnOne());
      Seconds(0.5);
    }
    EXPECT_TRUE(Until([&] {
      for (int i = 0; i < n; ++i)
        if (line[size_t(i)]->nextReception_1_QueueSpot != i || line[size_t(i)]->agent->speed > 0) return false;
      return true;
    }, 20));
    return line;
  }
};

TEST_F(QueuePointTest, WhenTheHeadLeavesTheLineRipplesForwardOneGuestEveryFifthOfASecond) {
  GuestLevel l;
  l.deskTime = 100;
  l.pool = 4;
  LoadLevel(l);
  std::vector<Client*> line = LineUp(4);
  for (Client* c : line) EXPECT_EQ(c->agent->avoidancePriority, 1);  // every one came in at the tail
  // The head gets its key and walks off the head point.
  line[0]->roomKeysAmount = 1;
  line[0]->ReceptionJob1();
  std::map<int, double> movedAt;
  const double t0 = world().time().time;
  ASSERT_TRUE(Until([&] {
    for (int i = 1; i < 4; ++i)
      if (!movedAt.count(i) && line[size_t(i)]->nextReception_1_QueueSpot == i - 1) movedAt[i] = world().time().time;
    return movedAt.size() == 3;
  }, 3));
  ASSERT_EQ(lm().receptionQueue1Clients.size(), 3u);
  const double left = movedAt[1];
  EXPECT_NEAR(movedAt[2] - left, 0.2, 0.021);
  EXPECT_NEAR(movedAt[3] - left, 0.4, 0.021);
  EXPECT_LT(left - t0, 1.0);
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(line[size_t(i)]->targetReceptionQueue_1_Pos.Get(), &Find("Q1/P" + std::to_string(i - 1))->transform());
    EXPECT_EQ(line[size_t(i)]->behaviour, B::receptionQueue1);
  }
  // The next guest reaches the desk and takes it.
  ASSERT_TRUE(Until([&] { return station("Desk1").myClient.Get() == line[1]; }, 3));
}

TEST_F(QueuePointTest, PassersByAreLeftAloneExceptForTheirPriority) {
  GuestLevel l;
  l.o2 = true;
  LoadLevel(l);
  Client& g = SpawnOne();
  g.agent->SetEnabled(false);
  struct Case {
    const char* point;
    B state;
    int priority;
  };
  for (const Case& c : {Case{"Q1/P3", B::podJob, 1}, Case{"Q1/P0", B::podJob, 1}, Case{"Q1/P3", B::backToSpaceShip, 42},
                        Case{"O2Q/P0", B::backToSpaceShip, 42}, Case{"O2Q/P2", B::podJob, 1}, Case{"Q1/P1", B::receptionQueue1, 42}}) {
    g.behaviour = c.state;
    g.agent->avoidancePriority = 42;
    g.nextReception_1_QueueSpot = 7;
    g.MyTransform().SetPosition(Find(c.point)->transform().position());
    Physics(1);
    EXPECT_EQ(g.agent->avoidancePriority, c.priority) << c.point << " " << int(c.state);
    EXPECT_EQ(g.behaviour, c.state) << c.point;
    EXPECT_EQ(g.nextReception_1_QueueSpot, 7) << c.point;
    EXPECT_FALSE(anim(g.gameObject().Path()).GetBool("bored"));
    g.MyTransform().SetPosition({30, 0, 30});
    Physics(1);
  }
}

TEST_F(QueuePointTest, AGuestLeavingTheHeadOutsideTheListStillMovesEveryoneUp) {
  GuestLevel l;
  l.deskTime = 100;
  l.pool = 3;
  LoadLevel(l);
  std::vector<Client*> line = LineUp(2);
  Client& stranger = SpawnOne();
  LevelManager::Remove(lm().receptionQueue1Clients, &stranger);
  stranger.agent->SetEnabled(false);
  stranger.behaviour = B::podJob;
  line[1]->nextReception_1_QueueSpot = 5;  // marks whether it is sent again
  stranger.MyTransform().SetPosition(Find("Q1/P0")->transform().position());
  Physics(1);
  stranger.MyTransform().SetPosition({30, 0, 30});
  Physics(1);
  Seconds(0.25);
  EXPECT_EQ(line[1]->nextReception_1_QueueSpot, 1);
  EXPECT_EQ(lm().receptionQueue1Clients.size(), 2u);
}

TEST_F(QueuePointTest, AGuestFurtherBackPushedThroughTheHeadKeepsItsPlaceInLine) {
  GuestLevel l;
  l.deskTime = 100;
  l.pool = 3;
  LoadLevel(l);
  std::vector<Client*> line = LineUp(3);
  Client& second = *line[1];
  second.agent->SetEnabled(false);
  const Vec3 home = second.MyTransform().position();
  second.MyTransform().SetPosition(Find("Q1/P0")->transform().position());
  Physics(1);
  second.MyTransform().SetPosition(home);
  Physics(1);
  Seconds(0.5);
  ASSERT_EQ(lm().receptionQueue1Clients.size(), 3u);
  EXPECT_EQ(lm().receptionQueue1Clients[1].Get(), &second);
  EXPECT_EQ(second.nextReception_1_QueueSpot, 1);
  EXPECT_EQ(line[2]->nextReception_1_QueueSpot, 2) << "nobody moved up";
  // The head walking off still takes itself off, whatever its state.
  line[0]->agent->SetEnabled(false);
  line[0]->MyTransform().SetPosition({30, 0, 30});
  Physics(1);
  ASSERT_EQ(lm().receptionQueue1Clients.size(), 2u);
  EXPECT_EQ(lm().receptionQueue1Clients[0].Get(), &second);
}

TEST_F(QueuePointTest, AtTheO2HeadAGuestWaitsBoredUntilAnO2PodIsRefilled) {
  GuestLevel l;
  l.o2 = true;
  l.pool = 2;
  LoadLevel(l);
  UseObject& pod = station("O2Bay/O2Pod");
  lm().o2podSpots.clear();  // the only O2 pod is still empty
  Client& g = SpawnOne();
  LevelManager::Remove(lm().receptionQueue1Clients, &g);
  g.FindO2Queue1();
  g.O2Job1();
  ASSERT_EQ(g.behaviour, B::o2Queue1);
  ASSERT_TRUE(Until([&] { return g.nextO2_1_QueueSpot == 0 && g.agent->speed == 0; }, 10));
  Seconds(1);
  EXPECT_EQ(g.behaviour, B::o2Queue1);
  EXPECT_EQ(g.o2KeysCount, 0);
  EXPECT_TRUE(anim(g.gameObject().Path()).GetBool("bored"));
  // The player loads a pack: the pod is free again and the head point sees the guest enter anew.
  job("O2Bay/O2Pod").StartJob();
  player().o2Amount = 1;
  PutPlayerAt("O2Bay/O2Pod/Job");
  ASSERT_TRUE(Until([&] { return g.behaviour == B::podO2Job; }, 3));
  EXPECT_EQ(g.o2KeysCount, 1);
  EXPECT_EQ(pod.myClient.Get(), &g);
  EXPECT_TRUE(lm().o2podSpots.empty());
  // Walking off the head with its key ends the boredom and the line.
  ASSERT_TRUE(Until([&] { return lm().o2Queue1Clients.empty(); }, 3));
  EXPECT_FALSE(anim(g.gameObject().Path()).GetBool("bored"));
}

TEST_F(QueuePointTest, TheO2HeadGivesNoSecondKeyAndKeepsAGuestWithoutOneInLine) {
  GuestLevel l;
  l.o2 = true;
  LoadLevel(l);
  Client& g = SpawnOne();
  LevelManager::Remove(lm().receptionQueue1Clients, &g);
  g.agent->SetEnabled(false);
  g.FindO2Queue1();
  g.o2KeysCount = 1;
  g.behaviour = B::o2Queue1;
  g.MyTransform().SetPosition(Find("O2Q/P0")->transform().position());
  Physics(1);
  EXPECT_EQ(g.o2KeysCount, 1);
  EXPECT_EQ(g.behaviour, B::o2Queue1);
  EXPECT_EQ(lm().o2podSpots.size(), 1u);
  // Pushed off the head without a key: it stays in the line.
  g.MyTransform().SetPosition({30, 0, 30});
  Physics(1);
  EXPECT_EQ(lm().o2Queue1Clients.size(), 1u);
}

// The head point is switched off and on when a pod is refilled; a guest with its key that is out of the point by
// the next step is never seen leaving it. The O2 pod takes it off the line when it arrives, so the next guest
// still moves up to the head.
TEST_F(QueuePointTest, AGuestWhoseLeaveFromTheO2HeadWasMissedIsTakenOffTheLineAtItsPod) {
  GuestLevel l;
  l.o2 = true;
  l.pool = 2;
  LoadLevel(l);
  lm().o2podSpots.clear();
  std::vector<Client*> line;
  for (int i = 0; i < 2; ++i) {
    Client& g = SpawnOne();
    LevelManager::Remove(lm().receptionQueue1Clients, &g);
    g.FindO2Queue1();
    g.O2Job1();
    line.push_back(&g);
    Seconds(0.5);
  }
  ASSERT_TRUE(Until([&] { return line[0]->nextO2_1_QueueSpot == 0 && line[1]->nextO2_1_QueueSpot == 1 &&
                                 line[0]->agent->speed == 0 && line[1]->agent->speed == 0; }, 15));
  // The head gets its key and is off the point before the physics sees the point again.
  LevelManager::AddUnique(lm().o2podSpots, &station("O2Bay/O2Pod"));
  line[0]->o2KeysCount = 1;
  line[0]->O2Job1();
  Collider& head = *Get<Collider>("O2Q/P0");
  head.SetEnabled(false);
  head.SetEnabled(true);
  line[0]->MyTransform().SetPosition(Find("O2Q/P0")->transform().position() + Vec3(0, 0, -1.2f));
  Physics(2);
  ASSERT_EQ(lm().o2Queue1Clients.size(), 2u) << "the leave was missed";
  ASSERT_TRUE(Until([&] { return station("O2Bay/O2Pod").inUse; }, 5));
  EXPECT_EQ(lm().o2Queue1Clients.size(), 1u);
  EXPECT_FALSE(anim(line[0]->gameObject().Path()).GetBool("bored"));
  ASSERT_TRUE(Until([&] { return line[1]->nextO2_1_QueueSpot == 0; }, 2)) << "the next guest moves up to the head";
}

}  // namespace
}  // namespace orbit::test
