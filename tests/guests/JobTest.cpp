// Jobs: the work step (who works, how fast, when it finishes), no free pod, payments and the saved pile amount.
#include <gtest/gtest.h>

#include "support/game/GameScenes.h"
#include "staff/Helper.h"

namespace orbit::test {
namespace {

using B = Client::Behaviour;

// Drives single jobs by hand to pin down the work step and what it pays. StartJob zeroes the timer
// and opens the job, physics steps then add time for whoever may work there, and TimeIsUp reports
// the end. One worker adds the step's own length, so at the default 0.02 s ten steps give 0.2.
// Payments are read from the job's pile and from the saved amount beside it, and the second
// fixture carries that amount through a restart of the level.
class JobTest : public GuestWorld {
protected:
  // Builds the least a second worker needs: the Helper tag, the component and a body. The
  // capsule's centre at 0.9 is half its height of 1.8, so its foot rests on the given position.
  Object* AddHelper(Vec3 at) {
    Object* h = world().CreateObject("Cleaner");
    h->tag = "Helper";
    h->transform().SetPosition(at);
    h->AddComponent<Helper>();
    Collider* c = h->AddComponent<Collider>();
    c->shape = ColliderShape::capsule;
    c->center = {0, 0.9f, 0};
    c->radius = 0.3f;
    c->height = 1.8f;
    return h;
  }
};

// A quarter is exact in binary, so the sums carry no rounding. The timer reads 1.0, the full job
// time, after the fourth step, yet the job is closed in the step after that.
TEST_F(JobTest, ALoneWorkerFillsTheBarInFourStepsOfAQuarterAndFinishesOnTheFifth) {
  WorldOptions o;
  // The step length is set before the level loads, and each Step below advances by the same 0.25,
  // so one call is one work step.
  o.fixedDeltaTime = 0.25;
  Reset(o);
  GuestLevel l;
  l.jobTime = 1;
  Load(GuestScene(l));
  Step(1, 0.25);
  Job& j = job("Room1/Lamp");
  j.StartJob();
  PutPlayerAt("Room1/Lamp/Job");
  for (int i = 1; i <= 4; ++i) {
    Step(1, 0.25);
    EXPECT_FLOAT_EQ(j.timer, 0.25f * float(i));
    EXPECT_FALSE(j.TimeIsUp());
  }
  Step(1, 0.25);
  EXPECT_TRUE(j.TimeIsUp());
  EXPECT_FALSE(j.myCollider->enabled());
  EXPECT_FALSE(Find("Room1/Lamp/Job/Canvas")->activeSelf());
  EXPECT_TRUE(station("Room1/Lamp").isReady);
}

// Speed is the distance moved in a step over 0.02 s: 0.0019 gives 0.095 units a second and works,
// 0.003 gives 0.15 and does not.
TEST_F(JobTest, OnlyAPlayerAtMostAtATenthOfAUnitASecondWorks) {
  for (auto [stepLength, works] : {std::pair{0.0019f, true}, std::pair{0.003f, false}}) {
    Reset();
    LoadLevel();
    Job& j = job("Room1/Lamp");
    j.StartJob();
    PutPlayerAt("Room1/Lamp/Job");
    // Time gained while the player was being placed must not count, or the too fast case would
    // seem to work.
    j.timer = 0;
    for (int i = 0; i < 10; ++i) {
      Transform& p = Find("Player")->transform();
      p.SetPosition(p.position() + Vec3(stepLength, 0, 0));
      Physics(1);
    }
    EXPECT_EQ(j.timer > 0, works) << stepLength;
  }
}

TEST_F(JobTest, ThePlayerAndACleanerTogetherFillTwiceAsFast) {
  LoadLevel();
  Job& j = job("Room1/Lamp");
  j.StartJob();
  PutPlayerAt("Room1/Lamp/Job");
  Physics(10);
  EXPECT_NEAR(j.timer, 0.2f, 1e-4f);
  AddHelper(Find("Room1/Lamp/Job")->transform().position());
  Physics(1);  // a body switched on is seen from the next step
  // Drops what the player alone had added, so the next ten steps measure both workers: 10 x 0.02 x
  // 2 = 0.4.
  j.timer = 0;
  Physics(10);
  EXPECT_NEAR(j.timer, 0.4f, 1e-4f);
}

TEST_F(JobTest, AFinishedJobIgnoresEveryoneUntilItIsStartedAgain) {
  LoadLevel();
  Job& j = job("Room1/Lamp");
  j.StartJob();
  // Starting an open job again must not list its spot twice.
  j.StartJob();
  EXPECT_EQ(lm().cleanSpots.size(), 1u);
  PutPlayerAt("Room1/Lamp/Job");
  ASSERT_TRUE(Until([&] { return j.TimeIsUp(); }, 2));
  EXPECT_TRUE(lm().cleanSpots.empty());
  j.myCollider->SetEnabled(true);  // even a volume switched back on is not worked
  Physics(1);
  EXPECT_TRUE(j.TimeIsUp());
  const float t = j.timer;
  Physics(10);
  EXPECT_FLOAT_EQ(j.timer, t);
  j.StartJob();
  EXPECT_FLOAT_EQ(j.timer, 0);
  EXPECT_FALSE(j.TimeIsUp());
}

TEST_F(JobTest, ADeskWithNoFreePodShowsItsSignAndDoesNotFillExceptInCreativeModeWhereItShowsNothing) {
  for (bool creative : {false, true}) {
    Reset();
    spawned.clear();
    LoadLevel();
    lm().isCreative = creative;
    // With the list of free pods empty the desk has nothing to hand out, so its timer must stay at
    // zero in both modes; creative mode changes just the signs.
    lm().podSpots.clear();
    Job& j = job("Desk1");
    j.StartJob();
    PutPlayerAt("Desk1/Job");
    Physics(10);
    EXPECT_FLOAT_EQ(j.timer, 0);
    EXPECT_EQ(Find("Desk1/Job/NoRooms")->activeSelf(), !creative);
    EXPECT_EQ(Find("Desk1/Job/Place")->activeSelf(), !creative);
    // A pod coming free: the next step works and hides the sign.
    station("Room1/Pod").AddToList();
    Physics(2);
    EXPECT_GT(j.timer, 0);
    EXPECT_FALSE(Find("Desk1/Job/NoRooms")->activeSelf());
  }
}

// The desk's price of 5 plus the extra 2 makes 7. Tips are set to 100 so that adding them here by
// mistake would show.
TEST_F(JobTest, ACheckInGivesOneKeyAndPaysThePriceAndTheLevelsExtra) {
  LoadLevel();
  lm().addPrice = 2;
  lm().addTips = 100;
  Client& g = SpawnOne();
  ASSERT_TRUE(Until([&] { return job("Desk1").myCollider->enabled(); }));
  PutPlayerAt("Desk1/Job");
  ASSERT_TRUE(Until([&] { return job("Desk1").TimeIsUp(); }, 2));
  EXPECT_EQ(g.roomKeysAmount, 1);
  EXPECT_EQ(g.behaviour, B::podJob);
  EXPECT_EQ(pileOf("Desk1").itemAmount, 7);
  EXPECT_FALSE(pileOf("Desk1").used);
  // A desk's job that finishes with no guest pays nothing.
  station("Desk1").myClient = nullptr;
  job("Desk1").StartJob();
  // The first check-in took the room's pod off the list. Without a free pod the desk would not
  // fill, and the unpaid finish could not be reached.
  lm().podSpots.emplace_back(&station("Room1/Pod"));
  ASSERT_TRUE(Until([&] { return job("Desk1").TimeIsUp(); }, 2));
  EXPECT_EQ(pileOf("Desk1").itemAmount, 7);
}

// A pod's tips of 3 plus the level's 1 make 4 for each start, and the O2 pod's 4 plus 1 make 5.
// Finishing the O2 job takes one pack from the player.
TEST_F(JobTest, PodJobsPayTipsWhenStartedAndAnO2JobWaitsForAPack) {
  GuestLevel l;
  l.o2 = true;
  LoadLevel(l);
  lm().addTips = 1;
  job("Room1/Pod").StartJob();
  EXPECT_EQ(pileOf("Room1/Pod").itemAmount, 4);
  job("Room1/Pod").StartJob();  // every start pays again
  EXPECT_EQ(pileOf("Room1/Pod").itemAmount, 8);
  EXPECT_EQ(lm().cleanSpots.size(), 1u);
  Job& o2 = job("O2Bay/O2Pod");
  o2.StartJob();
  EXPECT_EQ(pileOf("O2Bay/O2Pod").itemAmount, 5);
  EXPECT_EQ(lm().loadSpots.size(), 1u);
  PutPlayerAt("O2Bay/O2Pod/Job");
  Physics(30);
  EXPECT_FLOAT_EQ(o2.timer, 0);  // no pack carried
  player().o2Amount = 3;
  ASSERT_TRUE(Until([&] { return o2.TimeIsUp(); }, 2));
  EXPECT_EQ(player().o2Amount, 2);
  EXPECT_EQ(pileOf("O2Bay/O2Pod").itemAmount, 5);  // loading pays nothing more
}

TEST_F(JobTest, ThePilesSavedAmountIsWhatItHoldsAfterEachPayment) {
  LoadLevel();
  Job& j = job("Room1/Pod");
  DataToSave& saved = *Get<DataToSave>("Saves/Save_Pod");
  j.myPrice = 20;
  j.StartJob();
  EXPECT_EQ(saved.moneyAmount, 20);
  // A different second price tells a running total from the last payment: 20 + 30 = 50, not 30.
  j.myPrice = 30;
  j.StartJob();
  EXPECT_EQ(saved.moneyAmount, 50);
  EXPECT_EQ(pileOf("Room1/Pod").itemAmount, 50);
}

// A built place whose pile a pod job pays into, saved and loaded again.
class PileRestartTest : public MoneyWorld {
protected:
  // The saved place is written after the level loads and before the steps that bring the built
  // target into view. The money amount is what its pile should start with.
  void LoadBuilt(int moneyAmount) {
    MoneyLevel l;
    l.playerAt = {-5, 0, -10};
    LoadLevel(l);
    *gc().places = {SavedPlace{1, 100, 1, moneyAmount}};
    Physics(6);
    ASSERT_TRUE(Shown("Target"));
  }
  // Wires a pod's job to the target's pile by hand, so StartJob pays there at once. The step lets
  // the new components start before use. Take a new job after a restart, as this one belongs to
  // the old level.
  Job& AddPayingPod() {
    Object* o = world().CreateObject("PodStation");
    UseObject* u = o->AddComponent<UseObject>();
    u->useType = UseType::pod;
    Job* j = o->AddComponent<Job>();
    j->myUseObject = u;
    j->myPayment = &pile("Target/Pile");
    Physics(1);
    return *j;
  }
  // What a restart carries over: the saved places, into a fresh level.
  int Restart() {
    // Saving comes first because it brings the place's amount up to date; the amount is then
    // copied out before Reset drops the level.
    LevelManager::instance->SaveUnlockedObjects();
    const int carried = (*gc().places)[0].moneyAmount;
    Reset();
    LoadBuilt(carried);
    return pile("Target/Pile").itemAmount;
  }
};

TEST_F(PileRestartTest, UncollectedPaymentsComeBackWholeAndACollectedPileComesBackEmpty) {
  LoadBuilt(0);
  Job& j = AddPayingPod();
  j.myPrice = 20;
  j.StartJob();
  j.myPrice = 30;
  j.StartJob();
  EXPECT_EQ(Restart(), 50);
  // Collected, then restarted: nothing is handed out a second time.
  pile("Target/Pile").OnTriggerEnter(*Get<Collider>("Player"));  // the player walks onto it
  EXPECT_EQ(pile("Target/Pile").itemAmount, 0);
  EXPECT_EQ(Restart(), 0);
}

}  // namespace
}  // namespace orbit::test
