// An upgrade pad: faster cleaners, faster loaders, loaders that carry more, or the next stage of the level.
#include "economy/Upgrade.h"

#include "core/Hud.h"
#include "guests/GuestLevelState.h"
#include "platform/Math.h"
#include "platform/Types.h"
#include "platform/World.h"
#include "player/CameraControl.h"
#include "player/Player.h"
#include "staff/Helper.h"

namespace orbit {

// Applies one change to the staff or the level as soon as the pad starts. Start collects its
// references and runs UpgradeSomething, which either passes each listed staff member to ApplyTo or
// raises the level's totals. Staff who turn up later come in through ApplyRestored, which uses the
// same ApplyTo once applied_ is set. The level's readyToStart flag separates a fresh purchase,
// which is shown to the player, from a silent replay during loading.
void Upgrade::Describe(TypeBuilder<Upgrade>& t) {
  t.Field("upgradeType", &Upgrade::upgradeType)
      .Field("upgradeValue", &Upgrade::upgradeValue)
      .Field("levelNumber", &Upgrade::levelNumber)
      .Field("levelUpReward", &Upgrade::levelUpReward)
      .Field("maxObjectToUnlock", &Upgrade::maxObjectToUnlock)
      .Field("levelManager", &Upgrade::levelManager)
      .Field("cameraControl", &Upgrade::cameraControl)
      .Field("playerController", &Upgrade::playerController)
      .Field("uI_Manager", &Upgrade::uI_Manager);
}
ORBIT_REGISTER(Upgrade);

namespace {
bool Ready(const GuestLevelState* lm) { return lm && lm->readyToStart; }

}  // namespace

void Upgrade::Start() {
  levelManager = GuestLevelState::instance(world());
  uI_Manager = Hud::instance(world());
  if (GuestLevelState* lm = levelManager.Get()) cameraControl = lm->cameraControl;
  playerController = world().FindObjectOfType<Player>();
  // Has to be last, because it works through the level manager and Hud found above.
  UpgradeSomething();
}

void Upgrade::UpgradeSomething() {
  GuestLevelState* lm = levelManager.Get();
  if (!lm) return;
  const bool ready = Ready(lm);
  // Set only once a level manager is known. Without one the method has already returned, and
  // ApplyRestored goes on refusing because no change was made.
  applied_ = true;
  switch (upgradeType) {
    case UpgradeType::cleanerSpeed:
      // The cast gives null for an empty reference and for a worker that is not a Helper, so both
      // are skipped.
      for (const Ref<Worker>& r : lm->cleaners)
        if (Helper* h = dynamic_cast<Helper*>(r.Get())) ApplyTo(*h, ready, true);
      break;
    case UpgradeType::loaderSpeed:
    case UpgradeType::loaderCapacity:
      for (const Ref<Worker>& r : lm->loaders)
        if (Helper* h = dynamic_cast<Helper*>(r.Get())) ApplyTo(*h, ready, false);
      break;
    case UpgradeType::level: {
      Hud* ui = uI_Manager.Get();
      // The dialog and its reward belong to a fresh purchase, so a pad starting during loading
      // skips them. The additions below run either way, since they have to be made again at each
      // start. An upgradeValue of 10 adds 10 to the price and 1.25, rounded to 1, to the tips.
      if (ready && ui) ui->LevelUp(levelNumber, levelUpReward);
      lm->addPrice += Math::RoundToInt(upgradeValue);
      lm->addTips += Math::RoundToInt(upgradeValue * 0.125f);
      // The goal grows before the progress bar is updated, so the bar is drawn against the new
      // total.
      lm->maxObjectToUnlock += maxObjectToUnlock;
      if (ui) {
        // The end mark first, so the bar's stage label already knows no stage follows this one.
        if (levelNumber == 3) ui->MarkLastStage();
        ui->UpdateProgressBar();
      }
      break;
    }
  }
}

// The changes are additive, so a second call for the same pad and helper would apply them twice.
// Capacity grows by whole units: an upgradeValue of 1.6 adds 2.
void Upgrade::ApplyTo(Helper& h, bool ready, bool showFirst) {
  switch (upgradeType) {
    case UpgradeType::cleanerSpeed:
    case UpgradeType::loaderSpeed:
      h.npcSpeed += upgradeValue;
      h.SetSpeed();
      break;
    case UpgradeType::loaderCapacity: h.botAmountToCarry += Math::RoundToInt(upgradeValue); break;
    case UpgradeType::level: return;
  }
  if (ready) h.VFX(h.upgradeVFX);
  if (!showFirst) return;
  // The camera goes to the front of the cleaners list, which need not be the helper just changed.
  // An empty list or an empty first entry means no camera show.
  GuestLevelState* lm = levelManager.Get();
  Worker* first = lm && !lm->cleaners.empty() ? lm->cleaners.front().Get() : nullptr;
  if (first) StartCoroutine(AddAndRemoveFromCamera(&first->transform()));
}

// A pad that has not started yet declines, as its own start will go through the staff lists.
// Helpers of other types are turned away, and a level pad matches neither group. Passing false for
// ready keeps the upgrade effect from playing.
void Upgrade::ApplyRestored(Helper& h) {
  const bool cleaner = h.helperType == Helper::HelperType::cleaner;
  const bool loader = h.helperType == Helper::HelperType::loader;
  if ((!cleaner && !loader) || !applied_) return;
  const bool forCleaners = upgradeType == UpgradeType::cleanerSpeed;
  const bool forLoaders = upgradeType == UpgradeType::loaderSpeed || upgradeType == UpgradeType::loaderCapacity;
  if ((cleaner && forCleaners) || (loader && forLoaders)) ApplyTo(h, false, forCleaners);
}

Coroutine Upgrade::AddAndRemoveFromCamera(Ref<Transform> trans) {
  // Looked up afresh for each show, replacing what Start stored, which may be empty if the level
  // manager had no camera at that time.
  cameraControl = world().FindObjectOfType<CameraControl>();
  return CameraControl::ShowToCamera(world(), cameraControl, trans, 2.0f, 0.1f);
}

}  // namespace orbit
