// Particle effects in the model: emission, motion over life, the pool, and randomness kept apart from the game's.
#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "platform/ParticleSystem.h"
#include "support/CountingAllocator.h"

// Tests the particle system through a one-object scene that Effect builds from a list of fields.
// The tests start the effect with Play or by activating its object, advance the world, and read
// the pool through particleCount and particles. Emission and particle life are checked apart,
// since particles outlive the end of emission. The counting allocator serves the pool test, which
// demands that steady steps allocate nothing.
ORBIT_COUNTING_ALLOCATOR

namespace orbit::test {
namespace {

class ParticleTest : public WorldTest {
protected:
  // The fields go in as raw JSON members, without outer braces. The object stands at height 1,
  // which the flight test counts on.
  ParticleSystem* Effect(const std::string& fields, bool active = true) {
    Load(R"({"objects":[{"name":"Fx","active":)" + std::string(active ? "true" : "false") +
         R"(,"position":[0,1,0],"behaviours":[{"type":"ParticleSystem","fields":{)" + fields + "}}]}]}");
    return Get<ParticleSystem>("Fx");
  }
};

TEST_F(ParticleTest, ABurstComesAtOnceAndRunsOut) {
  auto* fx = Effect(R"("burstCount":12,"lifetime":0.5,"duration":0.2)");
  Step();
  EXPECT_EQ(fx->particleCount(), 0);
  EXPECT_FALSE(fx->isPlaying());
  fx->Play();
  EXPECT_EQ(fx->particleCount(), 12);
  EXPECT_TRUE(fx->isPlaying());
  // 0.3 s is past the duration of 0.2 but inside the lifetime of 0.5; the second 0.3 s brings the
  // age to 0.6 and ends the particles.
  RunFor(0.3);
  EXPECT_FALSE(fx->isPlaying()) << "a one-shot stops emitting after its duration";
  EXPECT_EQ(fx->particleCount(), 12) << "but its particles live on";
  RunFor(0.3);
  EXPECT_EQ(fx->particleCount(), 0);
}

TEST_F(ParticleTest, ContinuousEmissionFollowsTheRateUntilStopped) {
  // The 10 s lifetime outlasts the test, so no particle expires and the count equals the number
  // emitted: 20 a second for one second.
  auto* fx = Effect(R"("burstCount":0,"rateOverTime":20,"looping":true,"lifetime":10,"maxParticles":100)");
  fx->Play();
  RunFor(1.0);
  EXPECT_NEAR(fx->particleCount(), 20, 1);
  fx->Stop();
  const int left = fx->particleCount();
  RunFor(1.0);
  EXPECT_EQ(fx->particleCount(), left) << "nothing new after Stop";
  EXPECT_FALSE(fx->isPlaying());
}

TEST_F(ParticleTest, TheFixedPoolCapsTheCountAndSteadyStepsAllocateNothing) {
  // Without the cap about 500 * 0.3 = 150 particles would be alive, so the pool of 40 stays under
  // constant pressure.
  auto* fx = Effect(R"("burstCount":50,"rateOverTime":500,"looping":true,"lifetime":0.3,"maxParticles":40)");
  fx->Play();
  EXPECT_EQ(fx->particleCount(), 40);
  // Running past one full lifetime first keeps any start-up allocations out of the measured scope.
  RunFor(0.5);
  int most = 0;
  AllocationScope scope;
  for (int i = 0; i < 120; ++i) {
    Step();
    most = std::max(most, fx->particleCount());
  }
  EXPECT_EQ(scope.Count(), 0);
  EXPECT_LE(most, 40);
  // The lower bound shows that expired particles are replaced; a pool that filled once and then
  // drained would fail here.
  EXPECT_GT(most, 30);
}

TEST_F(ParticleTest, ParticlesFlyInTheirConeFallAndFadeOverLife) {
  // Straight up at 2 units a second under a gravity of 10, no spread.
  auto* fx = Effect(R"("burstCount":1,"startSpeed":2,"speedSpread":0,"spreadAngle":0,"gravity":10,"lifetime":1,
                      "startSize":0.4,"endSize":0.0,"startColor":[1,0,0,1],"endColor":[0,0,1,0])");
  fx->Play();
  RunFor(0.3);
  const Particle& p = fx->particles()[0];
  // The particle's own age is used because whole steps need not add up to exactly 0.3 s.
  const float t = p.age;
  // Start height plus v * t minus half of gravity times t squared. At t = 0.3 that is 1 + 0.6 -
  // 0.45 = 1.15, and the tolerance leaves room for stepwise integration.
  EXPECT_NEAR(p.position.y, 1 + 2 * t - 5 * t * t, 0.02f);
  EXPECT_NEAR(p.position.x, 0, 1e-5f);
  EXPECT_NEAR(fx->SizeAt(p), 0.4f * (1 - t), 1e-4f);
  EXPECT_NEAR(fx->ColorAt(p).r, 1 - t, 1e-4f);
  EXPECT_NEAR(fx->ColorAt(p).a, 1 - t, 1e-4f);

  // A 30 degree cone round +X (the object turned a quarter about Z points its +Y there): every particle
  // leaves within 30 degrees of it.
  auto* cone = Effect(R"("burstCount":200,"maxParticles":200,"startSpeed":1,"speedSpread":0.5,"spreadAngle":30)");
  cone->transform().SetRotation(Math::Euler(Vec3(0, 0, -90)));
  cone->Play();
  const Vec3 axis = cone->transform().rotation() * Vec3(0, 1, 0);
  float widest = 0, slowest = 9, fastest = 0;
  for (int i = 0; i < cone->particleCount(); ++i) {
    // Velocities are read right after Play, before any step, so they are still the launch
    // velocities.
    const Vec3 v = cone->particles()[i].velocity;
    // Rounding can push the dot product slightly above 1, where acos gives NaN; the clamp prevents
    // that.
    widest = std::max(widest, glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(v), axis), -1.0f, 1.0f))));
    slowest = std::min(slowest, glm::length(v));
    fastest = std::max(fastest, glm::length(v));
  }
  EXPECT_LE(widest, 30.01f);
  // A cone that came out much too narrow would pass the upper limit alone.
  EXPECT_GT(widest, 20.0f);
  EXPECT_GE(slowest, 0.5f - 1e-4f);
  EXPECT_LE(fastest, 1.5f + 1e-4f);
}

