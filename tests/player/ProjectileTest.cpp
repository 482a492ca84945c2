// Flying items through the real loop: rising then homing, the collider, lifetime, and staggered launches.
#include <gtest/gtest.h>

#include <vector>

#include "support/game/GameScenes.h"
#include "player/Bin.h"

namespace orbit::test {
namespace {

class ProjectileTest : public PlayerWorld {
protected:
  // A launcher (a bin owns the template) and two points; no player.
  void LoadFlight(float targetTime, float timeToDestroy = 1.0f, Vec3 to = {3, 1, 0}) {
    Load(Scene({Obj("Launcher").With("Bin", {{"projectilePrefab", "@Pack"}}), Obj("From").At({0, 1, 0}), Obj("To").At(to)},
               {PackTemplate(targetTime, timeToDestroy)}));
    Physics(1);
  }
  Bin& launcher() { return *Get<Bin>("Launcher"); }
  void Launch(int number) { launcher().StartCoroutine(launcher().InsertPrefab(number, T("From"), T("To"))); }
  Transform* T(const char* path) { return &Find(path)->transform(); }
  Projectile* Flying() { return world().FindObjectOfType<Projectile>(); }
  Vec3 Velocity() { return Flying()->myRb->velocity; }
};

TEST_F(ProjectileTest, ItRisesWithItsColliderOffThenHomesWithItOn) {
  LoadFlight(0.1f);  // five rising steps of 0.02 s
  Launch(0);
  Physics(1);  // launched at this frame, after its physics step
  Projectile* p = Flying();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->projectileTarget.Get(), T("To"));
  for (int i = 0; i < 4; ++i) {
    Physics(1);
    EXPECT_FALSE(p->myCollider->enabled()) << "step " << i;
    EXPECT_EQ(Velocity().x, 0.0f);
    EXPECT_GT(Velocity().y, 0.0f);
  }
  Physics(1);  // targetTime reaches 0: the first homing step
  EXPECT_TRUE(p->myCollider->enabled());
  EXPECT_GT(Velocity().x, 0.0f);
  const float vy = Velocity().y;
  Physics(1);
  EXPECT_LT(Velocity().y, vy);  // pulled back down toward the target
}

TEST_F(ProjectileTest, WithNoRisingTimeItHomesFromItsFirstStep) {
  LoadFlight(0);
  Launch(0);
  Physics(2);
  EXPECT_TRUE(Flying()->myCollider->enabled());
  EXPECT_NEAR(glm::dot(glm::normalize(Velocity()), Vec3(1, 0, 0)), 1.0f, 1e-5f);
  EXPECT_NEAR(glm::length(Velocity()), Projectile::kHomingForce * float(kStep), 1e-3f);
}

TEST_F(ProjectileTest, ExactlyAtItsTargetItGetsNoPush) {
  LoadFlight(0, 1.0f, {0, 1, 0});
  Launch(0);
  Physics(5);
  EXPECT_EQ(Velocity(), Vec3(0));
  EXPECT_EQ(Flying()->transform().position(), Vec3(0, 1, 0));
}

TEST_F(ProjectileTest, LosingItsTargetLeavesItCoastingUntilItsLifetimeEnds) {
  LoadFlight(0.1f, 0.5f);
  const double launchedAt = world().time().time + kStep;
  Launch(0);
  Physics(4);
  world().Destroy(Find("To"));
  Physics(1);
  const Vec3 coasting = Velocity();
  Physics(5);
  EXPECT_EQ(Velocity(), coasting);
  ASSERT_TRUE(RunUntil([&] { return Flying() == nullptr; }, 1, kStep));
  EXPECT_NEAR(world().time().time - launchedAt, 0.5, kStep + 1e-6);
}

TEST_F(ProjectileTest, NumberedLaunchesLeaveOneTwentyFifthOfASecondApartFromWhereTheGiverIsThen) {
  LoadFlight(0.1f);
  const double t0 = world().time().time;
  for (int n = 0; n < 3; ++n) Launch(n);
  Find("From")->transform().SetPosition(Vec3(5, 0, 0));  // the later copies start where the giver is at launch
  std::vector<double> launches;
  std::vector<Quat> turns;
  while (launches.size() < 3 && world().time().time < t0 + 1) {
    Step(1);  // 60 frames a second, finer than the stagger
    while (int(launches.size()) < ProjectileCount()) {
      launches.push_back(world().time().time - t0);
      Projectile* newest = nullptr;
      world().ForEach<Projectile>([&](Projectile& p) { newest = &p; });
      EXPECT_EQ(newest->transform().position(), Vec3(5, 0, 0));
      EXPECT_EQ(newest->transform().rotation(), Math::Identity());
      turns.push_back(newest->projectileBody->rotation());
    }
  }
  ASSERT_EQ(launches.size(), 3u);
  EXPECT_NEAR(launches[0], 1.0 / 60, 1e-6);  // a wait of 0 s resumes at the next frame
  for (int n = 1; n < 3; ++n) {
    EXPECT_GE(launches[size_t(n)] + 1e-6, n / 25.0);
    EXPECT_LT(launches[size_t(n)], n / 25.0 + 1.0 / 60);
  }
  EXPECT_FALSE(Math::SameRotation(turns[0], turns[1]));
  EXPECT_FALSE(Math::SameRotation(turns[1], turns[2]));
}

TEST_F(ProjectileTest, ALaunchWhoseHostGoesInactiveNeverHappens) {
  LoadFlight(0.1f);
  Launch(2);
  Physics(1);
  Find("Launcher")->SetActive(false);
  RunFor(0.5, kStep);
  EXPECT_EQ(ProjectileCount(), 0);
}

TEST_F(ProjectileTest, ALaunchSpinsItsBodyWithoutDrawingFromTheGamesGenerator) {
  LoadFlight(0.1f);
  Random before = world().random();
  Launch(0);
  Physics(1);
  ASSERT_NE(Flying(), nullptr);
  EXPECT_EQ(world().random().Next(), before.Next());  // the game's draws are where they were
  EXPECT_NE(Flying()->projectileBody->rotation(), Math::Identity());
}

TEST_F(ProjectileTest, ABodyShownAboveTheRootSettlesOntoItWhileHoming) {
  Obj lifted = PackTemplate(0.1f);
  lifted.Find("Body").At({0, 1.5f, 0});
  Load(Scene({Obj("Launcher").With("Bin", {{"projectilePrefab", "@Pack"}}), Obj("From").At({0, 1, 0}), Obj("To").At({3, 1, 0})},
             {lifted}));
  Physics(1);
  Launch(0);
  Physics(3);  // still rising
  ASSERT_NE(Flying(), nullptr);
  EXPECT_FLOAT_EQ(Flying()->projectileBody->localPosition().y, 1.5f);
  Physics(12);  // 0.2 s homing: part way down
  const float mid = Flying()->projectileBody->localPosition().y;
  EXPECT_GT(mid, 0.0f);
  EXPECT_LT(mid, 1.5f);
  Physics(10);  // 0.4 s homing: on the root
  EXPECT_FLOAT_EQ(Flying()->projectileBody->localPosition().y, 0.0f);
}

TEST_F(ProjectileTest, ACopyWhoseLifetimeEndedFliesAgainAsIfNew) {
  LoadFlight(0.1f, 0.5f);
  Launch(0);
  Physics(20);  // homing: collider on, body moved and spun
  Projectile* first = Flying();
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(first->myCollider->enabled());
  ASSERT_TRUE(RunUntil([&] { return Flying() == nullptr; }, 1, kStep));
  Find("From")->transform().SetPosition(Vec3(0, 2, 1));
  Launch(0);
  Physics(1);
  Projectile* again = Flying();
  ASSERT_EQ(again, first);  // the same copy, parked and reused
  EXPECT_EQ(again->projectileTarget.Get(), T("To"));
  EXPECT_FALSE(again->myCollider->enabled());
  EXPECT_FLOAT_EQ(again->targetTime, 0.1f);
  EXPECT_EQ(again->transform().position(), Vec3(0, 2, 1));
  EXPECT_EQ(Velocity(), Vec3(0));  // launched after this frame's physics step, at rest
  Physics(1);
  EXPECT_EQ(Velocity().x, 0.0f);  // rising again, not still homing
  EXPECT_GT(Velocity().y, 0.0f);
  const double relaunchedAt = world().time().time - 2 * kStep;
  ASSERT_TRUE(RunUntil([&] { return Flying() == nullptr; }, 1, kStep));
  EXPECT_NEAR(world().time().time - relaunchedAt, 0.5, kStep + 1e-6);  // a whole lifetime again
}

}  // namespace
}  // namespace orbit::test
