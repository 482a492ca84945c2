// The first level's effects: a pod room built in play bursts into view, a pod glows as its guest climbs in, and a
// cleaned pod sparkles where its job was done; each burst removes itself.
#include <gtest/gtest.h>

#include "support/game/GameScenes.h"
#include "platform/ParticleSystem.h"

namespace orbit::test {
namespace {

class Level1EffectsTest : public WorldTest {
protected:
  void SetUp() override {
    WorldTest::SetUp();
    world().LoadSceneNow("Level_1");
    RunFor(2.5);  // the level is ready: built places get their effects from now on
  }
  // Live copies of an effect template, by their name.
  // The copies on show: one whose time is up is destroyed or parked for reuse, switched off.
  std::vector<Object*> Copies(const std::string& name) {
    std::vector<Object*> out;
    world().ForEach<ParticleSystem>([&](ParticleSystem& p) {
      Object& o = p.gameObject();
      if (o.name == name && !o.destroyPending() && o.activeInHierarchy()) out.push_back(&o);
    });
    return out;
  }
  void PutPlayer(Vec3 at) {
    Player& p = *world().FindObjectOfType<Player>();
    p.MyTransform().SetPosition(at);
    p.pos = at;
  }
};

TEST_F(Level1EffectsTest, ARoomBuiltInPlayBurstsAndAPodGlowsAndSparklesWhenCleaned) {
  Object& room = *Find("Guests/Room1");
  room.SetActive(true);
  Step(1);
  std::vector<Object*> bursts = Copies("Fx_RoomCreate");
  ASSERT_EQ(bursts.size(), 1u);
  EXPECT_LT(glm::length(bursts[0]->transform().position() - room.transform().position()), 1e-4f);
  RunFor(0.2);
  EXPECT_GT(bursts[0]->GetComponent<ParticleSystem>()->particleCount(), 20);
  RunFor(2.0);
  EXPECT_TRUE(Copies("Fx_RoomCreate").empty()) << "it removed itself";

  // A guest climbs into the pod it reserved.
  UseObject& pod = *Get<UseObject>("Guests/Room1/Pod");
  ParticleSystem* glow = pod.myPS.Get();
  ASSERT_NE(glow, nullptr);
  EXPECT_FALSE(glow->isPlaying());
  Client& g = *Get<Client>("Guests/Pool/Guest_00");
  g.gameObject().SetActive(true);
  LevelManager::Remove(LevelManager::instance->podSpots, &pod);
  pod.myClient = &g;
  g.MyTransform().SetPosition(pod.transform().position());
  Step(2);
  ASSERT_TRUE(pod.inUse);
  EXPECT_TRUE(glow->isPlaying());
  EXPECT_GT(glow->particleCount(), 0);

  // Its sleep over, the pod's cleaning job waits; the player cleans it and it sparkles where the job stands.
  Job& clean = *Get<Job>("Guests/Room1/Pod/Job");
  ASSERT_TRUE(RunUntil([&] { return clean.myCollider->enabled(); }, 10));
  PutPlayer(clean.transform().position());
  ASSERT_TRUE(RunUntil([&] { return !Copies("Fx_JobDone").empty(); }, 5));
  EXPECT_TRUE(pod.isReady);
  Object& sparkle = *Copies("Fx_JobDone")[0];
  EXPECT_LT(glm::length(sparkle.transform().position() - clean.transform().position()), 1e-4f);
  RunFor(1.5);
  EXPECT_TRUE(Copies("Fx_JobDone").empty());
}

// Staff hired in play arrive in a burst of their own, which goes with them and removes itself; the next hire's
// burst is the same copy shown again, so a hire builds nothing new.
TEST_F(Level1EffectsTest, StaffHiredInPlayArriveInABurst) {
  Object& cleaner = *Find("Hotel/Cleaner1");
  cleaner.SetActive(true);
  Step(1);
  std::vector<Object*> bursts = Copies("Fx_StaffCreate");
  ASSERT_EQ(bursts.size(), 1u);
  EXPECT_EQ(bursts[0]->transform().parent(), &cleaner.transform());
  RunFor(2.0);
  EXPECT_TRUE(Copies("Fx_StaffCreate").empty());

  Object& next = *Find("Hotel/Cleaner2");
  const size_t objects = world().objectCount();
  next.SetActive(true);
  Step(1);
  const std::vector<Object*> again = Copies("Fx_StaffCreate");
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0], bursts[0]);
  EXPECT_EQ(again[0]->transform().parent(), &next.transform());
  EXPECT_LT(glm::length(again[0]->transform().position() - next.transform().position()), 1e-4f);
  EXPECT_GT(again[0]->GetComponent<ParticleSystem>()->particleCount(), 0) << "it bursts anew";
  EXPECT_EQ(world().objectCount(), objects);
}

}  // namespace
}  // namespace orbit::test
