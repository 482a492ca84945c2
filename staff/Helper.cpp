// A member of staff: start and registration, taking the nearest waiting job, the loader's fetch-and-deliver round,
// walking, turning and the carried packs.
#include "staff/Helper.h"

#include <array>
#include <limits>

#include "guests/GuestLevelState.h"
#include "guests/Job.h"
#include "guests/Walker.h"
#include "platform/Animator.h"
#include "platform/EffectPool.h"
#include "platform/Navigation.h"
#include "platform/Types.h"
#include "platform/World.h"
#include "player/CameraControl.h"
#include "player/ItemGiver.h"
#include "player/Player.h"
#include "staff/StaffUpgrade.h"

namespace orbit {

void Helper::Describe(TypeBuilder<Helper>& t) {
  t.Field("helperType", &Helper::helperType)
      .Field("behaviour", &Helper::behaviour)
      .Field("myTransform", &Helper::myTransform)
      .Field("agent", &Helper::agent)
      .Field("botAmountToCarry", &Helper::botAmountToCarry)
      .Field("startCarryAmount", &Helper::startCarryAmount)
      .Field("helperStartSpeed", &Helper::helperStartSpeed)
      .Field("moveDirection", &Helper::moveDirection)
      .Field("npcSpeed", &Helper::npcSpeed)
      .Field("levelManager", &Helper::levelManager)
      .Field("myAnim", &Helper::myAnim)
      .Field("targetO2_PickSpot", &Helper::targetO2_PickSpot)
      .Field("targetO2_PutSpot", &Helper::targetO2_PutSpot)
      .Field("targetCleanSpot", &Helper::targetCleanSpot)
      .Field("o2Packs", &Helper::o2Packs)
      .Field("o2Amount", &Helper::o2Amount)
      .Field("carry", &Helper::carry)
      .Field("Speed", &Helper::Speed)
      .Field("hideItem", &Helper::hideItem)
      .Field("cameraControl", &Helper::cameraControl)
      .Field("playerController", &Helper::playerController)
      .Field("busy", &Helper::busy)
      .Field("createVFX", &Helper::createVFX)
      .Field("upgradeVFX", &Helper::upgradeVFX)
      .Field("highlighter", &Helper::highlighter)
      .Method("HideNPC", &Helper::HideNPC);
}
ORBIT_REGISTER(Helper);

void Helper::Start() {
  GuestLevelState* lm = LevelIn(levelManager, world());
  if (lm && lm->isCreative)
    if (Object* h = highlighter.Get()) h->SetActive(false);
  if (lm) {
    cameraControl = lm->cameraControl;
    playerController = lm->player;
  }
  Speed = Animator::StringToHash("Speed");
  carry = Animator::StringToHash("carry");
  hideItem = Animator::StringToHash("HideItem");
  // Staff restored while the level loads appear quietly; only staff hired in play are shown.
  const bool ready = lm && lm->readyToStart;
  if (ready) StartCoroutine(AddAndRemoveFromCamera());
  switch (helperType) {
    case HelperType::receptionist: break;
    case HelperType::cleaner:
      npcSpeed = helperStartSpeed;
      SetSpeed();
      if (NavAgent* a = agent.Get()) a->avoidancePriority = world().random().Range(80, 99);
      if (lm) GuestLevelState::AddUnique<Worker>(lm->cleaners, this);
      behaviour = Behaviour::clean;
      RamdomCleanSpot();
      break;
    case HelperType::loader:
      npcSpeed = helperStartSpeed;
      SetSpeed();
      botAmountToCarry = startCarryAmount;
      if (NavAgent* a = agent.Get()) a->avoidancePriority = world().random().Range(80, 99);
      if (lm) GuestLevelState::AddUnique<Worker>(lm->loaders, this);
      O2Job();
      break;
  }
  // Pads restored in the same load may have started first; hired staff start from their own values.
  if (!ready) world().ForEach<StaffUpgrade>([this](StaffUpgrade& u) { u.ApplyRestored(*this); });
  if (ready) VFX(createVFX);
}

void Helper::ShowWorking(bool on) {
  if (Animator* a = myAnim.Get()) a->SetBool("work", on);
}

void Helper::ShowCarrying(bool on) {
  if (Animator* a = myAnim.Get()) a->SetBool("carry", on);
}

void Helper::CallToClean() {
  behaviour = Behaviour::clean;
  RamdomCleanSpot();
}

// Passes npcSpeed on to the agent at once. TargetSpot also writes the agent's speed, so a lasting
// change has to be made in npcSpeed.
void Helper::SetSpeed() {
  if (NavAgent* a = agent.Get()) a->speed = npcSpeed;
}

void Helper::CleanJob() {
  behaviour = Behaviour::clean;
  RamdomCleanSpot();
}

void Helper::RamdomCleanSpot() {
  if (GuestLevelState* lm = LevelIn(levelManager, world())) TakeJob(lm->cleanSpots, targetCleanSpot);
}

void Helper::RamdomO2PutSpot() {
  if (GuestLevelState* lm = LevelIn(levelManager, world())) TakeJob(lm->loadSpots, targetO2_PutSpot);
}

// A busy member keeps its job and only confirms it; an idle one takes the nearest waiting job.
void Helper::TakeJob(std::vector<Ref<Job>>& list, Ref<Transform>& target) {
  if (list.empty()) return;
  if (!busy) {
    Transform* nearest = FindClosestJob(list);
    // A list of only missing jobs offers nothing: taking it would leave this member busy with no job for good.
    if (!nearest) return;
    target = nearest;
    busy = true;
  }
  Transform* t = target.Get();
  Job* job = t ? t->gameObject().GetComponent<Job>() : nullptr;
  if (!job) return;
  job->myHelper = this;
  GuestLevelState::Remove(list, job);
}

// Compares straight-line distances, not walking distances, and skips missing jobs. For distances
// 4, 2 and 2 the second job wins. Returns null when no job is left to compare.
Transform* Helper::FindClosestJob(const std::vector<Ref<Job>>& jobs) {
  Transform* best = nullptr;
  float bestDistance = std::numeric_limits<float>::max();
  const Vec3 here = MyTransform().position();
  for (const Ref<Job>& r : jobs) {
    Job* j = r.Get();
    if (!j) continue;
    const float d = glm::distance(here, j->transform().position());
    if (d < bestDistance) {  // strictly: ties go to the job earlier in the list
      bestDistance = d;
      best = &j->transform();
    }
  }
  return best;
}

// The carried count alone decides: with packs in hand the loader goes to deliver, without any it
// looks for work. If no load spot is waiting, it keeps the putO2 behaviour and whatever target it
// had.
void Helper::O2Job() {
  if (o2Amount <= 0) {
    RandomJob();
  } else {
    behaviour = Behaviour::putO2;
    RamdomO2PutSpot();
  }
}

// Job kind 1 is fetching packs, the only kind there is so far.
void Helper::RandomJob() {
  std::array<int, 1> jobs{1};
  // With a single entry the shuffle changes nothing; the order starts to matter with a second
  // kind, since the first job that can be done is taken.
  ShuffleArray(jobs);
  for (int j : jobs)
    if (CanPerformJob(j)) {
      PerformJob(j);
      return;
    }
  // Neither Update nor FixedUpdate looks for work, so a waiting loader stays idle until O2Job is
  // called again.
  behaviour = Behaviour::wait;
}

bool Helper::CanPerformJob(int job) {
  GuestLevelState* lm = LevelIn(levelManager, world());
  if (job == 1) return lm && !lm->o2PickSpots.empty() && !lm->loadSpots.empty();
  return false;
}

void Helper::PerformJob(int job) {
  if (job == 1) {
    behaviour = Behaviour::pickO2;
    RamdomO2PickSpot();
  }
}

void Helper::RamdomO2PickSpot() {
  GuestLevelState* lm = LevelIn(levelManager, world());
  if (!lm || lm->o2PickSpots.empty()) return;
  const int i = world().random().Range(0, int(lm->o2PickSpots.size()));
  ItemGiver* spot = lm->o2PickSpots[size_t(i)].Get();
  targetO2_PickSpot = spot ? &spot->transform() : nullptr;
}

// Swaps each position with a random one from itself to the end, which gives every order the same
// chance if the draws are even. For n = 3, j is drawn from 0 to 2, then from 1 to 2, and the last
// entry stays put.
template <class T>
void Helper::ShuffleArray(T& array) {
  const int n = int(array.size());
  for (int i = 0; i < n; ++i) {
    const int j = i + world().random().Range(0, n - i);
    std::swap(array[size_t(i)], array[size_t(j)]);
  }
}

void Helper::TargetSpot(Transform* target, float distance) {
  WalkTo(agent.Get(), MyTransform(), target, distance, npcSpeed);
}

// A loader holding packs with no job waiting stands on the spot of its last job; more important than a loader
// walking past, it wedged that one against the next O2 pod for good. Staff with nothing to do now give way.
bool Helper::Idle() const {
  return helperType != HelperType::receptionist && !busy && behaviour != Behaviour::pickO2;
}

void Helper::FixedUpdate() {
  if (NavAgent* a = agent.Get()) a->giveWay = Idle();
  Transform* self = &MyTransform();
  switch (helperType) {
    case HelperType::loader:
      switch (behaviour) {
        case Behaviour::pickO2: TargetSpot(targetO2_PickSpot.Get(), 0.5f); break;
        case Behaviour::putO2: TargetSpot(targetO2_PutSpot.Get(), 0.5f); break;
        case Behaviour::wait: TargetSpot(self, 0.7f); break;
        default: break;
      }
      break;
    case HelperType::cleaner:
      switch (behaviour) {
        case Behaviour::clean: TargetSpot(targetCleanSpot.Get(), 0.7f); break;
        case Behaviour::wait: TargetSpot(self, 0.7f); break;
        default: break;
      }
      break;
    case HelperType::receptionist:
      if (behaviour == Behaviour::wait) TargetSpot(self, 0.7f);
      break;
  }
}

void Helper::Update() {
  if (Animator* anim = myAnim.Get()) {
    NavAgent* a = agent.Get();
    // The animation follows the agent's actual velocity, so a member that is held up does not walk
    // on the spot.
    anim->SetFloat(Speed, a ? glm::length(a->velocity()) : 0.0f);
  }
  BodyAndHeadRotation();
}

void Helper::BodyAndHeadRotation() {
  NavAgent* a = agent.Get();
  moveDirection = Math::Normalized(a ? a->velocity() : Vec3(0));
  if (glm::dot(moveDirection, moveDirection) < 9.9999994e-11f) return;  // standing keeps its rotation
  const Vec3 e = Math::EulerAngles(Math::LookRotation(moveDirection));
  // Leaves out the pitch, so walking up or down a slope does not tip the body forward or back.
  const Quat target = Math::Euler(0, e.y, e.z);
  Transform& body = MyTransform();
  body.SetRotation(Math::RotateTowards(body.rotation(), target, 30 * world().DeltaTime()));
}

// This is a plain function, not a coroutine: the count changes during the call, before the
// returned sequence is even started. A capacity test on the next step therefore already sees the
// new pack.
Coroutine Helper::ShowO2(int currentAmount, int amountToAdd, bool stopDoing, float time) {
  o2Amount = currentAmount + amountToAdd;
  return AfterShowO2(Ref<Helper>(this), o2Amount, stopDoing, time);
}

// Static, with a Ref in place of this, so the member can be destroyed during the wait; the Ref is
// tested before any use. n is the count as of the call.
Coroutine Helper::AfterShowO2(Ref<Helper> self, int n, bool stopDoing, float time) {
  co_await WaitForSeconds(time);
  Helper* h = self.Get();
  if (!h) co_return;
  if (Animator* a = h->myAnim.Get()) a->SetBool(h->carry, n > 0);
  h->UpdateItemCount(n, h->o2Packs);
  // Without stopDoing the round goes on from the current o2Amount: packs in hand lead to delivery,
  // none to looking for work again.
  if (stopDoing)
    h->behaviour = Behaviour::wait;
  else
    h->O2Job();
}

void Helper::UpdateItemCount(int botItemAmount, const std::vector<Ref<Object>>& itemPacks) {
  // A count outside the range of models leaves the display as it was, so a loader carrying more
  // packs than it has models keeps showing the previous stack.
  if (botItemAmount < 0 || botItemAmount > int(itemPacks.size())) return;
  for (const Ref<Object>& p : itemPacks)
    if (Object* o = p.Get()) o->SetActive(false);
  for (int i = 0; i < botItemAmount; ++i)
    if (Object* o = itemPacks[size_t(i)].Get()) o->SetActive(true);
}

void Helper::VFX(const Prefab<Object>& vfxgo) {
  if (!vfxgo) return;
  Transform& me = MyTransform();
  // From the pool, as every hire and upgrade would otherwise build the burst anew from its template.
  world().Service<EffectPool>().Spawn(*vfxgo.tmpl, me.position(), &me);
}

// hideItem gets its id in Start, so this has to be called after that.
void Helper::HideNPC() {
  if (Animator* a = myAnim.Get()) a->Play(hideItem);
}

// Only builds the sequence; the caller has to start it. The member is shown for 2 s after a wait
// of 0.1 s.
Coroutine Helper::AddAndRemoveFromCamera() {
  if (!cameraControl) cameraControl = world().FindObjectOfType<CameraControl>();
  return CameraControl::ShowToCamera(world(), cameraControl, &MyTransform(), 2.0f, 0.1f);
}

}  // namespace orbit