TEST_F(ParticleTest, ActivationPlaysOnAwakeAndDeactivationClears) {
  auto* fx = Effect(R"("playOnAwake":true,"burstCount":5,"lifetime":5)", false);
  Step();
  EXPECT_EQ(fx->particleCount(), 0);
  Find("Fx")->SetActive(true);
  EXPECT_EQ(fx->particleCount(), 5);
  Find("Fx")->SetActive(false);
  EXPECT_EQ(fx->particleCount(), 0);
  EXPECT_FALSE(fx->isPlaying());
}

TEST_F(ParticleTest, TheDumpCountsParticlesWithoutListingThem) {
  auto* fx = Effect(R"("burstCount":7,"lifetime":5)");
  fx->Play();
  const Json dump = world().DumpObject(fx->gameObject());
  const Json& fields = dump["behaviours"][0]["fields"];
  EXPECT_EQ(fields["particleCount"], 7);
  EXPECT_EQ(fields["isPlaying"], true);
  // The fixed size limit would catch a dump that began to write out the particles themselves.
  EXPECT_LT(dump.dump().size(), 800u);
}

TEST_F(ParticleTest, EffectsNeverChangeTheGamesRandomNumbers) {
  const auto draws = [&](bool withEffect) {
    Reset();
    // Rate, burst and emitRadius give the effect plenty to randomise, so sharing the world's
    // generator would shift the five numbers drawn afterwards.
    auto* fx = Effect(R"("burstCount":30,"rateOverTime":100,"looping":true,"emitRadius":1,"maxParticles":500)");
    if (withEffect) fx->Play();
    RunFor(1);
    std::vector<uint64_t> out;
    for (int i = 0; i < 5; ++i) out.push_back(world().random().Next());
    return out;
  };
  EXPECT_EQ(draws(true), draws(false));
}

}  // namespace
}  // namespace orbit::test
