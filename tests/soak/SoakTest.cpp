// The real first level played by the bot for two hours of game time, with the hotel's standing rules checked
// before every physics step: coins conserved, no queue over its points, nobody stuck, every guest out in time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Observer.h"
#include "app/Report.h"
#include "app/Session.h"
#include "support/ScratchDir.h"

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
  while (session.world().time().time < seconds) {
    session.Frame(o.frameTime);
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

}  // namespace
}  // namespace orbit::test
