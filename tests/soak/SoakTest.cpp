// The real first level played by the bot for two hours of game time, with the hotel's standing rules checked
// before every physics step: coins conserved, no queue over its points, nobody stuck, every guest out in time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Observer.h"
#include "app/Report.h"
#include "app/Session.h"
#include "guests/Job.h"
#include "support/ScratchDir.h"
#include "ui/StationTravel.h"

namespace orbit::test {
namespace {

// Sanitizer builds run the same game about twenty times slower; they soak for half an hour of game time.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kDefaultSeconds = 30 * 60;
#else
constexpr double kDefaultSeconds = 2 * 60 * 60;
#endif

double SoakSeconds() {
  if (const char* s = std::getenv("ORBIT_SOAK_SECONDS")) return std::atof(s);
  return kDefaultSeconds;
}


TEST(Soak, TheBotPlaysTheFirstLevelAndTheHotelKeepsItsRules) {
  ScratchDir data;
  AppOptions o;
  o.headless = true;
  o.autoplay = true;
  o.dataDir = data.path();
  o.seed = 7;
  const double seconds = SoakSeconds();
  Session session(o);
  session.Start();
  Observer& watch = *session.observer();
  double nextMinute = 60;
  // The first level only: its last stage offers the next station, and this player stays ("Later").
  Ref<StationTravel> travel;
  while (session.world().time().time < seconds) {
    session.Frame(o.frameTime);
    if (!travel) travel = Ref<StationTravel>(session.world().FindObjectOfType<StationTravel>());
    if (StationTravel* t = travel.Get(); t && t->Shown()) t->CloseTravelUI();
    if (session.world().time().time >= nextMinute) {
      nextMinute += 600;  // a line every ten minutes keeps the log short
      std::printf("%s\n", Report::Line(watch.now(), false).c_str());
    }
  }
  const Observer::Snapshot end = watch.now();
  std::printf("%s\n", Report::Line(end, true).c_str());
  for (const std::string& f : watch.faults()) ADD_FAILURE() << f;

  // Coins: every change of the balance was a collection or a pay-in, and no pile overflowed (which would lose
  // what jobs paid): so what jobs paid is what was collected plus what still lies in the piles.
  EXPECT_EQ(watch.ledgerError(), 0);
  EXPECT_EQ(watch.pilesFull(), 0);
  EXPECT_EQ(end.earned - end.collected, end.inPiles) << "piles hold what was paid and not collected";
  // Queues never hold more guests than points; walkers with a destination get closer within a minute.
  EXPECT_LE(watch.maxQueueOverflow(), 0);
  EXPECT_LT(watch.longestStuckEver(), 60.0);
  // Every guest that arrived left within the bound (15 minutes; two hours of play stay under about 8), or is still
  // within it.
  EXPECT_LE(watch.longestStayEver(), Observer::Settings{}.stayBound);
  EXPECT_EQ(end.guestsArrived, end.guestsDeparted + end.guestsInPlay);
  // Every stage reached so far was reached with the bar full; a run of 75 minutes or more builds the whole level
  // through its three stages, confirming each level-up dialog, and reaches the coming-soon dialog.
  for (const Observer::LevelUp& l : watch.levelUps()) EXPECT_EQ(l.unlocked, l.goal) << "at " << l.time << " s";
  if (seconds >= 75 * 60) {
    EXPECT_TRUE(end.comingSoon);
    EXPECT_EQ(watch.levelUps().size(), 3u);
    EXPECT_EQ(end.unlocked, end.goal);
    EXPECT_EQ(end.placesBuilt, end.goal);
    EXPECT_GT(end.rewarded, 0);
  }
  // And the bot got somewhere: places built, guests checked in and flown home.
  EXPECT_GE(end.placesBuilt, 3);
  EXPECT_GT(end.guestsServed, 0);
  EXPECT_GT(end.guestsDeparted, 0);
}

double EnvSeconds(const char* name, double fallback) {
  const char* s = std::getenv(name);
  return s ? std::atof(s) : fallback;
}

// A full hotel left running with nobody at the stick: the staff alone keep it going. Once an idle loader standing on
// one O2 pod's job spot wedged a loader bound for the other pod for over an hour, and that pod was never loaded
// again. The hotel is built by the bot with a balance that buys everything, or, with ORBIT_NOPLAYER_BUILD set, by
// the bot from empty saves for that many seconds; ORBIT_NOPLAYER_SECONDS and ORBIT_NOPLAYER_SEED set the rest.
TEST(Soak, TheFullHotelLeftWithoutAPlayerKeepsEveryoneMovingAndBothO2PodsLoaded) {
  ScratchDir data;
  AppOptions o;
  o.headless = true;
  o.dataDir = data.path();
  o.seed = uint64_t(EnvSeconds("ORBIT_NOPLAYER_SEED", 5));
  const double build = EnvSeconds("ORBIT_NOPLAYER_BUILD", 0);
#if defined(__SANITIZE_ADDRESS__)
  const double alone = EnvSeconds("ORBIT_NOPLAYER_SECONDS", 5 * 60);
#else
  const double alone = EnvSeconds("ORBIT_NOPLAYER_SECONDS", 40 * 60);
#endif
  if (build <= 0) std::ofstream(data / "PlayerData.json") << R"({"coins":1000000,"playedGamesCount":0,"openedLevels":1})";
  {
    o.autoplay = true;
    Session session(o);
    session.Start();
    const Observer& watch = *session.observer();
    const double limit = build > 0 ? build : 1800;
    while (session.world().time().time < limit) {
      session.Frame(o.frameTime);
      if (build <= 0 && watch.now().unlocked > 0 && watch.now().placesBuilt == watch.now().goal &&
          watch.now().comingSoon && session.world().time().time > 120)
        break;
    }
    ASSERT_EQ(watch.now().placesBuilt, 35) << "the hotel is not built after " << session.world().time().time << " s";
    ASSERT_EQ(session.Finish(), 0);
  }
  o.autoplay = false;
  o.reportFile = (data / "alone.jsonl");
  Session session(o);
  session.Start();
  const Observer& watch = *session.observer();
  const char* pods[] = {"Guests/O2Bay/O2Pod1/Job", "Guests/O2Bay/O2Pod2/Job"};
  int loads[2] = {0, 0};
  bool wasUp[2] = {false, false};
  double lastLoad[2] = {0, 0}, longestGap[2] = {0, 0};
  int stuckMinutes = 0;
  double nextMinute = 60;
  while (session.world().time().time < alone) {
    session.Frame(o.frameTime);
    const double t = session.world().time().time;
    for (int i = 0; i < 2; ++i) {
      const Object* o2 = session.world().Find(pods[i]);
      const Job* j = o2 ? o2->GetComponent<Job>() : nullptr;
      const bool up = j && j->TimeIsUp();
      if (up && !wasUp[i]) {
        ++loads[i];
        longestGap[i] = std::max(longestGap[i], t - lastLoad[i]);
        lastLoad[i] = t;
      }
      wasUp[i] = up;
    }
    if (t >= nextMinute) {
      nextMinute += 60;
      stuckMinutes += watch.now().stuck > 0 ? 1 : 0;
    }
  }
  for (int i = 0; i < 2; ++i) longestGap[i] = std::max(longestGap[i], alone - lastLoad[i]);
  std::printf("alone %.0f s, seed %llu: minutes with someone stuck %d, longest stuck %.1f s; O2 pod loads %d and %d, "
              "longest without a load %.0f s and %.0f s; guests served %d\n",
              alone, (unsigned long long)o.seed, stuckMinutes, watch.longestStuckEver(), loads[0], loads[1],
              longestGap[0], longestGap[1], watch.now().guestsServed);
  EXPECT_EQ(stuckMinutes, 0);
  EXPECT_LT(watch.longestStuckEver(), 60.0);
  for (int i = 0; i < 2; ++i) {
    EXPECT_GT(loads[i], 0) << pods[i];
    EXPECT_LT(longestGap[i], 300.0) << pods[i] << " went five minutes without a load";
  }
  // Piles fill up with nobody to collect them, which the observer counts as faults: that is the point of the test.
  EXPECT_EQ(session.Finish(), 0);
}

}  // namespace
}  // namespace orbit::test
