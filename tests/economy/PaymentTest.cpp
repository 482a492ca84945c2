// Money piles through the real loop: the visible packs, payments and the cap, collection and re-arming, the saved amount.
#include <gtest/gtest.h>

#include <string>

#include "support/game/GameScenes.h"
#include "core/Tags.h"

namespace orbit::test {
namespace {

class PaymentTest : public MoneyWorld {
protected:
  void SetUp() override {
    MoneyWorld::SetUp();
    MoneyLevel l;
    l.coins = 10;
    LoadLevel(l);
    Physics();
  }
  // What a paying job does: the amount at once, the packs 0.6 s later, armed again, the volume off for 0.5 s.
  void JobPays(int amount) {
    Payment& p = pile();
    Behaviour& job = place();
    job.StartCoroutine(p.ChangeItemNumber(amount, 0.6f));
    p.used = false;
    p.myCollider->SetEnabled(false);
    reenableAt = world().time().time + 0.5;
  }
  void PhysicsWithJob(int steps) {
    for (int i = 0; i < steps; ++i) {
      if (reenableAt > 0 && world().time().time >= reenableAt - 1e-9) {
        pile().myCollider->SetEnabled(true);
        reenableAt = 0;
      }
      Physics();
    }
  }
  double reenableAt = 0;
};

TEST_F(PaymentTest, PacksShownForTheAmount) {
  struct Case {
    int amount, divider;
    const char* packs;
  };
  for (const Case& c : {Case{0, 10, "00000"}, Case{1, 10, "10000"}, Case{25, 10, "11000"}, Case{50, 10, "11111"},
                        Case{9, 1, "11111"}, Case{4, 1, "11110"}}) {
    pile().itemAmount = c.amount;
    pile().itemAmountDivider = c.divider;
    pile().UpdateItemCount();
    EXPECT_EQ(Packs(), c.packs) << c.amount << " / " << c.divider;
  }
  // More packs than the pile has, or a negative amount, leave the display as it was.
  for (int amount : {60, -30}) {
    pile().itemAmount = amount;
    pile().itemAmountDivider = 10;
    pile().UpdateItemCount();
    EXPECT_EQ(Packs(), "11110") << amount;
  }
}

TEST_F(PaymentTest, APaymentChangesTheAmountAtOnceAndThePacksAfterItsTime) {
  place().StartCoroutine(pile().ChangeItemNumber(25, 0.6f));
  EXPECT_EQ(pile().itemAmount, 25);
  Physics(29);
  EXPECT_EQ(Packs(), "00000");
  Physics(2);
  EXPECT_EQ(Packs(), "11000");
}

TEST_F(PaymentTest, TheAmountStaysWithinZeroAndTheCap) {
  pile().itemAmount = 90;
  (void)pile().ChangeItemNumber(50, 0);
  EXPECT_EQ(pile().itemAmount, 100);
  (void)pile().ChangeItemNumber(-130, 0);
  EXPECT_EQ(pile().itemAmount, 0);
  (void)pile().ChangeItemNumber(2147483647, 0);
  EXPECT_EQ(pile().itemAmount, 100);
}

TEST_F(PaymentTest, TheDisplayStepSurvivesThePileGoingAway) {
  place().StartCoroutine(pile().ChangeItemNumber(25, 0.6f));
  world().Destroy(Find("Pile"));
  Physics(40);  // the job's sequence wakes up to a pile that is gone
  EXPECT_EQ(Find("Pile"), nullptr);
}

TEST_F(PaymentTest, WalkingOntoAPileCountsItIntoTheCoinsAndSendsThreePacks) {
  (void)pile().ChangeItemNumber(45, 0);
  pile().UpdateItemCount();
  saved().moneyAmount = 45;
  pile().dataToSave = &saved();
  PutPlayer(Vec3(5, 0, 0));
  Physics();
  EXPECT_EQ(gc().coins, 55);
  EXPECT_EQ(pile().itemAmount, 0);
  EXPECT_TRUE(pile().used);
  EXPECT_EQ(Packs(), "00000");
  // An emptied pile keeps no money for the next start.
  EXPECT_EQ(saved().moneyAmount, 0);
  Physics(1);
  EXPECT_EQ(Flying(), 1);  // 0, 0.04 and 0.08 s apart
  Physics(4);
  EXPECT_EQ(Flying(), 3);
  for (int i = 0; i < 30; ++i) {
    Physics();
    EXPECT_LE(hud().ShownCoins(), 55);
  }
  EXPECT_EQ(hud().ShownCoins(), 55);
  EXPECT_EQ(Text("Hud/Right/Coins"), "55");
}

TEST_F(PaymentTest, AnEmptyPileIsCollectedForNothingAndAPaymentArmsItAgainUnderAStandingPlayer) {
  PutPlayer(Vec3(5, 0, 0));
  Physics();
  EXPECT_TRUE(pile().used);
  EXPECT_EQ(gc().coins, 10);
  JobPays(30);
  EXPECT_FALSE(pile().used);
  EXPECT_EQ(pile().itemAmount, 30);
  PhysicsWithJob(24);  // the volume is still off
  EXPECT_EQ(gc().coins, 10);
  PhysicsWithJob(3);  // back on: the standing player enters anew
  EXPECT_EQ(gc().coins, 40);
  EXPECT_TRUE(pile().used);
  EXPECT_EQ(pile().itemAmount, 0);
}

TEST_F(PaymentTest, ACollectedPileIgnoresLaterVisits) {
  PutPlayer(Vec3(5, 0, 0));
  Physics();
  pile().itemAmount = 20;  // money without a payment: not armed
  PutPlayer(Vec3(0, 0, 0));
  Physics(3);
  PutPlayer(Vec3(5, 0, 0));
  Physics(3);
  EXPECT_EQ(gc().coins, 10);
  EXPECT_EQ(pile().itemAmount, 20);
}

TEST_F(PaymentTest, OnlyThePlayerCollects) {
  (void)pile().ChangeItemNumber(20, 0);
  Find("Player")->tag = tags::helper;
  PutPlayer(Vec3(5, 0, 0));
  Physics(3);
  EXPECT_EQ(pile().itemAmount, 20);
  EXPECT_FALSE(pile().used);
}

}  // namespace
}  // namespace orbit::test
