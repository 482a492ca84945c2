// The level manager: registration, the restore of saved places, the save, and its delayed steps.
#include "level/LevelManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/DataToSave.h"
#include "core/GlobalControl.h"
#include "guests/Client.h"
#include "guests/Job.h"
#include "guests/UseObject.h"
#include "platform/Animator.h"
#include "platform/Files.h"
#include "platform/Singleton.h"
#include "platform/Types.h"
#include "platform/UiText.h"
#include "platform/World.h"
#include "player/CameraControl.h"
#include "player/ItemGiver.h"
#include "player/Player.h"
#include "staff/Helper.h"
#include "ui/TutorialObject.h"
#include "ui/UI_Manager.h"

namespace orbit {

// Carries a level's saved place state between the live objects and the shared progress holder, and
// decides when the level is saved. Awake claims the shared instance slots and Start restores the
// places, matching saved entries to registered objects by index. A save gathers them back by the
// same index before the progress holder writes its files. The restore sets a flag, and gathering
// does nothing until it is set. The timed save in Update leaves the disk work to a worker, while
// pause and quit use the direct save.
Instance<LevelManager> LevelManager::instance;

// Invoke names its targets by string, and those names are registered here, so renaming one of
// these methods means changing both places.
void LevelManager::Describe(TypeBuilder<LevelManager>& t) {
  t.Field("isCreative", &LevelManager::isCreative)
      .Field("podSpots", &LevelManager::podSpots)
      .Field("spaceShips", &LevelManager::spaceShips)
      .Field("o2podSpots", &LevelManager::o2podSpots)
      .Field("receptions", &LevelManager::receptions)
      .Field("cleanSpots", &LevelManager::cleanSpots)
      .Field("loadSpots", &LevelManager::loadSpots)
      .Field("o2PickSpots", &LevelManager::o2PickSpots)
      .Field("allObjectsToSave", &LevelManager::allObjectsToSave)
      .Field("maxObjectToUnlock", &LevelManager::maxObjectToUnlock)
      .Field("uiManager", &LevelManager::uiManager)
      .Field("globalControl", &LevelManager::globalControl)
      .Field("player", &LevelManager::player)
      .Field("maxClientsCount", &LevelManager::maxClientsCount)
      .Field("tutorialObjects", &LevelManager::tutorialObjects)
      .Field("readyToStart", &LevelManager::readyToStart)
      .Field("Icon_pop_up", &LevelManager::Icon_pop_up)
      .Field("cameraControl", &LevelManager::cameraControl)
      .Field("nextSaveTime", &LevelManager::nextSaveTime)
      .Field("periodToNextSave", &LevelManager::periodToNextSave)
      .Field("receptionQueuePoints_1", &LevelManager::receptionQueuePoints_1)
      .Field("receptionQueuePoints_2", &LevelManager::receptionQueuePoints_2)
      .Field("receptionQueuePoints_3", &LevelManager::receptionQueuePoints_3)
      .Field("o2QueuePoints_1", &LevelManager::o2QueuePoints_1)
      .Field("clients", &LevelManager::clients)
      .Field("receptionQueue1Clients", &LevelManager::receptionQueue1Clients)
      .Field("receptionQueue2Clients", &LevelManager::receptionQueue2Clients)
      .Field("receptionQueue3Clients", &LevelManager::receptionQueue3Clients)
      .Field("o2Queue1Clients", &LevelManager::o2Queue1Clients)
      .Field("cleaners", &LevelManager::cleaners)
      .Field("loaders", &LevelManager::loaders)
      .Field("isReceptionQueue1", &LevelManager::isReceptionQueue1)
      .Field("isReceptionQueue2", &LevelManager::isReceptionQueue2)
      .Field("isReceptionQueue3", &LevelManager::isReceptionQueue3)
      .Field("isO2Queue1", &LevelManager::isO2Queue1)
      .Field("addPrice", &LevelManager::addPrice)
      .Field("addTips", &LevelManager::addTips)
      .Method("SaveUnlockedObjects", &LevelManager::SaveUnlockedObjects)
      .Method("SaveLevel", &LevelManager::SaveLevel)
      .Method("HideAllTutPoints", &LevelManager::HideAllTutPoints)
      .Method("AllowCameraMove", &LevelManager::AllowCameraMove)
      .Method("RateGameAgain", &LevelManager::RateGameAgain);
}
ORBIT_REGISTER(LevelManager);

void LevelManager::Awake() {
  // The one object is claimed under four types, so code that knows only a base state class reaches
  // this same level through that class's own instance.
  ClaimLevelInstance(*this, instance);
  ClaimLevelInstance<LevelState>(*this, LevelState::instance);
  ClaimLevelInstance<PlayerLevelState>(*this, PlayerLevelState::instance);
  ClaimLevelInstance<GuestLevelState>(*this, GuestLevelState::instance);
  // Room for a busy level, so registering and queueing do not allocate during play.
  for (auto* list : {&podSpots, &spaceShips, &o2podSpots, &receptions}) list->reserve(32);
  for (auto* list : {&cleanSpots, &loadSpots}) list->reserve(64);
  o2PickSpots.reserve(16);
  for (auto* list : {&clients, &receptionQueue1Clients, &receptionQueue2Clients, &receptionQueue3Clients,
                     &o2Queue1Clients})
    list->reserve(64);
  for (auto* list : {&cleaners, &loaders}) list->reserve(16);
}

void LevelManager::Start() {
  globalControl = GlobalControl::instance(world());
  cameraControl = world().FindObjectOfType<CameraControl>();
  // Runs before anything can be saved from this level: until it has set restored_,
  // SaveUnlockedObjects gathers nothing.
  UnlockedObjectsOnStart();
  nextSaveTime = 0;
  player = world().FindObjectOfType<Player>();
  world().SetTimeScale(1);
  readyToStart = false;
  // readyToStart stays false until this delayed call sets it.
  Invoke("AllowCameraMove", 2);
  Icon_pop_up = Animator::StringToHash("Icon_pop_up");
  Invoke("RateGameAgain", 1);
}

// The language change may gather places before this manager's start has taken the controller.
GlobalControl* LevelManager::Control() {
  // Looks again for as long as the reference is empty, so the result can still be null and callers
  // check it.
  if (!globalControl) globalControl = GlobalControl::instance(world());
  return globalControl.Get();
}

// Entry i belongs to allObjectsToSave[i], so the order of that list is part of the save:
// reordering it would give places each other's state. With 5 registered objects and 3 saved
// entries, objects 0 to 2 are restored and the last two keep their scene values.
void LevelManager::UnlockedObjectsOnStart() {
  if (GlobalControl* gc = Control(); gc && gc->places) {
    const SavedPlaces& places = *gc->places;
    for (size_t i = 0; i < allObjectsToSave.size(); ++i) {
      // Saved lists shorter than the registry are never read past their end.
      if (i >= places.size()) break;
      DataToSave* d = allObjectsToSave[i].Get();
      // An empty slot is skipped but still uses up its index, so the objects after it get their
      // own entries.
      if (!d) continue;
      const SavedPlace& p = places[i];
      // This only switches objects on. Any other saved value leaves the object as active or
      // inactive as the scene made it.
      if (p.apeared == 1) d->gameObject().SetActive(true);
      d->apeared = p.apeared;
      d->currentPaid = p.currentPaid;
      d->activated = p.activated;
      d->moneyAmount = p.moneyAmount;
    }
  }
  // Set even when there were no saved places, otherwise a new game could never gather its first
  // ones.
  restored_ = true;
  Invoke("HideAllTutPoints", 0.2f);
}

void LevelManager::SaveUnlockedObjects() {
  GlobalControl* gc = Control();
  if (!gc || !restored_ || gc->LevelDiscarded()) return;
  if (!gc->places) gc->places = std::make_shared<SavedPlaces>();
  SavedPlaces& places = *gc->places;
  // A place whose object is gone keeps its last saved entry, so later entries stay at their index.
  SavedPlaces gathered;
  // Built in a separate list because the old entries are still read as fallbacks below. The result
  // is as long as the registry: 3 objects and 5 old entries leave 3.
  gathered.reserve(allObjectsToSave.size());
  for (size_t i = 0; i < allObjectsToSave.size(); ++i) {
    if (const DataToSave* d = allObjectsToSave[i].Get())
      gathered.push_back(SavedPlace{d->apeared, d->currentPaid, d->activated, d->moneyAmount});
    else
      gathered.push_back(i < places.size() ? places[i] : SavedPlace{});
  }
  places.swap(gathered);  // in place: the level record shares this list
}

// The places are gathered before the files are written, so the files hold the current state. If
// gathering is refused, the progress is still saved with the places as they were.
void LevelManager::SaveLevel() {
  GlobalControl* gc = Control();
  if (!gc) return;
  // Each kind of save restarts the count, so the next timed save comes a full period after the
  // latest one.
  nextSaveTime = 0;
  gc->appVersion = Files::AppVersion();
  SaveUnlockedObjects();
  gc->SaveProgress();  // the player file, then the level file, committed together
}

void LevelManager::SaveLevelInBackground() {
  GlobalControl* gc = Control();
  if (!gc) return;
  nextSaveTime = 0;
  gc->appVersion = Files::AppVersion();
  // Gathering reads live objects, so it is done here, before the background save is started.
  SaveUnlockedObjects();
  gc->SaveProgressInBackground();
}

// Saving only on pause and quit lost everything since the last pause to a crash.
void LevelManager::Update() {
  // Written as a negation so that zero, a negative period and NaN all turn timed saving off.
  if (!(periodToNextSave > 0)) return;
  nextSaveTime += world().DeltaTime();
  // With no controller the background save returns before resetting the count, so this tries again
  // on the next frame.
  if (nextSaveTime >= periodToNextSave) SaveLevelInBackground();
}

// Only going into pause saves; coming back does nothing. The direct save is used because the game
// may not run on long enough for a worker to finish.
void LevelManager::OnApplicationPause(bool paused) {
  if (paused) SaveLevel();
}

void LevelManager::OnApplicationQuit() { SaveLevel(); }

void LevelManager::AllowCameraMove() { readyToStart = true; }

void LevelManager::RateGameAgain() {
  GlobalControl* gc = Control();
  if (!gc || gc->savedLevel != 2) return;
  Preferences& prefs = world().preferences();
  // The presence of the key decides, not its value, so the step below runs once for as long as the
  // preferences are kept.
  if (prefs.HasKey("level_1_rate")) return;
  prefs.SetInt("level_1_rate", 1);
  prefs.Save();
}

void LevelManager::HideAllTutPoints() {
  for (const Ref<TutorialObject>& t : tutorialObjects)
    if (TutorialObject* p = t.Get()) p->gameObject().SetActive(false);
}

namespace {
// Two digits at least, with the sign in front: -5 gives "-05".
std::string TwoDigits(int64_t v) {
  std::string s = std::to_string(std::llabs(v));
  // Pads but never cuts: 7 gives "07" and 123 stays "123".
  if (s.size() < 2) s.insert(0, 1, '0');
  return v < 0 ? "-" + s : s;
}
}  // namespace

std::string LevelManager::FormatTimer(double seconds) {
  // NaN and infinity must stop here, because NaN would pass through the clamp and has no valid
  // integer conversion.
  if (!std::isfinite(seconds)) return "00:00";
  // The span is counted in whole milliseconds, rounded half away from zero; components truncate toward zero.
  constexpr double kLimit = 9e15;
  // Clamped before the cast, since converting a double outside the int64 range is undefined.
  // Rounding comes before splitting, so 59.9996 s becomes 60000 ms and shows "01:00".
  double ms = std::round(std::clamp(seconds * 1000.0, -kLimit, kLimit));
  int64_t total = int64_t(ms);
  // 125.4 s is 125400 ms, which gives 2 minutes and 125 % 60 = 5 seconds, so "02:05".
  int64_t minutes = (total / 60000) % 60;
  int64_t secs = (total / 1000) % 60;
  return TwoDigits(minutes) + ":" + TwoDigits(secs);
}

void LevelManager::UpdateTimer(double time, UiText* timer) {
  if (timer) timer->SetText(FormatTimer(time));
}

}  // namespace orbit
