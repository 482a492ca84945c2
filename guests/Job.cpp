// A station's timed job: activation, the work step, the finish by station kind, payments and staff dispatch.
#include "guests/Job.h"

#include "core/DataToSave.h"
#include "core/GlobalControl.h"
#include "core/Tags.h"
#include "core/SoundManager.h"
#include "guests/Client.h"
#include "guests/GuestLevelState.h"
#include "guests/Payment.h"
#include "guests/Room.h"
#include "guests/UseObject.h"
#include "platform/Animator.h"
#include "platform/Physics.h"
#include "platform/EffectPool.h"
#include "platform/Types.h"
#include "platform/UiImage.h"
#include "platform/World.h"
#include "player/Player.h"
#include "player/Projectile.h"
#include "player/Worker.h"

namespace orbit {

// Runs the timed work at a station. StartJob opens it and enables the trigger, a player or helper
// inside the trigger adds time with each callback, and once the time is full FinishJob applies the
// result for the station's kind and disables the trigger again. Cleaning and O2 jobs also enter
// the level's waiting lists, through which staff are called. Desks are paid when they finish with
// a guest, while pods and O2 pods pay tips when their job opens.
void Job::Describe(TypeBuilder<Job>& t) {
  t.Field("fillAmount", &Job::fillAmount)
      .Field("MaxValue", &Job::MaxValue)
      .Field("fillImage", &Job::fillImage)
      .Field("totalTime", &Job::totalTime)
      .Field("timer", &Job::timer)
      .Field("myTransform", &Job::myTransform)
      .Field("myAnim", &Job::myAnim)
      .Field("playerController", &Job::playerController)
      .Field("myCollider", &Job::myCollider)
      .Field("canvas", &Job::canvas)
      .Field("place", &Job::place)
      .Field("myUseObject", &Job::myUseObject)
      .Field("timeIsUp", &Job::timeIsUp)
      .Field("soundManager", &Job::soundManager)
      .Field("levelManager", &Job::levelManager)
      .Field("myHelper", &Job::myHelper)
      .Field("myPayment", &Job::myPayment)
      .Field("myPrice", &Job::myPrice)
      .Field("projectilePrefab", &Job::projectilePrefab)
      .Field("finishVFX", &Job::finishVFX)
      .Field("noRoomsSign", &Job::noRoomsSign)
      .Field("tutorialArrow", &Job::tutorialArrow)
      .Method("StartJob", &Job::StartJob)
      .Method("ShowCapsule", &Job::ShowCapsule);
}
ORBIT_REGISTER(Job);

namespace {
// Does nothing for an empty reference, so a station can leave out its canvas, sign or arrow.
void SetActive(const Ref<Object>& o, bool active) {
  if (Object* p = o.Get()) p->SetActive(active);
}
void SetWork(const Ref<Worker>& h, bool on) {
  if (Worker* p = h.Get()) p->ShowWorking(on);
}
}  // namespace

void Job::Start() {
  levelManager = GuestLevelState::instance(world());
  soundManager = SoundManager::instance(world());
  playerController = world().FindObjectOfType<Player>();
  // An idle station must not react to anyone standing in it, so the trigger stays off until
  // StartJob.
  if (Collider* c = myCollider.Get()) c->SetEnabled(false);
}

bool Job::IsReception() const {
  const UseObject* u = myUseObject.Get();
  return u && (u->useType == UseType::reception1 || u->useType == UseType::reception2 ||
               u->useType == UseType::reception3);
}

// A desk pays through its receptionist; pods and O2 pods pay tips that go on while cleaners or loaders keep them
// ready, so those stations earn without the player.
bool Job::StaffRun() const {
  const UseObject* u = myUseObject.Get();
  const GuestLevelState* lm = levelManager.Get();
  if (!u || !lm) return false;
  switch (u->useType) {
    case UseType::reception1:
    case UseType::reception2:
    case UseType::reception3: return bool(myHelper);
    case UseType::pod:
    case UseType::other: return !lm->cleaners.empty();
    case UseType::o2pod: return !lm->loaders.empty();
    case UseType::spaceShip: return false;
  }
  return false;
}

void Job::StartJob() {
  GuestLevelState* lm = LevelIn(levelManager, world());
  const bool creative = lm && lm->isCreative;
  if (Animator* a = myAnim.Get()) a->Play("job");
  SetActive(canvas, true);
  if (!creative) SetActive(place, true);
  timer = 0;
  timeIsUp = false;
  UseObject* u = myUseObject.Get();
  // The station counts as not ready while its job is open; for pods, other stations and O2 pods
  // the finish sets this back.
  if (u) u->isReady = false;
  if (Collider* c = myCollider.Get()) c->SetEnabled(true);
  SetActive(tutorialArrow, true);
  if (u && lm) {
    switch (u->useType) {
      case UseType::pod:
        // The job is listed before the cleaners are called, so the list already holds it when they
        // are.
        GuestLevelState::AddUnique(lm->cleanSpots, this);
        LookForCleanJob();
        // Tips are paid as the job opens, whoever does the work later and however long it takes.
        PayingTips();
        break;
      case UseType::o2pod:
        GuestLevelState::AddUnique(lm->loadSpots, this);
        LookForLoadJob();
        PayingTips();
        break;
      case UseType::other:
        GuestLevelState::AddUnique(lm->cleanSpots, this);
        LookForCleanJob();
        break;
      default: break;
    }
  }
  // Redraws the bar from the timer reset above, so it does not show the previous job's progress.
  UpdateFillAmount();
}

// Filling and finishing take separate calls. With a total of 1 second and steps of 0.25, four
// calls fill the bar and the fifth finishes, so the full bar is seen first. A total of 0 finishes
// on the first call.
void Job::Advance() {
  if (timer < totalTime) {
    timer += world().DeltaTime();
    UpdateFillAmount();
  } else {
    FinishJob();
    // Stops both branches of the trigger callback from finishing the same job twice.
    timeIsUp = true;
  }
}

void Job::OnTriggerStay(Collider& other) {
  UseObject* u = myUseObject.Get();
  GuestLevelState* lm = levelManager.Get();
  if (!u || !lm) return;
  const bool creative = lm->isCreative;
  Object& body = other.gameObject();
  if (body.CompareTag(tags::player)) {
    Player* p = body.GetComponent<Player>();
    // The player works only while standing practically still and outside a dialog. Walking through
    // the trigger adds nothing, but time already gathered is kept.
    if (!p || p->playerCurrentSpeed > 0.1f || p->HeldByDialog() || timeIsUp) return;
    switch (u->useType) {
      case UseType::reception1:
      case UseType::reception2:
      case UseType::reception3:
        // A key is of no use without a free pod, so the desk pauses with its timer kept and goes
        // on once a pod is listed again.
        if (lm->podSpots.empty()) {
          if (!creative) SetActive(noRoomsSign, true);
          return;
        }
        Advance();
        SetActive(noRoomsSign, false);
        break;
      case UseType::pod:
      case UseType::other: Advance(); break;
      case UseType::o2pod:
        // Progress needs a pack in hand, because the finish takes one from the player.
        if (p->o2Amount > 0) Advance();
        break;
      case UseType::spaceShip: break;
    }
  } else if (body.CompareTag(tags::helper)) {
    if (timeIsUp) return;
    switch (u->useType) {
      case UseType::reception1:
      case UseType::reception2:
      case UseType::reception3:
        if (lm->podSpots.empty()) {
          if (!creative) SetActive(noRoomsSign, true);
          return;
        }
        // The same two phases as Advance, written out because the assigned worker must also show
        // that it is working while time is added.
        if (timer < totalTime) {
          SetWork(myHelper, true);
          timer += world().DeltaTime();
          UpdateFillAmount();
        } else {
          FinishJob();
          timeIsUp = true;
        }
        SetActive(noRoomsSign, false);
        break;
      case UseType::pod:
      case UseType::other:
        if (timer < totalTime) {
          timer += world().DeltaTime();
          SetWork(myHelper, true);
          UpdateFillAmount();
        } else {
          FinishJob();
          timeIsUp = true;
        }
        break;
      case UseType::o2pod:
        // The body inside the trigger is known only by its tag; the pack is looked for on the
        // worker assigned to this job.
        if (Worker* h = myHelper.Get(); h && h->CarriedO2() >= 1) Advance();
        break;
      case UseType::spaceShip: break;
    }
  }
}

void Job::UpdateFillAmount() {
  MaxValue = totalTime;
  // A job with no work time shows as full rather than dividing by zero.
  fillAmount = totalTime > 0 ? timer / totalTime : 1.0f;
  if (UiImage* img = fillImage.Get()) img->SetFillAmount(fillAmount);
}

// Applies the result by station kind, then closes the station. The closing steps at the end run
// even when the station or level is missing.
void Job::FinishJob() {
  if (SoundManager* sm = soundManager.Get()) sm->RandomizePlayerSfx2({sm->newObject});
  UseObject* u = myUseObject.Get();
  GuestLevelState* lm = levelManager.Get();
  if (u && lm) {
    switch (u->useType) {
      case UseType::reception1:
      case UseType::reception2:
      case UseType::reception3:
        // A desk whose guest is gone hands out no key and earns nothing, but the job still closes.
        if (Client* g = u->myClient.Get()) {
          SetWork(myHelper, false);
          // The key must be counted before the rule runs; with a count of 0 the rule would put the
          // guest back in line instead of sending it to a pod.
          g->roomKeysAmount += 1;
          g->ReceptionJob(u->useType == UseType::reception1 ? 1 : u->useType == UseType::reception2 ? 2 : 3);
          Paying();
        }
        break;
      case UseType::pod:
      case UseType::other:
        if (Worker* h = myHelper.Get()) {
          SetWork(myHelper, false);
          // The worker is released before the cleaners are called below, so it is free to take the
          // next job in that same call.
          h->LeaveJob();
          myHelper = nullptr;
        }
        // This job leaves the list before the cleaners are called, so it is not offered again.
        GuestLevelState::Remove(lm->cleanSpots, this);
        LookForCleanJob();
        u->isReady = true;
        // Asked only after isReady is set, so the room's check comes when this station already
        // counts as ready.
        if (Room* room = u->myRoom.Get()) room->CheckedIfReady();
        VFX(finishVFX);
        break;
      case UseType::o2pod: {
        // The delivery is the same for a worker and a player. Only the carrier, from which the
        // pack flies, and the way a pack is taken from it differ.
        auto load = [&](Transform& carrier, auto&& takePack) {
          GuestLevelState::Remove(lm->loadSpots, this);
          u->isReady = true;
          // The method is named by a string, which has to match the name registered in Describe.
          Invoke("ShowCapsule", 0.3f);
          takePack();
          // The pod is listed as free before the collider below is switched, because the guest who
          // enters anew draws from this list.
          GuestLevelState::AddUnique(lm->o2podSpots, u);
          // A guest waiting at the head of the O2 queue is seen entering anew and takes the freed pod.
          if (!lm->o2QueuePoints_1.empty())
            if (Transform* head = lm->o2QueuePoints_1.front().Get())
              if (Collider* c = head->gameObject().GetComponent<Collider>()) {
                c->SetEnabled(false);
                c->SetEnabled(true);
              }
          Transform* into = u->capsule ? &u->capsule->transform() : &u->transform();
          StartCoroutine(InsertPrefab(0, &carrier, into));
        };
        if (Worker* h = myHelper.Get()) {
          if (h->CarriedO2() >= 1) load(h->transform(), [&] { StartCoroutine(h->ShowO2(h->CarriedO2(), -1, false, 0)); });
          // The worker is released even if it carried nothing; in that case no delivery takes
          // place through it.
          h->ShowCarrying(false);
          h->LeaveJob();
          myHelper = nullptr;
        }
        Player* p = playerController.Get();
        if (!p) p = lm->player.Get();
        // Only a player standing in the volume hands over a pack: a loader finishing the job must not take one
        // from a player elsewhere in the station.
        Collider* body = p ? p->gameObject().GetComponent<Collider>() : nullptr;
        Collider* volume = myCollider.Get();
        const bool playerHere = body && volume && PhysicsWorld::Overlaps(*volume, *body);
        if (p && p->o2Amount >= 1 && playerHere)
          load(p->MyTransform(), [&] { StartCoroutine(p->ShowItems(p->o2Amount, -1, Player::PlayerItemType::o2, 0)); });
        VFX(finishVFX);
        break;
      }
      case UseType::spaceShip: break;
    }
    if (Animator* a = u->myAnim.Get()) a->Play("door_close");
  }
  // Ends the trigger callbacks until StartJob opens the station again.
  if (Collider* c = myCollider.Get()) c->SetEnabled(false);
  SetActive(canvas, false);
  SetActive(place, false);
}

// Stay payments and tips share myPrice and differ only in the level's bonus: a price of 10 with
// addPrice 5 and addTips 2 pays 15 at a desk and 12 as a tip.
void Job::Paying() {
  GuestLevelState* lm = levelManager.Get();
  Pay(myPrice + (lm ? lm->addPrice : 0));
}

void Job::PayingTips() {
  GuestLevelState* lm = levelManager.Get();
  Pay(myPrice + (lm ? lm->addTips : 0));
}

// A station without a pile pays nothing, and nothing is noted as staff earnings either.
void Job::Pay(int amount) {
  Payment* pile = myPayment.Get();
  if (!pile) return;
  if (StaffRun())
    if (GlobalControl* gc = GlobalControl::instance.Get(&world())) gc->NoteStaffedEarning(amount);
  if (SoundManager* sm = soundManager.Get()) sm->RandomizeSfx2({sm->pickMoney});
  // Started before itemAmount is copied below; a copy taken earlier could not include this
  // payment.
  StartCoroutine(pile->ChangeItemNumber(amount, 0.6f));
  pile->used = false;
  // What the pile holds now, not this payment alone: uncollected money survives a restart whole.
  if (DataToSave* d = pile->dataToSave.Get()) d->moneyAmount = pile->itemAmount;
  Transform* to = !pile->itemPacks.empty() && pile->itemPacks[0] ? &pile->itemPacks[0]->transform() : &pile->transform();
  // Three items fly whatever the amount, so they are for show only. They head for the first pack,
  // or for the pile itself if it has none.
  for (int k = 0; k < 3; ++k) StartCoroutine(pile->InsertPrefab(k, &MyTransform(), to));
  StartCoroutine(UpdateCollider());
}

// Because this is not a coroutine itself, the pile's collider goes off at the call; only switching
// it on again waits half a second.
Coroutine Job::UpdateCollider() {
  Payment* pile = myPayment.Get();
  if (pile)
    if (Collider* c = pile->myCollider.Get()) c->SetEnabled(false);
  return ReenableCollider(Ref<Payment>(pile));
}

Coroutine Job::ReenableCollider(Ref<Payment> pile) {
  co_await WaitForSeconds(0.5f);
  // The reference is resolved again after the wait, since the pile may have gone in the meantime.
  if (Payment* p = pile.Get())
    if (Collider* c = p->myCollider.Get()) c->SetEnabled(true);
}

Coroutine Job::InsertPrefab(int projectileNumber, Ref<Transform> from, Ref<Transform> to) {
  return Projectile::InsertPrefab(world(), projectilePrefab, projectileNumber, from, to);
}

void Job::VFX(const Prefab<Object>& vfxgo) {
  if (!vfxgo) return;
  world().Service<EffectPool>().Spawn(*vfxgo.tmpl, MyTransform().position());
}

void Job::ShowCapsule() {
  if (UseObject* u = myUseObject.Get()) SetActive(u->capsule, true);
}

// Calls each cleaner still alive and does not choose one; the answer is left to the worker.
void Job::LookForCleanJob() {
  GuestLevelState* lm = levelManager.Get();
  if (!lm) return;
  for (const Ref<Worker>& r : lm->cleaners)
    if (Worker* h = r.Get()) h->CallToClean();
}

void Job::LookForLoadJob() {
  GuestLevelState* lm = levelManager.Get();
  if (!lm) return;
  for (const Ref<Worker>& r : lm->loaders)
    if (Worker* h = r.Get()) h->CallToLoad();
}

void Job::OnDisable() {
  // When the whole world is going down, other objects may already be gone, so nobody is released
  // or called.
  if (world().tearingDown()) return;
  GuestLevelState* lm = levelManager.Get();
  if (lm) GuestLevelState::Remove(lm->cleanSpots, this);
  // A station switched off midway lets its worker go, which would otherwise stay tied to a job it
  // cannot finish. The cleaners are called last, when the job is off the list and this worker is
  // free.
  if (Worker* h = myHelper.Get()) {
    SetWork(myHelper, false);
    h->LeaveJob();
    myHelper = nullptr;
  }
  LookForCleanJob();
}

}  // namespace orbit
