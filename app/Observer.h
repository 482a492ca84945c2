// Watches a running level from outside: the coin ledger, guests, queues, places and walkers that get nowhere.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Ref.h"
#include "platform/Types.h"

namespace orbit {

class Client;
class GlobalControl;
class LevelManager;
class NavAgent;
class ObjectsToCreate;
class Payment;
class PlayerUpgrade;
class StationTravel;
class UI_Manager;
class World;

// Sample() once before every physics step; it reads the world and changes nothing. What it sees feeds the
// per-minute report and the soak checks. Counts start at zero with each run (a restart starts a new ledger from
// the restored balance, piles and places).
class Observer {
public:
  struct Settings {
    double stuckAfter = 60;    ///< Seconds a walker with a destination may go without getting closer.
    double stayBound = 900;    ///< Seconds a guest may stay from arrival to departure.
    float progressStep = 0.1f; ///< Metres closer that count as progress.
  };

  struct Snapshot {
    double time = 0;
    int64_t coins = 0;
    int64_t earned = 0;     ///< Paid into piles by jobs.
    int64_t collected = 0;  ///< Taken from piles by the player.
    int64_t spent = 0;      ///< Paid into places.
    int64_t rewarded = 0;   ///< Credited by confirmed level-up and welcome-back dialogs.
    int64_t inPiles = 0;
    int guestsInPlay = 0;
    int guestsArrived = 0;
    int guestsServed = 0;    ///< Checked in at a desk.
    int guestsDeparted = 0;  ///< Picked up by a ship.
    int placesBuilt = 0;
    int queueLengths[4] = {0, 0, 0, 0};  ///< Reception 1-3 and O2, guests in each list.
    int queuePoints[4] = {0, 0, 0, 0};
    double longestWait = 0;  ///< Longest a guest in play has stood still, seconds.
    double longestStay = 0;  ///< Longest a guest in play has been in, seconds.
    int stuck = 0;           ///< Walkers with a destination that got no closer for stuckAfter.
    int unlocked = 0;        ///< Places counted toward the progress bar.
    int goal = 0;            ///< The progress bar's maximum.
    int stage = 0;           ///< Level-up dialogs opened in this level.
    bool comingSoon = false; ///< The last stage's dialog (coming soon, or the next station) has been shown.
    // The level being played, and when it began: 0 for the run's first level. Arriving at another level starts
    // the figures of one level over (stage, comingSoon, firstPurchase, the waits); the rest run on.
    std::string level;
    double levelSince = 0;
    double firstPurchase = -1;  ///< When the level's first place was fully paid, or -1.
    // Longest time, among spans begun in the level's first 15 minutes, that no open place could be paid for from
    // the balance and the piles together.
    double longestWaitToAfford = 0;
    // Longest time that nothing could be paid for and no job paid anything: a dead end if it never ends.
    double longestStall = 0;
  };

  // A level-up dialog opening: how full the progress bar was just before the pad raised the goal.
  struct LevelUp {
    double time = 0;
    int unlocked = 0;
    int goal = 0;
  };

  explicit Observer(World& world) : Observer(world, Settings{}) {}
  Observer(World& world, Settings settings);
  ~Observer();

  void Sample(double t);
  const Snapshot& now() const { return now_; }
  // Faults seen so far, one line each, oldest first (the first few of each kind).
  const std::vector<std::string>& faults() const { return faults_; }
  const std::vector<LevelUp>& levelUps() const { return levelUps_; }
  double comingSoonAt() const { return comingSoonAt_; }
  // Coins that appeared or vanished outside collection and pay-in; 0 when the ledger balances.
  int64_t ledgerError() const { return ledgerError_; }
  int pilesFull() const { return pilesFull_; }
  double longestStayEver() const { return longestStayEver_; }
  double longestStuckEver() const { return longestStuckEver_; }
  int maxQueueOverflow() const { return maxQueueOverflow_; }

private:
  struct PileRec {
    Ref<Payment> pile;
    bool seen = false;
    int amount = 0;
    bool open = false;  ///< Its volume was on: a payment switches it off for a moment.
    int64_t bonus = 0;  ///< Its profit bonus counted so far.
  };
  struct PadRec {
    Ref<PlayerUpgrade> pad;
    int64_t spent = 0;
  };
  struct PlaceRec {
    Ref<ObjectsToCreate> place;
    double activeSince = -1;
    int64_t activeFrame = 0;
    int paid = 0;
  };
  struct GuestRec {
    Ref<Client> guest;
    bool inPlay = false;
    bool served = false;
    double arrivedAt = 0;
    Vec3 restPos{0, 0, 0};
    double restSince = 0;
  };
  struct WalkerRec {
    Ref<NavAgent> agent;
    Ref<Client> guest;   ///< The guest it walks for, if any.
    bool staff = false;  ///< It walks for a member of staff.
    Vec3 destination{0, 0, 0};
    float best = 0;
    double progressAt = 0;
    bool walking = false;
    bool reported = false;
  };

  // What one sample saw move between the balance, the piles, the places and the dialogs.
  struct Moves {
    int64_t collected = 0;
    int64_t spent = 0;
    int64_t rewarded = 0;
    bool paidSomewhere = false;  ///< A pile's volume went off: a payment.
    int cheapest = -1;           ///< Price of the cheapest open place, or -1.
  };

  void Gather();
  template <class T>
  T* Current(Ref<T>& kept, const Instance<T>& instance) const;
  void SamplePiles(double t, Moves& moves);
  void SamplePlaces(double t, Moves& moves);
  void SampleDialogs(double t, const GlobalControl* gc, const LevelManager* lm, Moves& moves);
  void SampleLedger(double t, const GlobalControl* gc, Moves& moves);
  void SampleAffordability(double t, int64_t earnedBefore, int cheapest);
  void SampleGuests(double t);
  void SampleQueues(double t, const LevelManager* lm);
  void SampleWalkers(double t);
  void Fault(int kind, std::string text);

  World& world_;
  Settings settings_;
  int scenes_ = -1;
  Ref<GlobalControl> globalControl_;
  Ref<LevelManager> levelManager_;
  Ref<UI_Manager> hud_;
  bool haveCoins_ = false;
  int64_t coins_ = 0;
  std::vector<PileRec> piles_;
  std::vector<PlaceRec> places_;
  std::vector<PadRec> pads_;
  std::vector<GuestRec> guests_;
  std::vector<WalkerRec> walkers_;
  Ref<StationTravel> travel_;  // the offer of the next station, where the level has one
  Snapshot now_;
  std::vector<std::string> faults_;
  int faultCounts_[8] = {};
  int64_t ledgerError_ = 0;
  int pilesFull_ = 0;
  double longestStayEver_ = 0;
  double longestStuckEver_ = 0;
  int maxQueueOverflow_ = 0;
  std::vector<LevelUp> levelUps_;
  double unaffordableSince_ = -1;
  double stallSince_ = -1;
  double comingSoonAt_ = -1;
  bool levelUpShown_ = false;
  int64_t idleClaimedSeen_ = 0;  // welcome-back credits already counted
  int lastGoal_ = 0;
  int lastUnlocked_ = 0;
};

}  // namespace orbit
