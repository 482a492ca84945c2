// The autoplay bot: choosing what to do next, planning a path on the navigation mesh, and steering the stick.
#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include "core/GlobalControl.h"
#include "economy/ObjectsToCreate.h"
#include "economy/PlayerUpgrade.h"
#include "guests/Job.h"
#include "guests/Payment.h"
#include "guests/UseObject.h"
#include "level/LevelManager.h"
#include "platform/Camera.h"
#include "platform/NavMesh.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "platform/World.h"
#include "player/ItemGiver.h"
#include "player/Player.h"
#include "platform/UiButton.h"
#include "ui/StationTravel.h"
#include "ui/UI_Manager.h"
#include "ui/WelcomeBack.h"

namespace orbit {

namespace {

constexpr float kArrive = 0.08f;      // close enough to a spot's centre to let go of the stick
constexpr double kReplanEvery = 1.0;  // seconds; built stations change the floor under a path
constexpr double kStuckAfter = 1.5;   // seconds without getting anywhere before replanning
constexpr int kGiveUpAfter = 3;       // replans while stuck before the target is skipped
constexpr double kSkipFor = 10;       // seconds an unreachable target is left alone
constexpr double kLookEvery = 0.5;    // seconds between looks for something more pressing while walking
constexpr double kStandAtMost = 30;   // seconds on one spot; every job, pile and place is done well before

float FlatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

Vec3 Flattened(Vec3 v) {
  v.y = 0;
  float l = std::sqrt(v.x * v.x + v.z * v.z);
  return l > 0.00001f ? v / l : Vec3(0);
}

// The centre of a trigger volume, which is where a spot is surely felt.
Vec3 VolumeCentre(const Collider& c) { return c.transform().TransformPoint(c.center); }

bool Usable(const Behaviour* b) { return b && b->isActiveAndEnabled(); }

// A player upgrade step is bought when it costs less than the cheapest open place over this.
constexpr int64_t kStepWeight = 2;

}  // namespace

Autoplay::Autoplay(World& world) : world_(world) {}
Autoplay::~Autoplay() = default;

const char* Autoplay::GoalName(Goal g) {
  switch (g) {
    case Goal::none: return "none";
    case Goal::collectPile: return "collectPile";
    case Goal::workJob: return "workJob";
    case Goal::fetchO2: return "fetchO2";
    case Goal::buyPlace: return "buyPlace";
    case Goal::buyUpgrade: return "buyUpgrade";
  }
  return "none";
}

std::string Autoplay::Describe() const {
  std::string s = GoalName(current_.goal);
  if (Behaviour* b = current_.what.Get()) s += " " + b->gameObject().Path();
  return s;
}

Player* Autoplay::ThePlayer() const {
  Player* p = player_.Get();
  if (!p || !p->isActiveAndEnabled()) {
    p = world_.FindObjectOfType<Player>();
    player_ = Ref<Player>(p);
  }
  return p;
}

bool Autoplay::Skipped(const Behaviour* b, double t) const {
  for (const Skipped_& s : skipped_)
    if (s.until > t && s.what.Get() == b) return true;
  return false;
}

void Autoplay::Skip(const Behaviour* b, double t) {
  Skipped_* slot = &skipped_[0];
  for (Skipped_& s : skipped_)
    if (s.until < slot->until) slot = &s;
  slot->what = Ref<Behaviour>(const_cast<Behaviour*>(b));
  slot->until = t + kSkipFor;
}

namespace {

template <class T, class F>
void ForEachOf(const std::vector<Ref<T>>& list, F&& f) {
  for (const Ref<T>& r : list)
    if (T* b = r.Get()) f(*b);
}

int QueueLength(const LevelManager& lm, UseType desk) {
  switch (desk) {
    case UseType::reception1: return int(lm.receptionQueue1Clients.size());
    case UseType::reception2: return int(lm.receptionQueue2Clients.size());
    case UseType::reception3: return int(lm.receptionQueue3Clients.size());
    default: return 0;
  }
}

bool IsDesk(UseType u) { return u == UseType::reception1 || u == UseType::reception2 || u == UseType::reception3; }

bool Open(const Job& job) {
  const Collider* c = job.myCollider.Get();
  return Usable(&job) && !job.TimeIsUp() && c && c->isActiveAndEnabled() && job.myUseObject;
}

// A job the player can move on now: switched on, not done, and able to fill for this player.
bool Workable(const Job& job, const Player& player, const LevelManager* lm) {
  if (!Open(job)) return false;
  const UseType u = job.myUseObject->useType;
  if (IsDesk(u)) return lm && !lm->podSpots.empty();  // a check-in waits for a free pod
  if (u == UseType::o2pod) return player.o2Amount > 0;
  return u == UseType::pod || u == UseType::other;
}

// Guests held up by a job: a desk's line, the O2 line and the guest in the pod, or (with no pod free) every
// guest in the desk lines, since no one checks in until a pod is clean.
int GuestsWaitingOn(const Job& job, const LevelManager* lm) {
  if (!lm) return 1;
  const UseType u = job.myUseObject->useType;
  if (IsDesk(u)) return QueueLength(*lm, u);
  if (u == UseType::o2pod) return int(lm->o2Queue1Clients.size()) + 1;
  if (lm->podSpots.empty())
    return int(lm->receptionQueue1Clients.size() + lm->receptionQueue2Clients.size() +
               lm->receptionQueue3Clients.size());
  return 1;
}

}  // namespace

void Autoplay::Gather() const {
  scenes_ = world_.scenesLoaded();
  piles_.clear();
  jobs_.clear();
  givers_.clear();
  places_.clear();
  pads_.clear();
  world_.ForEach<Payment>([&](Payment& b) { piles_.emplace_back(&b); });
  world_.ForEach<Job>([&](Job& b) { jobs_.emplace_back(&b); });
  jobOpenSince_.assign(jobs_.size(), -1.0);
  world_.ForEach<ItemGiver>([&](ItemGiver& b) { givers_.emplace_back(&b); });
  world_.ForEach<ObjectsToCreate>([&](ObjectsToCreate& b) { places_.emplace_back(&b); });
  world_.ForEach<PlayerUpgrade>([&](PlayerUpgrade& b) { pads_.emplace_back(&b); });
}

Autoplay::Target Autoplay::Choose(double t) const {
  if (scenes_ != world_.scenesLoaded()) Gather();
  Target best;
  Player* player = ThePlayer();
  if (!player) return best;
  const Vec3 at = player->transform().position();
  const LevelManager* lm = LevelManager::instance(world_);

  // A pile half full is emptied before anything else: beyond its most, payments are lost.
  Target pileTarget;
  bool pileUrgent = false;
  float nearest = std::numeric_limits<float>::max();
  ForEachOf(piles_, [&](Payment& pile) {
    if (!Usable(&pile) || pile.used || pile.itemAmount < 1 || Skipped(&pile, t)) return;
    Collider* c = pile.myCollider.Get();
    if (!c || !c->isActiveAndEnabled()) return;
    const bool urgent = pile.itemAmount * 2 >= pile.maxItemAmount;
    const Vec3 spot = VolumeCentre(*c);
    const float d = FlatDistance(at, spot);
    if ((urgent && !pileUrgent) || (urgent == pileUrgent && d < nearest)) {
      nearest = d;
      pileUrgent = urgent;
      pileTarget = {Goal::collectPile, Ref<Behaviour>(&pile), spot, Ref<Collider>(c)};
    }
  });
  if (pileUrgent) return pileTarget;

  // Building comes next: every place makes the hotel earn more. The cheapest place the balance pays for in full
  // (a part payment would stop on an empty balance); failing that, if the piles would make up the difference,
  // the nearest pile.
  const GlobalControl* gc = GlobalControl::instance(world_);
  const int64_t coins = gc ? gc->coins : 0;
  int64_t inPiles = 0;
  ForEachOf(piles_, [&](Payment& pile) {
    if (Usable(&pile) && !pile.used) inPiles += pile.itemAmount;
  });
  int cheapest = std::numeric_limits<int>::max();
  ForEachOf(places_, [&](ObjectsToCreate& place) {
    if (!Usable(&place) || place.currentPrice <= 0 || Skipped(&place, t)) return;
    Collider* c = place.myCollider.Get();
    if (!c || !c->isActiveAndEnabled() || place.currentPrice >= cheapest) return;
    cheapest = place.currentPrice;
    if (place.currentPrice <= coins) best = {Goal::buyPlace, Ref<Behaviour>(&place), VolumeCentre(*c), Ref<Collider>(c)};
  });
  // A step of the player's own upgrades when it costs well under the cheapest place: it pays back over the
  // whole level, a place at once.
  Target step;
  int64_t cheapestStep = std::numeric_limits<int64_t>::max();
  ForEachOf(pads_, [&](PlayerUpgrade& pad) {
    const int price = pad.NextPrice();
    if (!Usable(&pad) || price <= 0 || Skipped(&pad, t) || price >= cheapestStep) return;
    Collider* c = pad.gameObject().GetComponent<Collider>();
    if (!c || !c->isActiveAndEnabled()) return;
    cheapestStep = price;
    step = price <= coins ? Target{Goal::buyUpgrade, Ref<Behaviour>(&pad), VolumeCentre(*c), Ref<Collider>(c)} : Target{};
  });
  if (cheapestStep < std::numeric_limits<int>::max() && cheapestStep * kStepWeight < cheapest) {
    if (step.goal == Goal::buyUpgrade) {
      padLevel_ = static_cast<PlayerUpgrade*>(step.what.Get())->Level();
      return step;
    }
    cheapest = int(cheapestStep);
    best = {};
  }
  if (best.goal == Goal::buyPlace && best.what.Get() &&
      static_cast<ObjectsToCreate*>(best.what.Get())->currentPrice == cheapest)
    return best;
  best = {};
  if (cheapest <= coins + inPiles && pileTarget.goal != Goal::none) return pileTarget;

  // The job that needs it most: the guests it holds up, and how long it has waited; nearer ones first among
  // equals. O2 pods waiting for a pack count toward fetching one when none is carried.
  float bestNeed = -std::numeric_limits<float>::max(), fetchNeed = -std::numeric_limits<float>::max();
  int o2Waiting = 0;
  for (size_t i = 0; i < jobs_.size(); ++i) {
    Job* job = jobs_[i].Get();
    if (!job || !Open(*job) || Skipped(job, t)) continue;
    const double since = i < jobOpenSince_.size() && jobOpenSince_[i] >= 0 ? jobOpenSince_[i] : t;
    const float need = 10.0f * float(GuestsWaitingOn(*job, lm)) + float(t - since);
    if (job->myUseObject->useType == UseType::o2pod) ++o2Waiting;
    if (!Workable(*job, *player, lm)) {
      if (job->myUseObject->useType == UseType::o2pod && player->o2Amount <= 0) fetchNeed = std::max(fetchNeed, need);
      continue;
    }
    const Vec3 spot = VolumeCentre(*job->myCollider);
    const float score = need - 0.5f * FlatDistance(at, spot);
    if (score > bestNeed) {
      bestNeed = score;
      best = {Goal::workJob, Ref<Behaviour>(job), spot, job->myCollider};
    }
  }

  // Fetch as many packs as O2 pods wait, within what the player can carry.
  if (o2Waiting > 0 && player->o2Amount <= 0) {
    Target fetch;
    float near = std::numeric_limits<float>::max();
    ForEachOf(givers_, [&](ItemGiver& giver) {
      if (!Usable(&giver) || giver.itemType != ItemGiver::ItemType::o2 || Skipped(&giver, t)) return;
      Collider* c = giver.gameObject().GetComponent<Collider>();
      if (!c || !c->isActiveAndEnabled()) return;
      const Vec3 p = VolumeCentre(*c);
      if (FlatDistance(at, p) < near) {
        near = FlatDistance(at, p);
        fetch = {Goal::fetchO2, Ref<Behaviour>(&giver), p, Ref<Collider>(c)};
      }
    });
    if (fetch.goal != Goal::none && fetchNeed - 0.5f * near > bestNeed) {
      wantO2_ = std::min(o2Waiting, std::max(1, player->playerAmountToCarry));
      return fetch;
    }
  }
  if (best.goal != Goal::none) return best;

  return pileTarget;
}

namespace {

constexpr double kReadDialog = 1.5;  // seconds a dialog stays open before the bot answers it, as a player reads
constexpr double kRetryClick = 1.0;  // seconds before pressing again when a press did not close it

// The first button that takes presses inside an open dialog, by its path; with a method, the first that calls it.
std::string ButtonIn(const Object& dialog, std::string_view method = {}) {
  std::string found;
  std::vector<const Transform*> todo{&dialog.transform()};
  while (!todo.empty() && found.empty()) {
    const Transform* t = todo.front();
    todo.erase(todo.begin());
    const Object& o = t->gameObject();
    if (!o.activeInHierarchy()) continue;
    if (const UiButton* b = o.GetComponent<UiButton>(); b && b->isActiveAndEnabled() && b->interactable &&
        (method.empty() || std::any_of(b->onClick.begin(), b->onClick.end(),
                                       [&](const MethodCall& c) { return c.method == method; })))
      found = o.Path();
    for (int i = 0; i < t->childCount(); ++i) todo.push_back(t->GetChild(i));
  }
  return found;
}

}  // namespace

std::string Autoplay::PendingClick(double t) {
  const UI_Manager* hud = UI_Manager::instance(world_);
  if (!hud) return {};
  auto due = [&](const Ref<Object>& group, double& seenAt, std::string_view method = {}) -> std::string {
    const Object* dialog = group.Get();
    if (!dialog || !dialog->activeInHierarchy()) {
      seenAt = -1;
      return {};
    }
    if (seenAt < 0) seenAt = t;
    if (t - seenAt < kReadDialog || t - clickedAt_ < kRetryClick) return {};
    return ButtonIn(*dialog, method);
  };
  // The coming-soon dialog opens over the level-up one's place: the topmost first.
  std::string press;
  if (const WelcomeBack* w = WelcomeBack::instance.Get(&world_)) press = due(w->welcomeUIHolder, welcomeSeenAt_);
  if (press.empty()) press = due(hud->soonUIHolder, soonSeenAt_);
  // The next station, when one is offered: its first button flies there, as a player who finished would.
  if (const StationTravel* travel = world_.FindObjectOfType<StationTravel>(); press.empty() && travel)
    press = due(travel->travelUIHolder, travelSeenAt_);
  if (press.empty()) press = due(hud->levelUpUIHolder, levelUpSeenAt_);
  // The rating question, which a player answers too: OK, then the first star, and "Later" on the feedback dialog,
  // so a bot run in a window opens no store page or mail.
  if (press.empty()) press = due(hud->badRateUIHolder, badRateSeenAt_, "CloseBadRateQuestionUI");
  if (press.empty()) press = due(hud->rateUIHolder, rateSeenAt_);
  if (!press.empty()) clickedAt_ = t;
  return press;
}

bool Autoplay::StillWanted() const {
  Behaviour* what = current_.what.Get();
  if (!Usable(what)) return false;
  Player* player = ThePlayer();
  if (!player) return false;
  switch (current_.goal) {
    case Goal::collectPile: {
      auto* pile = static_cast<Payment*>(what);
      return !pile->used && pile->itemAmount > 0;
    }
    case Goal::buyPlace: {
      auto* place = static_cast<ObjectsToCreate*>(what);
      const GlobalControl* gc = GlobalControl::instance(world_);
      const Collider* c = place->myCollider.Get();
      return place->currentPrice > 0 && gc && gc->coins > 0 && c && c->isActiveAndEnabled();
    }
    case Goal::buyUpgrade: {
      auto* pad = static_cast<PlayerUpgrade*>(what);
      const GlobalControl* gc = GlobalControl::instance(world_);
      return pad->Level() == padLevel_ && pad->NextPrice() > 0 && gc && gc->coins >= pad->NextPrice();
    }
    case Goal::workJob: return Workable(*static_cast<Job*>(what), *player, LevelManager::instance(world_));
    case Goal::fetchO2: return player->o2Amount < wantO2_ && player->o2Amount < player->playerAmountToCarry;
    case Goal::none: break;
  }
  return false;
}

void Autoplay::Think(double t) {
  horizontal_ = vertical_ = 0;
  if (scenes_ != world_.scenesLoaded()) Gather();
  for (size_t i = 0; i < jobs_.size(); ++i) {
    const Job* job = jobs_[i].Get();
    if (!job || !Open(*job))
      jobOpenSince_[i] = -1;
    else if (jobOpenSince_[i] < 0)
      jobOpenSince_[i] = t;
  }
  // With nothing to do it looks again now and then, not every step.
  bool choose = !StillWanted() && (current_.goal != Goal::none || t >= nextLook_);
  // On the way to a pile that can wait, a job that turned up (or a place now affordable) takes over.
  if (!choose && arrivedAt_ < 0 && current_.goal == Goal::collectPile && t >= nextLook_) {
    nextLook_ = t + kLookEvery;
    const Goal better = Choose(t).goal;
    if (better == Goal::workJob || better == Goal::fetchO2 || better == Goal::buyPlace || better == Goal::buyUpgrade) choose = true;
  }
  if (choose) {
    current_ = Choose(t);
    cornerCount_ = nextCorner_ = 0;
    plannedAt_ = -1e9;
    lastProgressAt_ = t;
    stuckCount_ = 0;
    arrivedAt_ = -1;
    nextLook_ = t + kLookEvery;
  }
  goal_ = current_.goal;
  if (current_.goal == Goal::none) return;
  Steer(t, current_);
}

bool Autoplay::Plan(Vec3 from, Vec3 to) {
  cornerCount_ = nextCorner_ = 0;
  auto* nav = world_.FindService<NavigationWorld>();
  const NavMesh* mesh = nav ? nav->mesh() : nullptr;
  if (!mesh || !mesh->IsBuilt()) {
    corners_[cornerCount_++] = to;  // no mesh: straight at it
    return true;
  }
  const int n = mesh->FindPath(from, to, corners_);
  if (n < 0) return false;
  cornerCount_ = n;
  if (cornerCount_ == 0) corners_[cornerCount_++] = to;
  return true;
}

void Autoplay::Steer(double t, const Target& target) {
  Player* player = ThePlayer();
  if (!player) return;
  const Vec3 at = player->transform().position();
  const float dt = world_.time().fixedDeltaTime;
  const float stride = std::max(player->moveSpeed * dt, 1e-4f);  // one full-stick step

  // Where to stand: the volume's centre, or the nearest point of the floor to it once a path says so.
  auto standAt = [&] {
    return cornerCount_ > 0 && FlatDistance(plannedTo_, target.spot) <= 0.01f ? corners_[cornerCount_ - 1]
                                                                              : target.spot;
  };
  if (FlatDistance(at, standAt()) <= kArrive) {  // standing on it: hands off
    if (arrivedAt_ < 0) arrivedAt_ = t;
    // A spot that does nothing for the one standing on it (its volume out of reach) is given up.
    if (t - arrivedAt_ > kStandAtMost) {
      Skip(target.what.Get(), t);
      current_ = {};
    }
    return;
  }
  arrivedAt_ = -1;

  if (FlatDistance(at, lastPos_) > 0.25f) {
    lastPos_ = at;
    lastProgressAt_ = t;
  }
  const bool stuck = t - lastProgressAt_ > kStuckAfter;
  if (cornerCount_ == 0 || t - plannedAt_ > kReplanEvery || stuck || FlatDistance(plannedTo_, target.spot) > 0.01f) {
    if (stuck) {
      lastProgressAt_ = t;
      ++stuckCount_;
    }
    bool reachable = Plan(at, target.spot) && stuckCount_ <= kGiveUpAfter;
    // The floor nearest the volume's centre must lie inside the volume (a station may cover the rest of it).
    if (reachable && cornerCount_ > 0)
      if (const Collider* v = target.volume.Get()) {
        const Vec3 end = corners_[cornerCount_ - 1];
        reachable = v->Contains(Vec3(end.x, target.spot.y, end.z));
      }
    if (!reachable) {
      Skip(target.what.Get(), t);
      current_ = {};
      cornerCount_ = 0;
      return;
    }
    plannedAt_ = t;
    plannedTo_ = target.spot;
  }
  // Corners already reached (the first is where we stand).
  while (nextCorner_ < cornerCount_ - 1 && FlatDistance(at, corners_[nextCorner_]) <= stride) ++nextCorner_;
  if (cornerCount_ == 0) return;
  const bool last = nextCorner_ == cornerCount_ - 1;
  const Vec3 aim = corners_[nextCorner_];
  Vec3 want = aim - at;
  want.y = 0;
  const float dist = std::hypot(want.x, want.z);
  if (dist < 1e-5f) return;
  // Full stick on the way; on the last stride just enough to land on the spot.
  float deflection = last ? std::min(1.0f, dist / stride) : 1.0f;
  Vec3 dir = want / dist * deflection;
  // The player moves in its own axes.
  dir = glm::inverse(player->transform().rotation()) * dir;

  // Solve dir = forward * v + right * h in the floor plane, with the camera's axes as the player sees them.
  Camera* cam = Camera::Main(world_);
  Vec3 f = cam ? Flattened(cam->transform().forward()) : Vec3(0, 0, 1);
  Vec3 r = cam ? Flattened(cam->transform().right()) : Vec3(1, 0, 0);
  float det = r.x * f.z - r.z * f.x;
  float h, v;
  if (std::abs(det) > 1e-4f) {
    h = (dir.x * f.z - dir.z * f.x) / det;
    v = (r.x * dir.z - r.z * dir.x) / det;
  } else {  // one axis left (a camera straight down): only right moves
    h = dir.x * r.x + dir.z * r.z;
    v = 0;
  }
  float len = std::hypot(h, v);
  if (len > 1) {
    h /= len;
    v /= len;
  }
  horizontal_ = h;
  vertical_ = v;
}

}  // namespace orbit
