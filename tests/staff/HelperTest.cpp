// Staff through the real loop: who takes which job, the loader's fetch-and-deliver round, stopping, the camera show.
#include <gtest/gtest.h>

#include "support/game/GameScenes.h"

namespace orbit::test {
namespace {

using HB = Helper::Behaviour;

class HelperTest : public StaffWorld {};

// The lamp job lies at (-9, -7.5), so C1 starts about 9.3 away and C2 about 3.4. C1 still gets the
// job, because starting a job offers it to the cleaners in list order, not by distance.
TEST_F(HelperTest, OfTwoIdleCleanersTheEarlierTakesANewJobWorksItAndIsIdleAgainWhileTheOtherStands) {
  StaffLevel l;
  l.staff = {{"C1", "cleaner", {0, 0, -10}}, {"C2", "cleaner", {-6, 0, -9}}};
  LoadStaff(l);
  ASSERT_EQ(lm().cleaners.size(), 2u);
  EXPECT_EQ(lm().cleaners[0].Get(), &helper("C1"));
  // Taken before the job starts, so the check at the end covers the whole time C1 walks and works.
  const Vec3 c2At = Find("C2")->transform().position();
  Job& j = job("Room1/Lamp");
  j.StartJob();
  // C2 stands nearer, but the dispatch walks the list in order.
  EXPECT_TRUE(helper("C1").busy);
  // An assignment is a link held from both ends: the helper keeps the job's spot and the job keeps
  // the helper. A job taken at once must also be gone from cleanSpots, or a second cleaner could
  // pick it up.
  EXPECT_EQ(helper("C1").targetCleanSpot.Get(), JobAt("Room1/Lamp"));
  EXPECT_EQ(j.myHelper.Get(), &helper("C1"));
  EXPECT_TRUE(lm().cleanSpots.empty());
  EXPECT_FALSE(helper("C2").busy);
  EXPECT_EQ(helper("C2").behaviour, HB::clean);

  ASSERT_TRUE(Until([&] { return animOf("C1").GetBool("work"); }, 10)) << "the cleaner reaches the job and works";
  ASSERT_TRUE(Until([&] { return j.TimeIsUp(); }, 5));
  // No step is run after the job's time is up, so by then the helper must be free and the job's
  // link to it cleared.
  EXPECT_FALSE(helper("C1").busy);
  EXPECT_FALSE(j.myHelper);
  EXPECT_FALSE(animOf("C1").GetBool("work"));
  EXPECT_TRUE(station("Room1/Lamp").isReady);
  EXPECT_LT(glm::distance(Find("C2")->transform().position(), c2At), 0.05f);
  // Idle, it stays where it finished.
  const Vec3 done = Find("C1")->transform().position();
  Seconds(2);
  EXPECT_LT(glm::distance(Find("C1")->transform().position(), done), 0.05f);
}

// This is the opposite choice to a job looking for a cleaner: here the cleaner looks through the
// waiting jobs, and distance decides before list order.
TEST_F(HelperTest, AnIdleCleanerTakesTheNearestWaitingJobAndOfTwoAtTheSameDistanceTheEarlierInTheList) {
  // Pod job at (-6,-7.5), lamp job at (-9,-7.5).
  struct Case {
    const char* name;
    // The cleaner stands at z = -12. At x = -7.5 both jobs are 1.5 to the side and 4.5 ahead, an
    // exact tie at about 4.74. At x = -7 the pod is about 4.61 away and the lamp about 4.92.
    float x;
    // Which job is started first, and so which comes first in cleanSpots.
    bool lampFirst;
    const char* taken;
  };
  for (const Case& c : {Case{"tie, lamp listed first", -7.5f, true, "Room1/Lamp"},
                        Case{"tie, pod listed first", -7.5f, false, "Room1/Pod"},
                        Case{"nearer pod, listed last", -7.0f, true, "Room1/Pod"}}) {
    Reset();
    StaffLevel l;
    // The cleaner is inactive at load. An active one would take the first job as it started, and
    // there would never be two to choose between.
    l.staff = {{"C1", "cleaner", {c.x, 0, -12}, false}};
    LoadStaff(l);
    const char* first = c.lampFirst ? "Room1/Lamp" : "Room1/Pod";
    const char* second = c.lampFirst ? "Room1/Pod" : "Room1/Lamp";
    job(first).StartJob();
    job(second).StartJob();
    ASSERT_EQ(lm().cleanSpots.size(), 2u);
    Find("C1")->SetActive(true);  // hired now: it looks at start
    Physics(1);
    EXPECT_EQ(helper("C1").targetCleanSpot.Get(), JobAt(c.taken)) << c.name;
    ASSERT_EQ(lm().cleanSpots.size(), 1u) << c.name;
    // One job is left in the list, and it must be the other one: taking a job removes that entry,
    // not simply the first.
    EXPECT_NE(lm().cleanSpots[0].Get(), &job(c.taken)) << c.name;
  }
}

TEST_F(HelperTest, ALoaderFetchesAPackAtTheSpotDeliversItAndWaitsWhenNothingIsLeft) {
  StaffLevel l;
  l.guests.o2 = true;
  l.staff = {{"L1", "loader", {10, 0, -10}}};
  LoadStaff(l);
  Helper& h = helper("L1");
  EXPECT_EQ(h.behaviour, HB::wait) << "no loading job waits at start";
  EXPECT_EQ(h.botAmountToCarry, 1);
  Job& j = job("O2Bay/O2Pod");
  j.StartJob();
  // StartJob itself sends the waiting loader off; no step runs in between.
  EXPECT_EQ(h.behaviour, HB::pickO2);
  EXPECT_EQ(h.targetO2_PickSpot.Get(), &Find("Pick")->transform());
  EXPECT_FALSE(h.busy) << "fetching reserves nothing";

  ASSERT_TRUE(Until([&] { return h.o2Amount == 1; }, 10));
  EXPECT_EQ(h.behaviour, HB::pickO2) << "it turns to deliver only 0.25 s after the pack";
  // The pack is counted before it is shown: o2Amount is already 1 while no pack object is active
  // yet.
  EXPECT_EQ(ActivePacks("L1"), 0);
  Seconds(0.3);
  EXPECT_EQ(h.behaviour, HB::putO2);
  EXPECT_TRUE(animOf("L1").GetBool("carry"));
  EXPECT_EQ(ActivePacks("L1"), 1);
  // The job is reserved on the turn to deliver. From here the loader is busy, loader and job point
  // at each other, and the job has left loadSpots.
  EXPECT_TRUE(h.busy);
  EXPECT_EQ(h.targetO2_PutSpot.Get(), JobAt("O2Bay/O2Pod"));
  EXPECT_EQ(j.myHelper.Get(), &h);
  EXPECT_TRUE(lm().loadSpots.empty());
  Seconds(1);
  EXPECT_EQ(h.o2Amount, 1) << "full: the spot gives no second pack";

  ASSERT_TRUE(Until([&] { return j.TimeIsUp(); }, 10));
  EXPECT_EQ(h.o2Amount, 0);
  EXPECT_FALSE(h.busy);
  EXPECT_FALSE(j.myHelper);
  EXPECT_FALSE(animOf("L1").GetBool("carry"));
  ASSERT_EQ(lm().o2podSpots.size(), 1u);
  // Going back to waiting is not part of finishing the job; it is given two steps to happen.
  Physics(2);
  EXPECT_EQ(h.behaviour, HB::wait);
  EXPECT_EQ(ActivePacks("L1"), 0);
}

TEST_F(HelperTest, ALoaderWithNoPickUpSpotWaitsAndIsAskedAgainOnlyWhenAJobIsActivated) {
  StaffLevel l;
  l.guests.o2 = true;
  // The Pick object still exists in the scene but starts inactive, which lets the test switch it
  // on later.
  l.pickSpot = false;
  l.staff = {{"L1", "loader", {10, 0, -10}}};
  LoadStaff(l);
  Helper& h = helper("L1");
  job("O2Bay/O2Pod").StartJob();
  EXPECT_EQ(h.behaviour, HB::wait);
  Find("Pick")->SetActive(true);  // a spot built later does not call anyone
  Seconds(1);
  ASSERT_EQ(lm().o2PickSpots.size(), 1u);
  EXPECT_EQ(h.behaviour, HB::wait);
  EXPECT_LT(glm::distance(Find("L1")->transform().position(), Vec3(10, 0, -10)), 0.05f);
  // The job was never taken, so starting it again just repeats the call to the loaders, and this
  // time there is a spot to fetch from.
  job("O2Bay/O2Pod").StartJob();
  EXPECT_EQ(h.behaviour, HB::pickO2);
}

TEST_F(HelperTest, ALoaderWithPacksLeftKeepsDeliveringAndWithNoJobWaitingKeepsItsTarget) {
  StaffLevel l;
  l.guests.o2 = true;
  l.staff = {{"L1", "loader", {6, 0, -9}, true, 3}};
  LoadStaff(l);
  Helper& h = helper("L1");
  h.StartCoroutine(h.ShowO2(0, 3, true, 0));  // as if it had fetched three
  // The coroutine needs steps to run before the packs are counted and shown.
  Physics(2);
  EXPECT_EQ(h.behaviour, HB::wait);
  EXPECT_EQ(ActivePacks("L1"), 3);
  Job& j = job("O2Bay/O2Pod");
  j.StartJob();
  EXPECT_EQ(h.behaviour, HB::putO2) << "packs in hand: straight to the job";
  EXPECT_TRUE(h.busy);
  ASSERT_TRUE(Until([&] { return j.TimeIsUp(); }, 10));
  EXPECT_EQ(h.o2Amount, 2);
  Physics(2);
  EXPECT_EQ(h.behaviour, HB::putO2);
  // After a delivery with packs left, behaviour stays putO2 while busy is cleared. So busy, not
  // behaviour, tells whether a loader has a job reserved.
  EXPECT_FALSE(h.busy);
  EXPECT_EQ(h.targetO2_PutSpot.Get(), JobAt("O2Bay/O2Pod")) << "no job waits: the old target stays";
  EXPECT_EQ(ActivePacks("L1"), 2);
  // The same pod again, with no fetching in between: each finished job costs one pack, 3 to 2 to
  // 1.
  j.StartJob();
  EXPECT_TRUE(h.busy);
  EXPECT_EQ(j.myHelper.Get(), &h);
  ASSERT_TRUE(Until([&] { return j.TimeIsUp(); }, 10));
  EXPECT_EQ(h.o2Amount, 1);
}

// A loader finishing a job used to take a pack from the player too, wherever the player stood.
TEST_F(HelperTest, ALoaderFinishingAJobLeavesTheCarryingPlayerElsewhereAlone) {
  StaffLevel l;
  l.guests.o2 = true;
  l.staff = {{"L1", "loader", {6, 0, -9}, true, 1}};
  LoadStaff(l);
  player().o2Amount = 2;
  helper("L1").StartCoroutine(helper("L1").ShowO2(0, 1, true, 0));
  Physics(2);
  Job& j = job("O2Bay/O2Pod");
  j.StartJob();
  ASSERT_TRUE(Until([&] { return j.TimeIsUp(); }, 10));
  EXPECT_EQ(helper("L1").o2Amount, 0);
  EXPECT_EQ(player().o2Amount, 2);
}

TEST_F(HelperTest, ThePlayerFinishingAJobTheLoaderTookInTheVolumeBothHandOverAPack) {
  StaffLevel l;
  l.guests.o2 = true;
  l.staff = {{"L1", "loader", {6, 0, -9}, true, 1, 0.01f}};  // too slow to reach the job
  LoadStaff(l);
  Helper& h = helper("L1");
  h.StartCoroutine(h.ShowO2(0, 1, true, 0));
  Physics(2);
  Job& j = job("O2Bay/O2Pod");
  j.StartJob();
  // The loader owns the job from the moment it starts, however far away it is. That link is what
  // costs it a pack below.
  ASSERT_EQ(j.myHelper.Get(), &h);
  player().o2Amount = 2;
  PutPlayerAt("O2Bay/O2Pod/Job");
  ASSERT_TRUE(Until([&] { return j.TimeIsUp(); }, 5));
  // The player in the volume goes from 2 packs to 1, and the assigned loader from 1 to 0, for a
  // single job.
  EXPECT_EQ(player().o2Amount, 1);
  EXPECT_EQ(h.o2Amount, 0);
}

TEST_F(HelperTest, AReceptionistAtItsDeskWorksTheCheckInAndStaysAssigned) {
  StaffLevel l;
  l.staff = {{"R1", "receptionist", {0, 0, -1.5f}}};
  LoadStaff(l);
  Helper& r = helper("R1");
  EXPECT_EQ(r.behaviour, HB::wait);
  EXPECT_TRUE(lm().cleaners.empty());
  EXPECT_TRUE(lm().loaders.empty());
  // The receptionist is in neither staff list, so the test ties it to the desk by hand.
  job("Desk1").myHelper = &r;
  Client& g = SpawnOne();
  ASSERT_TRUE(Until([&] { return g.roomKeysAmount == 1; }, 20));
  // Unlike a cleaner's or loader's job, the desk keeps its helper once the work is done, ready for
  // the next guest.
  EXPECT_EQ(job("Desk1").myHelper.Get(), &r);
  EXPECT_FALSE(animOf("R1").GetBool("work"));
  EXPECT_LT(glm::distance(Find("R1")->transform().position(), Vec3(0, 0, -1.5f)), 0.05f);
}

TEST_F(HelperTest, AWalkerWithinItsStopDistanceStandsAndOneFartherWalksAtItsSpeed) {
  // The cleaner's stop distance is 0.7.
  for (auto [gap, walks] : {std::pair{0.6f, false}, std::pair{0.9f, true}}) {
    Reset();
    StaffLevel l;
    const Vec3 jobAt(-9, 0, -7.5f);
    // The cleaner starts `gap` to the side of the job: 0.6 is inside the stop distance and gives
    // speed 0, 0.9 is outside and gives the walking speed of 4.
    l.staff = {{"C1", "cleaner", jobAt + Vec3(gap, 0, 0)}};
    LoadStaff(l);
    job("Room1/Lamp").StartJob();
    Physics(1);
    EXPECT_FLOAT_EQ(agentOf("C1").speed, walks ? 4.0f : 0.0f) << gap;
  }
}

TEST_F(HelperTest, StaffHiredInPlayAreShownToTheCameraAndGetTheEffectButStaffRestoredAtLoadGetNeither) {
  StaffLevel l;
  l.staff = {{"C1", "cleaner", {0, 0, -10}}, {"L1", "loader", {10, 0, -10}},
             {"C2", "cleaner", {2, 0, -10}, false}, {"R1", "receptionist", {0, 0, -1.5f}, false}};
  LoadStaff(l);
  CameraControl& cam = *Get<CameraControl>("Camera");
  auto effects = [&](const std::string& n) { return Find(n + "/Made") != nullptr; };
  EXPECT_FALSE(cam.busy);
  EXPECT_FALSE(effects("C1"));
  EXPECT_FALSE(effects("L1"));
  // Hiring must wait for readyToStart, so that switching C2 and R1 on counts as hiring in play and
  // not as restoring at load.
  ASSERT_TRUE(Until([&] { return lm().readyToStart; }, 3));
  for (const char* hired : {"C2", "R1"}) {
    Find(hired)->SetActive(true);
    Physics(1);
    EXPECT_TRUE(cam.busy) << hired;
    EXPECT_TRUE(effects(hired)) << hired;
    Seconds(0.15);
    // The show replaces the camera's target instead of adding one: first the new hire, then the
    // player again. It must be over before the next hire is switched on.
    ASSERT_EQ(cam.cameraTargets.size(), 1u);
    EXPECT_EQ(cam.cameraTargets[0].Get(), &Find(hired)->transform()) << hired;
    Seconds(2);
    ASSERT_EQ(cam.cameraTargets.size(), 1u);
    EXPECT_EQ(cam.cameraTargets[0].Get(), &player().MyTransform()) << hired;
    EXPECT_FALSE(cam.busy);
  }
  for (const char* n : {"C1", "L1", "C2"}) {
    // The test accepts a range, not a fixed number; a lower priority number means a more important
    // walker.
    const int p = agentOf(n).avoidancePriority;
    EXPECT_TRUE(p >= 80 && p <= 98) << n << " " << p;
  }
}

// The wedge of a full hotel left without a player: a loader holding packs with no job waiting stands on the job spot
// beside an O2 pod, and a less important loader walking past squeezes between it and the pod. It never got
// through (stuck for over an hour); now the idle one gives way, and goes back to its spot after.
TEST_F(HelperTest, AnIdleLoaderOnAJobSpotGivesWayToALoaderWalkingPast) {
  StaffLevel l;
  const Vec3 pod(14, 0, 6);
  // The walker starts 0.9 in front of the pod's centre and the idle loader 1.45, so the walker is
  // between the two. Its goal lies 2.1 to the side, past the idle one, which itself starts 0.42
  // off its spot.
  const Vec3 idleSpot = pod + Vec3(0, 0, -1.45f), goal = pod + Vec3(-2.1f, 0, -1.45f);
  l.staff = {{"Idle", "loader", pod + Vec3(-0.42f, 0, -1.45f), true, 5}, {"Walker", "loader", pod + Vec3(-0.26f, 0, -0.9f)}};
  Scene scene = StaffScene(l);
  scene.Add(NavFloor("Floor", {0, -0.05f, 0}, {60, 0.1f, 60}));
  scene.Add(Obj("Pod").At(pod).With("NavObstacle",
                                    {{"shape", "cylinder"}, {"center", V({0, 1.15f, 0})}, {"size", V({1.2f, 2.3f, 1.2f})}}));
  scene.Add(Obj("IdleSpot").At(idleSpot));
  scene.Add(Obj("Goal").At(goal));
  Load(scene);
  // Lets the staff start up first; the state set by hand below would otherwise risk being
  // overwritten.
  Physics(6);
  Helper& idle = helper("Idle");
  Helper& walker = helper("Walker");
  // As the hotel left them: the idle one more important than the one walking by.
  agentOf("Idle").avoidancePriority = 80;
  agentOf("Walker").avoidancePriority = 98;
  idle.o2Amount = 5;
  // Packs in hand, putO2 and an old target, but not busy: the state a loader is left in when it
  // has delivered and no job waits. The walker differs by being busy.
  idle.behaviour = HB::putO2;
  idle.targetO2_PutSpot = &Find("IdleSpot")->transform();
  walker.o2Amount = 1;
  walker.busy = true;
  walker.behaviour = HB::putO2;
  walker.targetO2_PutSpot = &Find("Goal")->transform();
  auto at = [&](const char* who, Vec3 p, float d) { return glm::distance(Find(who)->transform().position(), p) <= d; };
  EXPECT_TRUE(Until([&] { return at("Walker", goal, 0.5f); }, 20)) << "wedged at " << Find("Walker")->transform().position().x << ", "
                                                                   << Find("Walker")->transform().position().z;
  EXPECT_TRUE(Until([&] { return at("Idle", idleSpot, 0.5f); }, 10));
  EXPECT_EQ(agentOf("Idle").avoidancePriority, 80) << "its own priority holds for when it works again";
  // Yielding is carried by giveWay, not by a changed priority: set on the idle loader, clear on
  // the one at work.
  EXPECT_TRUE(agentOf("Idle").giveWay);
  EXPECT_FALSE(agentOf("Walker").giveWay);
}

}  // namespace
}  // namespace orbit::test
