// Effect copies removed by the game's own timer: shown again from their template's pool, allocating nothing once warm.
#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "platform/EffectPool.h"
#include "platform/ParticleSystem.h"
#include "support/CountingAllocator.h"

namespace orbit::test {
namespace {

// Loads a scene whose one template, Burst, emits 8 particles living 0.4 s and carries a 0.5 s
// removal timer, so a copy's particles run out before the copy itself is parked.
class EffectPoolTest : public WorldTest {
protected:
  void SetUp() override {
    WorldTest::SetUp();
    Load(R"({"objects":[{"name":"Floor"}],"templates":[{"name":"Burst","behaviours":[
          {"type":"ParticleSystem","fields":{"playOnAwake":true,"duration":0,"burstCount":8,"lifetime":0.4,"maxParticles":8}},
          {"type":"DestroyScript","fields":{"time":0.5}}]}]})");
    burst = world().FindTemplate("Burst");
    ASSERT_NE(burst, nullptr);
  }
  EffectPool& pool() { return world().Service<EffectPool>(); }
  const Template* burst = nullptr;
};

TEST_F(EffectPoolTest, ACopyWhoseTimeIsUpIsShownAgainWhereTheNextSpawnAsksWithItsBurstAndTimeAnew) {
  Object* first = pool().Spawn(*burst, Vec3(1, 0, 0));
  Step();
  EXPECT_EQ(first->GetComponent<ParticleSystem>()->particleCount(), 8);
  // With the single step above, this stops just short of the 0.5 s timer; the next 0.1 s crosses
  // it.
  RunFor(0.45);
  EXPECT_TRUE(first->activeSelf());
  RunFor(0.1);
  EXPECT_FALSE(first->activeSelf()) << "parked once its 0.5 s are up";
  EXPECT_EQ(pool().parked(), 1u);

  Object* again = pool().Spawn(*burst, Vec3(0, 2, 0));
  EXPECT_EQ(again, first);
  EXPECT_TRUE(again->activeSelf());
  EXPECT_EQ(again->transform().position(), Vec3(0, 2, 0));
  // No step runs between the spawn and this check, so the new burst must be out by the time Spawn
  // returns.
  EXPECT_EQ(again->GetComponent<ParticleSystem>()->particleCount(), 8) << "it bursts again";
  // The only parked copy is in use again, so this call needs a second one, which also parks after
  // 0.5 s and is the one still counted at the end.
  EXPECT_NE(pool().Spawn(*burst, Vec3(0)), first) << "a copy on show is not handed out twice";
  RunFor(0.45);
  EXPECT_TRUE(again->activeSelf()) << "its time counts from this spawn";
  RunFor(0.1);
  EXPECT_FALSE(again->activeSelf());

  // A copy the world destroyed is forgotten, not handed out.
  world().Destroy(again);
  Step();
  EXPECT_EQ(pool().parked(), 1u);
  RunFor(1);
  EXPECT_EQ(pool().parked(), 1u);
}

TEST_F(EffectPoolTest, BurstsMadeAndRemovedEverySecondAllocateNothingOnceWarm) {
  // The copies overlap from 0.3 s to 0.5 s, and the second is due back at 0.8 s, so two copies
  // serve every round.
  auto spawnTwoASecond = [&](int seconds) {
    for (int s = 0; s < seconds; ++s) {
      pool().Spawn(*burst, Vec3(float(s), 0, 0));
      RunFor(0.3);
      pool().Spawn(*burst, Vec3(0, 0, float(s)));
      RunFor(0.7);
    }
  };
  // Warm-up must finish before the scope opens, or creating the copies would be counted.
  spawnTwoASecond(3);
  const size_t objects = world().objectCount();
  AllocationScope scope;
  spawnTwoASecond(10);
  EXPECT_EQ(scope.Count(), 0);
  EXPECT_EQ(world().objectCount(), objects);
}

}  // namespace
}  // namespace orbit::test
