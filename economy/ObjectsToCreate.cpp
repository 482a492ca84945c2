// An unlockable place: a priced spot that takes coins while the player stands on it and then builds its target.
#include "economy/ObjectsToCreate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/DataToSave.h"
#include "core/GlobalControl.h"
#include "core/Hud.h"
#include "core/SoundManager.h"
#include "core/Tags.h"
#include "guests/GuestLevelState.h"
#include "guests/Payment.h"
#include "platform/Animator.h"
#include "platform/ParticleSystem.h"
#include "platform/Physics.h"
#include "platform/Types.h"
#include "platform/UiImage.h"
#include "platform/UiText.h"
#include "platform/World.h"
#include "player/CameraControl.h"
#include "player/Player.h"
#include "player/Projectile.h"

namespace orbit {

// Takes a place through load, payment and build. Start schedules LoadSavedPlaceData, which works
// out the remaining price from DataToSave and ends in ResetMoneyBar; after that OnTriggerStay
// lowers the price step by step through UpdateMoneyBar. Both routes start CreateTargetObject once
// alreadyPaid reaches startPrice, but only the payment route counts a new unlock. Each payment
// step writes the paid amount back to DataToSave, so a half-paid place resumes from there.
void ObjectsToCreate::Describe(TypeBuilder<ObjectsToCreate>& t) {
  t.Field("creationType", &ObjectsToCreate::creationType)
      .Field("targetObjectPrefab", &ObjectsToCreate::targetObjectPrefab)
      .Field("objectsToCreateNext", &ObjectsToCreate::objectsToCreateNext)
      .Field("objectsToHide", &ObjectsToCreate::objectsToHide)
      .Field("dataToSave", &ObjectsToCreate::dataToSave)
      .Field("fillAmount", &ObjectsToCreate::fillAmount)
      .Field("MaxValue", &ObjectsToCreate::MaxValue)
      .Field("fillImage", &ObjectsToCreate::fillImage)
      .Field("startPrice", &ObjectsToCreate::startPrice)
      .Field("alreadyPaid", &ObjectsToCreate::alreadyPaid)
      .Field("currentPrice", &ObjectsToCreate::currentPrice)
      .Field("globalControl", &ObjectsToCreate::globalControl)
      .Field("uI_Manager", &ObjectsToCreate::uI_Manager)
      .Field("myTransform", &ObjectsToCreate::myTransform)
      .Field("paidValueText", &ObjectsToCreate::paidValueText)
      .Field("myAnim", &ObjectsToCreate::myAnim)
      .Field("projectilePrefab", &ObjectsToCreate::projectilePrefab)
      .Field("playerController", &ObjectsToCreate::playerController)
      .Field("myCollider", &ObjectsToCreate::myCollider)
      .Field("canvas", &ObjectsToCreate::canvas)
      .Field("levelManager", &ObjectsToCreate::levelManager)
      .Field("cameraControl", &ObjectsToCreate::cameraControl)
      .Field("soundManager", &ObjectsToCreate::soundManager)
      .Field("Icon_pop_up", &ObjectsToCreate::Icon_pop_up)
      .Field("IconPop", &ObjectsToCreate::IconPop)
      .Field("gameRater", &ObjectsToCreate::gameRater)
      .Field("dontMoveCamera", &ObjectsToCreate::dontMoveCamera)
      .Field("timeToCreate", &ObjectsToCreate::timeToCreate)
      .Field("timer", &ObjectsToCreate::timer)
      .Field("totalTime", &ObjectsToCreate::totalTime)
      .Field("myPayment", &ObjectsToCreate::myPayment)
      .Field("tutArrow", &ObjectsToCreate::tutArrow)
      .Method("LoadSavedPlaceData", &ObjectsToCreate::LoadSavedPlaceData)
      .Method("AddObjectToUnlocked", &ObjectsToCreate::AddObjectToUnlocked);
}
ORBIT_REGISTER(ObjectsToCreate);

// Hiding the target here, ahead of Start and its delayed load, means the load can show a built
// target again without this undoing it.
void ObjectsToCreate::Awake() {
  if (Object* target = targetObjectPrefab.Get()) target->SetActive(false);
}

void ObjectsToCreate::Start() {
  globalControl = GlobalControl::instance(world());
  soundManager = SoundManager::instance(world());
  uI_Manager = Hud::instance(world());
  levelManager = GuestLevelState::instance(world());
  GuestLevelState* lm = levelManager.Get();
  cameraControl = lm ? lm->cameraControl : nullptr;
  // A place that starts in the same frame as the level manager may come before the manager has found its camera.
  if (!cameraControl) cameraControl = world().FindObjectOfType<CameraControl>();
  Icon_pop_up = Animator::StringToHash("Icon_pop_up");
  IconPop = Animator::StringToHash("IconPop");
  playerController = world().FindObjectOfType<Player>();
  if (DataToSave* d = dataToSave.Get()) d->apeared = 1;
  // The method is named by a string, so renaming it means changing this text and the name
  // registered in Describe as well.
  Invoke("LoadSavedPlaceData", 0.1f);
  timer = 0;
  if (!dontMoveCamera && !(lm && lm->isCreative))
    StartCoroutine(CameraControl::ShowPlaceToCamera(world(), cameraControl, &Subject()));
  if (gameRater)
    if (Hud* hud = uI_Manager.Get()) hud->ShowRateUI();
}

// Order matters here: a built place first has its paid amount raised to the full price, and only
// then is alreadyPaid read from it, so ResetMoneyBar sees a paid place and starts the build.
void ObjectsToCreate::LoadSavedPlaceData() {
  DataToSave* d = dataToSave.Get();
  if (d && d->activated == 1) {
    if (Object* target = targetObjectPrefab.Get()) target->SetActive(true);
    // std::clamp needs an upper bound that is not below the lower one, so a negative maxItemAmount
    // is treated as 0 and the pile is restored empty.
    if (Payment* pile = myPayment.Get()) {
      // A hand-edited file could hold more than the pile can.
      pile->itemAmount = std::clamp(d->moneyAmount, 0, std::max(pile->maxItemAmount, 0));
      pile->UpdateItemCount();
    }
    // The built flag outranks the saved amount: a place built for 100 whose price is now 150
    // counts as 150 paid and is not charged the difference.
    d->currentPaid = startPrice;
  }
  // A saved amount outside 0..price (an edited or foreign file) counts as the nearest end of the range.
  alreadyPaid = d ? std::clamp(d->currentPaid, 0, std::max(startPrice, 0)) : 0;
  currentPrice = startPrice - alreadyPaid;
  FormatAndDisplayPrice(currentPrice);
  ResetMoneyBar();
}

// Works in tenths of a thousand with integers: 1250 gives (1250 + 50) / 100 = 13, shown as "1.3K",
// while 1049 gives 10, shown as "1K" because a zero decimal is dropped. The sum is done in 64 bits
// so that adding 50 to a price near the int limit cannot overflow. Prices below 1000, negative
// ones included, are printed as they are.
std::string ObjectsToCreate::PriceText(int price) {
  if (price < 1000) return std::to_string(price);
  const int64_t tenths = (int64_t(price) + 50) / 100;
  std::string s = std::to_string(tenths / 10);
  if (tenths % 10 != 0) s += "." + std::to_string(tenths % 10);
  return s + "K";
}

void ObjectsToCreate::FormatAndDisplayPrice(int price) {
  if (UiText* text = paidValueText.Get()) text->SetText(PriceText(price));
}

// The load's counterpart of UpdateMoneyBar. An inactive place only gets its two bar numbers
// refreshed: nothing is drawn, saved or built. A price of 0 or less shows a full bar, which also
// avoids dividing by zero, and passes the paid test at once.
void ObjectsToCreate::ResetMoneyBar() {
  fillAmount = startPrice > 0 ? float(alreadyPaid) / float(startPrice) : 1.0f;
  MaxValue = float(startPrice);
  if (!isActiveAndEnabled()) return;
  if (UiImage* bar = fillImage.Get()) bar->SetFillAmount(fillAmount);
  FormatAndDisplayPrice(currentPrice);
  if (DataToSave* d = dataToSave.Get()) d->currentPaid = alreadyPaid;
  // The saved unlock count already holds this place.
  if (alreadyPaid >= startPrice) StartCoroutine(CreateTargetObject(timeToCreate, true));
}

void ObjectsToCreate::UpdateMoneyBar() {
  fillAmount = startPrice > 0 ? float(alreadyPaid) / float(startPrice) : 1.0f;
  MaxValue = float(startPrice);
  if (UiImage* bar = fillImage.Get()) bar->SetFillAmount(fillAmount);
  FormatAndDisplayPrice(currentPrice);
  if (DataToSave* d = dataToSave.Get()) d->currentPaid = alreadyPaid;
  // The unlock is counted when the last coin is paid, not when the target appears. If play stops
  // during the timeToCreate wait, the stored amount is already the full price, so the next load
  // finishes the build without counting it again.
  if (alreadyPaid >= startPrice) {
    StartCoroutine(CreateTargetObject(timeToCreate));
    // The addition is done in 64 bits and capped, because adding 1 to an int already at its
    // maximum would be undefined.
    if (GlobalControl* gc = globalControl.Get()) gc->unlockedObjects = int(std::min<int64_t>(int64_t(gc->unlockedObjects) + 1, INT32_MAX));
  }
}

// Runs for every physics step of contact, and takes coins only while there is something left to
// pay, coins in hand, and a player standing almost still with no dialog holding them. The test on
// currentPrice also ends the payment: once it reaches 0, later steps return early, so the build is
// not started a second time.
void ObjectsToCreate::OnTriggerStay(Collider& other) {
  if (!other.gameObject().CompareTag(tags::player)) return;
  GlobalControl* gc = globalControl.Get();
  Player* player = playerController.Get();
  if (!gc || !player) return;
  if (currentPrice <= 0 || gc->coins <= 0 || player->playerCurrentSpeed > 0.1f || player->HeldByDialog()) return;
  const float dt = world().DeltaTime();
  // A third of what is left per second, rounded up to whole coins, at least one coin a step.
  int amount = int(std::ceil(float(currentPrice) / (3.0f / dt)));
  // With 200 coins left and a step of 0.02 s, 200 / 150 is about 1.33 and rounds up to 2. As the
  // price falls the share shrinks towards nothing, and this minimum of one coin is what lets the
  // payment finish.
  if (amount < 1) amount = 1;
  currentPrice = std::max(0, currentPrice - amount);
  gc->coins = std::max(0, gc->coins - amount);
  // Derived from the price rather than added up separately, so alreadyPaid and currentPrice keep
  // summing to startPrice.
  alreadyPaid = startPrice - currentPrice;
  UpdateMoneyBar();
  // Flying coins are paced by time, not by the amount paid. With 0.02 s steps and a totalTime of
  // 0.1, one leaves roughly every sixth step, however many coins those steps took.
  if (timer < totalTime) {
    timer += dt;
  } else {
    timer = 0;
    StartCoroutine(InsertPrefab(0, &player->MyTransform(), &Subject()));
  }
}

Coroutine ObjectsToCreate::InsertPrefab(int projectileNumber, Ref<Transform> from, Ref<Transform> to) {
  return Projectile::InsertPrefab(world(), projectilePrefab, projectileNumber, from, to);
}

Coroutine ObjectsToCreate::CreateTargetObject(float time) { return CreateTargetObject(time, false); }

// Hosted by this place, so it stops with the place and may use it after the wait.
Coroutine ObjectsToCreate::CreateTargetObject(float time, bool restored) {
  // Every reference below is looked up after the wait, since an object could have gone away during
  // it.
  co_await WaitForSeconds(time);
  // Places coming back from the save appear without sound or pop until the level is ready.
  const GuestLevelState* lm = levelManager.Get();
  // Readiness is judged now, not when the build was requested, so a restored place whose wait
  // outlasts the loading does get its sound and pop. A fresh purchase gets them regardless.
  const bool effects = !(restored && lm && !lm->readyToStart);
  if (Object* arrow = tutArrow.Get()) arrow->SetActive(true);
  // Hiding comes before showing, so an object listed in both objectsToHide and objectsToCreateNext
  // ends up visible.
  for (const Ref<Object>& o : objectsToHide)
    if (Object* p = o.Get()) p->SetActive(false);
  if (Object* target = targetObjectPrefab.Get()) target->SetActive(true);
  if (DataToSave* d = dataToSave.Get()) d->activated = 1;
  if (effects) {
    if (SoundManager* sm = soundManager.Get()) sm->RandomizePlayerSfx2({sm->newObject});
    if (Animator* anim = myAnim.Get()) anim->Play(IconPop);
    if (ParticleSystem* burst = gameObject().GetComponentInChildren<ParticleSystem>()) burst->Play();
  }
  for (const Ref<Object>& o : objectsToCreateNext)
    if (Object* p = o.Get()) p->SetActive(true);
  if (Player* player = playerController.Get()) {
    // The build and what came with it (a desk's counter) must not close round a player standing there.
    std::vector<Object*> built{targetObjectPrefab.Get()};
    // Entries may be null, here and for the target above, because empty references are passed
    // along unfiltered.
    for (const Ref<Object>& o : objectsToCreateNext) built.push_back(o.Get());
    player->StepOffBuild(built);
  }
  // With the trigger off, a player who stays on the spot no longer reaches OnTriggerStay.
  if (Collider* c = myCollider.Get()) c->SetEnabled(false);
  if (Object* c = canvas.Get()) c->SetActive(false);
  if (Hud* hud = uI_Manager.Get()) hud->UpdateProgressBar();
}

void ObjectsToCreate::AddObjectToUnlocked() {
  if (GlobalControl* gc = globalControl.Get()) gc->unlockedObjects = int(std::min<int64_t>(int64_t(gc->unlockedObjects) + 1, INT32_MAX));
}

void ObjectsToCreate::Value(float value) { fillAmount = Map(value, 0, MaxValue, 0, 1); }

// Linear rescaling without clamping: Map(25, 0, 100, 0, 1) gives 0.25, and 150 would give 1.5. The
// input range must have a width other than zero, since it is the divisor.
float ObjectsToCreate::Map(float value, float inMin, float inMax, float outMin, float outMax) {
  return (value - inMin) * (outMax - outMin) / (inMax - inMin) + outMin;
}

}  // namespace orbit
