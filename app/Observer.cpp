// The level watcher: ledger, guest, queue and walker bookkeeping sampled before every physics step.
#include "app/Observer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "core/DataToSave.h"
#include "core/GlobalControl.h"
#include "economy/ObjectsToCreate.h"
#include "economy/PlayerUpgrade.h"
#include "guests/Client.h"
#include "guests/Payment.h"
#include "level/LevelManager.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "platform/World.h"
#include "staff/Helper.h"
#include "ui/StationTravel.h"
#include "ui/UI_Manager.h"

namespace orbit {

namespace {

enum FaultKind { ledger, pileFull, queueOverflow, stuckWalker, longStay, kindCount };
constexpr int kFaultsPerKind = 5;

// A place restores its saved payment 0.1 s after it starts; what it holds before that is not a payment. That delay
// is counted in frames' time, so with long frames (a window's first ones after a load, or --frame-time 0.1) it ends
// a frame or two after the place was first seen: the place must also have been seen over a few frames.
constexpr double kPlaceSettles = 0.15;
constexpr int64_t kPlaceSettleFrames = 3;

float FlatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

Observer::Observer(World& world, Settings settings) : world_(world), settings_(settings) {}
Observer::~Observer() = default;

void Observer::Fault(int kind, std::string text) {
  if (faultCounts_[kind]++ < kFaultsPerKind) faults_.push_back(std::move(text));
}

void Observer::Gather() {
  piles_.clear();
  places_.clear();
  pads_.clear();
  guests_.clear();
  walkers_.clear();
  // Behaviours in the world's order, so the bookkeeping is the same on every run.
  world_.ForEach<Payment>([&](Payment& p) { piles_.push_back({Ref<Payment>(&p)}); });
  world_.ForEach<ObjectsToCreate>([&](ObjectsToCreate& p) { places_.push_back({Ref<ObjectsToCreate>(&p)}); });
  world_.ForEach<PlayerUpgrade>([&](PlayerUpgrade& p) { pads_.push_back({Ref<PlayerUpgrade>(&p), p.spent}); });
  world_.ForEach<Client>([&](Client& c) { guests_.push_back({Ref<Client>(&c)}); });
  // Who walks is fixed with the object, so it is looked up once, not every sample.
  world_.ForEach<NavAgent>([&](NavAgent& a) {
    WalkerRec r;
    r.agent = &a;
    r.guest = a.gameObject().GetComponent<Client>();
    r.staff = a.gameObject().GetComponent<Helper>() != nullptr;
    walkers_.push_back(r);
  });
  travel_ = Ref<StationTravel>(world_.FindObjectOfType<StationTravel>());
}

// A singleton stays registered for as long as it lives, so a reference to it holds until it goes.
template <class T>
T* Observer::Current(Ref<T>& kept, const Instance<T>& instance) const {
  if (T* p = kept.Get()) return p;
  kept = instance.Get(&world_);
  return kept.Get();
}

void Observer::Sample(double t) {
  Snapshot& s = now_;
  if (world_.scenesLoaded() != scenes_) {
    scenes_ = world_.scenesLoaded();
    Gather();
    // A level has places; the boot scene between two levels has none.
    if (const std::string& scene = world_.activeScene(); !places_.empty() && scene != s.level) {
      if (!s.level.empty()) {
        s.levelSince = t;
        s.stage = 0;
        s.firstPurchase = -1;
        s.longestWaitToAfford = s.longestStall = 0;
        unaffordableSince_ = stallSince_ = comingSoonAt_ = -1;
      }
      s.level = scene;
    }
  }
  s.time = t;
  const int64_t earnedBefore = s.earned;
  const GlobalControl* gc = Current(globalControl_, GlobalControl::instance);
  const LevelManager* lm = Current(levelManager_, LevelManager::instance);
  Moves moves;
  SamplePiles(t, moves);
  SamplePlaces(t, moves);
  SampleDialogs(t, gc, lm, moves);
  SampleLedger(t, gc, moves);
  SampleAffordability(t, earnedBefore, moves.cheapest);
  SampleGuests(t);
  SampleQueues(t, lm);
  SampleWalkers(t);
}

// Every coin change of the balance is a collection or a pay-in, step by step; the piles tell what was paid
// into them and what was collected.
void Observer::SamplePiles(double t, Moves& moves) {
  Snapshot& s = now_;
  s.inPiles = 0;
  for (PileRec& r : piles_) {
    Payment* p = r.pile.Get();
    if (!p || !p->isActiveAndEnabled()) continue;
    if (!r.seen) {  // first sight: a restored pile brings what it held
      r.seen = true;
      r.amount = p->itemAmount;
    }
    const Collider* volume = p->myCollider.Get();
    const bool open = volume && volume->isActiveAndEnabled();
    if (r.open && !open) moves.paidSomewhere = true;
    r.open = open;
    // The player's profit steps add to a collection: earned as it is collected.
    if (p->bonusPaid != r.bonus) {
      const int64_t bonus = p->bonusPaid - r.bonus;
      r.bonus = p->bonusPaid;
      s.earned += bonus;
      moves.collected += bonus;
    }
    const int d = p->itemAmount - r.amount;
    if (d > 0) {
      s.earned += d;
      if (p->itemAmount >= p->maxItemAmount) {
        ++pilesFull_;
        Fault(pileFull, fmt::format("{:.1f}s: pile {} is full at {}; later payments are lost", t,
                                    p->gameObject().Path(), p->itemAmount));
      }
    } else if (d < 0) {
      moves.collected -= d;
    }
    r.amount = p->itemAmount;
    s.inPiles += p->itemAmount;
  }
}

// What was paid into places and pads, the places built, and the cheapest place open.
void Observer::SamplePlaces(double t, Moves& moves) {
  Snapshot& s = now_;
  s.placesBuilt = 0;
  for (PlaceRec& r : places_) {
    ObjectsToCreate* p = r.place.Get();
    if (!p) continue;
    if (p->isActiveAndEnabled() && p->currentPrice > 0 && (moves.cheapest < 0 || p->currentPrice < moves.cheapest))
      if (const Collider* c = p->myCollider.Get(); c && c->isActiveAndEnabled()) moves.cheapest = p->currentPrice;
    if (DataToSave* d = p->dataToSave.Get()) s.placesBuilt += d->activated == 1;
    if (!p->isActiveAndEnabled()) {
      r.activeSince = -1;
      continue;
    }
    const int64_t frame = world_.time().frameCount;
    if (r.activeSince < 0) {
      r.activeSince = t;
      r.activeFrame = frame;
    }
    if (t - r.activeSince < kPlaceSettles || frame - r.activeFrame < kPlaceSettleFrames) {
      r.paid = p->alreadyPaid;
      continue;
    }
    if (p->alreadyPaid > r.paid) {
      moves.spent += p->alreadyPaid - r.paid;
      if (p->currentPrice <= 0 && s.firstPurchase < 0) s.firstPurchase = t;
    }
    r.paid = p->alreadyPaid;
  }
  for (PadRec& r : pads_)
    if (const PlayerUpgrade* pad = r.pad.Get(); pad && pad->spent != r.spent) {
      moves.spent += pad->spent - r.spent;
      r.spent = pad->spent;
    }
}

// The level-up dialog's OK credits its reward at once; its opening is a stage reached.
void Observer::SampleDialogs(double t, const GlobalControl* gc, const LevelManager* lm, Moves& moves) {
  Snapshot& s = now_;
  if (const UI_Manager* hud = Current(hud_, UI_Manager::instance)) {
    const Object* dialog = hud->levelUpUIHolder.Get();
    const bool shown = dialog && dialog->activeInHierarchy();
    if (shown && !levelUpShown_) {
      ++s.stage;
      levelUps_.push_back({t, lastUnlocked_, lastGoal_});
    }
    if (!shown && levelUpShown_) moves.rewarded = hud->levelUpMoneyAmount;
    levelUpShown_ = shown;
    const Object* soon = hud->soonUIHolder.Get();
    // The offer of the next station stands where coming soon would: the last stage is reached either way.
    const StationTravel* travel = travel_.Get();
    if (!(soon && soon->activeInHierarchy()) && travel && travel->Shown()) soon = travel->travelUIHolder.Get();
    if (soon && soon->activeInHierarchy() && comingSoonAt_ < 0) comingSoonAt_ = t;
    s.comingSoon = comingSoonAt_ >= 0;
  }
  // So is the welcome-back dialog's OK.
  if (gc) {
    moves.rewarded += gc->idleClaimed() - idleClaimedSeen_;
    idleClaimedSeen_ = gc->idleClaimed();
  }
  s.unlocked = gc ? gc->unlockedObjects : 0;
  s.goal = lm ? lm->maxObjectToUnlock : 0;
  lastUnlocked_ = s.unlocked;
  lastGoal_ = s.goal;
  s.rewarded += moves.rewarded;
}

// The balance against what the piles, places and dialogs said moved.
void Observer::SampleLedger(double t, const GlobalControl* gc, Moves& moves) {
  Snapshot& s = now_;
  if (gc) {
    s.coins = gc->coins;
    if (haveCoins_) {
      int64_t off = (s.coins - coins_) - (moves.collected - moves.spent + moves.rewarded);
      // A pile collected and paid into again in the same step shows no change of its own: the payment switched
      // its volume off, and the balance rose by what was collected.
      if (off > 0 && moves.paidSomewhere) {
        moves.collected += off;
        s.earned += off;
        off = 0;
      }
      if (off != 0) {
        ledgerError_ += off;
        Fault(ledger, fmt::format("{:.1f}s: the balance went from {} to {}, but {} were collected and {} paid in", t,
                                  coins_, s.coins, moves.collected, moves.spent));
      }
    }
    coins_ = s.coins;
    haveCoins_ = true;
  }
  s.collected += moves.collected;
  s.spent += moves.spent;
}

// Waiting to afford the next place, and stalls: nothing affordable and nothing earned meanwhile.
void Observer::SampleAffordability(double t, int64_t earnedBefore, int cheapest) {
  Snapshot& s = now_;
  const bool affordable = cheapest < 0 || s.coins + s.inPiles >= cheapest;
  if (affordable) {
    unaffordableSince_ = stallSince_ = -1;
  } else {
    if (unaffordableSince_ < 0) unaffordableSince_ = t;
    if (unaffordableSince_ - s.levelSince < 15 * 60) s.longestWaitToAfford = std::max(s.longestWaitToAfford, t - unaffordableSince_);
    if (stallSince_ < 0 || s.earned > earnedBefore) stallSince_ = t;
    s.longestStall = std::max(s.longestStall, t - stallSince_);
  }
}

// Guests: arrival is becoming active, departure going inactive again.
void Observer::SampleGuests(double t) {
  Snapshot& s = now_;
  s.guestsInPlay = 0;
  s.longestWait = s.longestStay = 0;
  for (GuestRec& r : guests_) {
    Client* c = r.guest.Get();
    const bool inPlay = c && c->isActiveAndEnabled();
    if (inPlay && !r.inPlay) {
      ++s.guestsArrived;
      r.arrivedAt = r.restSince = t;
      r.restPos = c->transform().position();
      r.served = false;
    } else if (!inPlay && r.inPlay) {
      ++s.guestsDeparted;
    }
    r.inPlay = inPlay;
    if (!inPlay) continue;
    ++s.guestsInPlay;
    if (!r.served && c->roomKeysAmount > 0) {  // the desk's job handed over a key
      r.served = true;
      ++s.guestsServed;
    }
    const Vec3 at = c->transform().position();
    if (FlatDistance(at, r.restPos) > 0.5f) {
      r.restPos = at;
      r.restSince = t;
    }
    s.longestWait = std::max(s.longestWait, t - r.restSince);
    const double stay = t - r.arrivedAt;
    s.longestStay = std::max(s.longestStay, stay);
    if (stay > settings_.stayBound && stay - settings_.stayBound <= world_.time().fixedDeltaTime)
      Fault(longStay, fmt::format("{:.1f}s: guest {} has been in for {:.0f}s", t, c->gameObject().Path(), stay));
  }
  longestStayEver_ = std::max(longestStayEver_, s.longestStay);
}

// Queues never hold more guests than they have points.
void Observer::SampleQueues(double t, const LevelManager* lm) {
  if (!lm) return;
  Snapshot& s = now_;
  const size_t lengths[4] = {lm->receptionQueue1Clients.size(), lm->receptionQueue2Clients.size(),
                             lm->receptionQueue3Clients.size(), lm->o2Queue1Clients.size()};
  const size_t points[4] = {lm->receptionQueuePoints_1.size(), lm->receptionQueuePoints_2.size(),
                            lm->receptionQueuePoints_3.size(), lm->o2QueuePoints_1.size()};
  for (int i = 0; i < 4; ++i) {
    s.queueLengths[i] = int(lengths[i]);
    s.queuePoints[i] = int(points[i]);
    const int over = int(lengths[i]) - int(points[i]);
    if (over > maxQueueOverflow_) {
      maxQueueOverflow_ = over;
      Fault(queueOverflow,
            fmt::format("{:.1f}s: queue {} holds {} guests on {} points", t, i + 1, lengths[i], points[i]));
    }
  }
}

// Walkers with somewhere to go must get closer to it.
void Observer::SampleWalkers(double t) {
  Snapshot& s = now_;
  s.stuck = 0;
  for (WalkerRec& r : walkers_) {
    NavAgent* a = r.agent.Get();
    // A guest standing by (for a ship, or for room in a queue) is waiting, not walking; its stay is bounded apart.
    // Staff stand by with the agent's speed at 0 beside their target (a loader holding packs keeps its last job's
    // spot until another job opens); that is waiting too.
    const Client* guest = a ? r.guest.Get() : nullptr;
    const bool waiting = (guest && guest->behaviour == Client::Behaviour::wait) || (a && r.staff && a->speed <= 0);
    const bool walking = a && a->isActiveAndEnabled() && a->hasPath() && !waiting;
    if (!walking) {
      r.walking = false;
      continue;
    }
    const Vec3 dest = a->destination();
    const float d = FlatDistance(a->transform().position(), dest);
    const float arrived = std::max(a->stoppingDistance, a->radius);
    if (!r.walking || FlatDistance(dest, r.destination) > 0.05f || d <= arrived || d < r.best - settings_.progressStep) {
      r.walking = true;
      r.destination = dest;
      r.best = d;
      r.progressAt = t;
      r.reported = false;
      continue;
    }
    const double still = t - r.progressAt;
    longestStuckEver_ = std::max(longestStuckEver_, still);
    if (still >= settings_.stuckAfter) {
      ++s.stuck;
      if (!r.reported) {
        r.reported = true;
        Fault(stuckWalker, fmt::format("{:.1f}s: {} got no closer to ({:.1f}, {:.1f}) for {:.0f}s, {:.1f} m away", t,
                                       a->gameObject().Path(), dest.x, dest.z, still, d));
      }
    }
  }
}

}  // namespace orbit
