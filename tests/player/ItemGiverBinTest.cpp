// O2 pick-up spots and bins through the real loop and real trigger volumes: pacing, capacity, the shared timer.
#include <gtest/gtest.h>

#include <vector>

#include "level/LevelManager.h"
#include "support/game/GameScenes.h"
#include "player/Bin.h"
#include "player/ItemGiver.h"

namespace orbit::test {
namespace {

class ItemGiverBinTest : public PlayerWorld {
protected:
  // A spot at (5,0,5) and a bin at (-5,0,-5), each a 2 x 2 volume; the player stands where it is put.
  void LoadSpot(Vec3 playerAt, float totalTime, const Json& playerFields = nullptr, const Json& spotFields = nullptr,
                bool creative = false) {
    Load(Scene({LevelManagerObject(creative), Rig(), PlayerObject(playerAt, playerFields),
                Obj("Spot")
                    .At({5, 0, 5})
                    .With("ItemGiver", Merged({{"totalTime", totalTime},
                                               {"projectilePrefab", "@Pack"},
                                               {"root", "Spot/Root"},
                                               {"tutArrow", "Spot/Arrow"},
                                               {"highlighter", "Spot/Mark"}},
                                              spotFields))
                    .With("Collider", TriggerBox({0, 1, 0}, {2, 2, 2}))
                    .Child(Obj("Root").At({0, 1, 1}))
                    .Child(Obj("Arrow").Active(false))
                    .Child(Obj("Mark")),
                Obj("Bin")
                    .At({-5, 0, -5})
                    .With("Bin", {{"totalTime", totalTime}, {"projectilePrefab", "@Pack"}, {"highlighter", "Bin/Mark"}})
                    .With("Collider", TriggerBox({0, 1, 0}, {2, 2, 2}))
                    .Child(Obj("Mark"))},
               {PackTemplate()}));
  }
  ItemGiver& spot() { return *Get<ItemGiver>("Spot"); }
  Bin& bin() { return *Get<Bin>("Bin"); }
  // The steps (counted from 1) at which the carried count changed, over n steps.
  std::vector<int> ChangesOver(int n) {
    std::vector<int> at;
    int last = player().o2Amount;
    for (int i = 1; i <= n; ++i) {
      Physics(1);
      if (player().o2Amount != last) at.push_back(i);
      last = player().o2Amount;
    }
    return at;
  }
};

TEST_F(ItemGiverBinTest, AStillPlayerGetsAPackEveryCeilPlusOneStepsUntilFull) {
  LoadSpot({5, 0, 5}, 0.09f);  // ceil(0.09 / 0.02) + 1 = 6 steps a pack
  EXPECT_EQ(ChangesOver(100), (std::vector<int>{6, 12, 18}));
  EXPECT_EQ(player().o2Amount, 3);
  EXPECT_EQ(spot().timer, 0.0f);  // a full player does not move the timer
  EXPECT_TRUE(Shown("Spot/Arrow"));
  EXPECT_EQ(Packs(), "111000");
}

// 0.3 s at 0.02 s is 16 steps: the float timer sums 15 steps to 0.29999998, which cost a 17th step.
TEST_F(ItemGiverBinTest, PacingCountsStepsWhereTheFloatSumFallsShort) {
  LoadSpot({5, 0, 5}, 0.3f);
  EXPECT_EQ(ChangesOver(50), (std::vector<int>{16, 32, 48}));
}

TEST_F(ItemGiverBinTest, EachHandOverFliesAPackFromTheRootToThePlayer) {
  LoadSpot({5, 0, 5}, 0);
  Physics(1);
  EXPECT_EQ(player().o2Amount, 1);
  Physics(1);  // the copy appears when its sequence resumes
  Projectile* p = world().FindObjectOfType<Projectile>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->projectileTarget.Get(), &Find("Player")->transform());
  EXPECT_NEAR(glm::distance(p->transform().position(), Vec3(5, 1, 6)), 0, 0.3f);
}

TEST_F(ItemGiverBinTest, TheCountChangesAtTheHandOverAndTheStackFollowsAFrameLater) {
  LoadSpot({5, 0, 5}, 0, {{"startCarryAmount", 5}});  // a pack on every step
  Physics(1);
  EXPECT_EQ(player().o2Amount, 1);
  EXPECT_EQ(Packs(), "000000");
  EXPECT_FALSE(Get<Animator>("Player")->GetBool("carry"));
  Physics(1);
  EXPECT_EQ(player().o2Amount, 2);
  EXPECT_EQ(Packs(), "100000");
  EXPECT_TRUE(Get<Animator>("Player")->GetBool("carry"));
  EXPECT_EQ(ChangesOver(10), (std::vector<int>{1, 2, 3}));
  Physics(1);
  EXPECT_EQ(Packs(), "111110");
}

TEST_F(ItemGiverBinTest, WalkingThroughGivesNothingAndLeavesTheTimer) {
  LoadSpot({4.2f, 0, 5}, 0.09f);
  Stick(0.1f, 0);  // 0.33 units a second: slow, but above 0.1
  EXPECT_TRUE(ChangesOver(40).empty());
  EXPECT_EQ(spot().timer, 0.0f);
  EXPECT_GT(PlayerAt().x, 4.4f);  // it did walk inside the volume
}

TEST_F(ItemGiverBinTest, LeavingAndComingBackContinuesFromTheTimeAlreadyAccumulated) {
  LoadSpot({5, 0, 5}, 0.09f);
  Physics(3);
  EXPECT_NEAR(spot().timer, 0.06f, 1e-6f);
  Find("Player")->transform().SetPosition(Vec3(0, 0, 0));
  Physics(10);
  EXPECT_NEAR(spot().timer, 0.06f, 1e-6f);
  Find("Player")->transform().SetPosition(Vec3(5, 0, 5));
  // The step of the return reads the jump as speed; then 0.08, 0.10, and the hand-over.
  EXPECT_EQ(ChangesOver(6), (std::vector<int>{4}));
}

TEST_F(ItemGiverBinTest, ASpotThatIsNotForO2GivesNothingAndIsNotRegistered) {
  LoadSpot({5, 0, 5}, 0, {}, {{"itemType", 1}});
  EXPECT_TRUE(ChangesOver(20).empty());
  EXPECT_TRUE(Get<LevelManager>("LM")->o2PickSpots.empty());
}

TEST_F(ItemGiverBinTest, AnO2SpotRegistersOnceWithTheLevel) {
  LoadSpot({0, 0, 0}, 0);
  Physics(1);
  spot().Start();  // a second start does not add it twice
  auto& spots = Get<LevelManager>("LM")->o2PickSpots;
  ASSERT_EQ(spots.size(), 1u);
  EXPECT_EQ(spots[0].Get(), &spot());
}

TEST_F(ItemGiverBinTest, ABinTakesPacksOneAPeriodAndIgnoresAnEmptyHandedPlayer) {
  LoadSpot({-5, 0, -5}, 0.09f, {{"o2Amount", 2}});
  EXPECT_EQ(ChangesOver(40), (std::vector<int>{6, 12}));
  EXPECT_EQ(player().o2Amount, 0);
  EXPECT_EQ(bin().timer, 0.0f);
  Physics(1);
  EXPECT_EQ(Packs(), "000000");
  Projectile* p = world().FindObjectOfType<Projectile>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->projectileTarget.Get(), &Find("Bin")->transform());
}

TEST_F(ItemGiverBinTest, ABinIgnoresAMovingPlayer) {
  LoadSpot({-5.8f, 0, -5}, 0, {{"o2Amount", 2}});
  Stick(0.2f, 0);
  EXPECT_TRUE(ChangesOver(20).empty());
}

TEST_F(ItemGiverBinTest, CreativeModeHidesTheMarkers) {
  LoadSpot({0, 0, 0}, 0, {}, {}, true);
  Physics(1);
  EXPECT_FALSE(Shown("Spot/Mark"));
  EXPECT_FALSE(Shown("Bin/Mark"));
  EXPECT_FALSE(Shown("Player/Mark"));
}

}  // namespace
}  // namespace orbit::test
