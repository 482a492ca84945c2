// Travel between stations: the next-station dialog and the settings' station list.
#include "ui/StationTravel.h"

#include <algorithm>
#include <string>

#include "core/GlobalControl.h"
#include "core/Loader.h"
#include "core/SoundManager.h"
#include "platform/Animator.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Types.h"
#include "platform/UiButton.h"
#include "platform/UiImage.h"
#include "platform/UiText.h"
#include "platform/World.h"
#include "ui/StationButton.h"

namespace orbit {

void StationTravel::Describe(TypeBuilder<StationTravel>& t) {
  t.Field("travelUIHolder", &StationTravel::travelUIHolder)
      .Field("travelUIAnim", &StationTravel::travelUIAnim)
      .Field("stationList", &StationTravel::stationList)
      .Field("stations", &StationTravel::stations)
      .Field("hereColor", &StationTravel::hereColor)
      .Field("otherColor", &StationTravel::otherColor)
      .Field("saveLevel", &StationTravel::saveLevel)
      .Method("Travel", &StationTravel::Travel)
      .Method("CloseTravelUI", &StationTravel::CloseTravelUI)
      .Method("ListStations", &StationTravel::ListStations);
}
ORBIT_REGISTER(StationTravel);

GlobalControl* StationTravel::Control() const { return GlobalControl::instance.Get(&world()); }

// Numbers below 1 are refused before a name is built. The scene is looked up by saved level, so
// station 1 asks for level 0 and station 2 for level 2.
bool StationTravel::Exists(int station) const {
  return station >= 1 && world().SceneExists(Loader::LevelSceneName(SavedLevelOf(station)));
}

void StationTravel::Click() {
  if (SoundManager* sm = SoundManager::instance.Get(&world())) sm->RandomizeSfx({sm->button});
}

// Saved level 0 counts as station 1, so it asks for station 2. A false return comes before the
// click and changes nothing, which leaves the caller free to open another dialog with its own
// sound.
bool StationTravel::OfferNext() {
  const GlobalControl* gc = Control();
  if (!gc || !Exists(StationOf(gc->savedLevel) + 1)) return false;
  Click();
  if (Object* o = travelUIHolder.Get()) o->SetActive(true);
  if (Animator* a = travelUIAnim.Get()) a->Play("Icon_pop_up");
  return true;
}

void StationTravel::Travel() {
  Click();
  // The target is worked out again from the saved level at the press. TravelTo closes the dialog
  // itself, and only once the save has succeeded.
  if (const GlobalControl* gc = Control()) TravelTo(StationOf(gc->savedLevel) + 1);
}

void StationTravel::CloseTravelUI() {
  Click();
  if (Object* o = travelUIHolder.Get()) o->SetActive(false);
}

bool StationTravel::Shown() const {
  const Object* o = travelUIHolder.Get();
  return o && o->activeInHierarchy();
}

void StationTravel::ListStations() {
  const GlobalControl* gc = Control();
  if (!gc) return;
  const int here = StationOf(gc->savedLevel);
  // The station being played counts as opened even when openedLevels is lower.
  const int opened = std::max(gc->openedLevels, here);
  Localization& loc = world().Service<Localization>();
  loc.EnsureStarted();
  const std::string word = loc.Text("station").value_or("Station");
  int shown = 0;
  for (const Ref<StationButton>& r : stations) {
    StationButton* b = r.Get();
    if (!b) continue;
    const bool open = b->station <= opened && Exists(b->station);
    b->gameObject().SetActive(open);
    if (!open) continue;
    ++shown;
    if (UiText* t = b->label.Get()) t->SetText(word + " " + std::to_string(b->station));
    if (UiImage* img = b->image.Get()) img->color = b->station == here ? hereColor : otherColor;
    // Set both ways on each listing, so a button locked while its station was current can be
    // pressed again later.
    if (UiButton* button = b->gameObject().GetComponent<UiButton>()) button->interactable = b->station != here;
  }
  if (Object* row = stationList.Get()) row->SetActive(shown > 1);
}

void StationTravel::TravelTo(int station) {
  GlobalControl* gc = Control();
  if (!gc) return;
  const int here = StationOf(gc->savedLevel);
  if (station == here) return;
  // One past the highest opened is allowed, as that is where the dialog leads: with 2 opened, 3
  // passes and 4 is refused.
  if (station > std::max(gc->openedLevels, here) + 1 || !Exists(station)) {
    Log::Warn("Station {} cannot be reached from station {}; staying", station, here);
    return;
  }
  // This has to run while savedLevel still names the station being left, and before ResetLevelData
  // empties what is to be saved.
  saveLevel.Invoke();
  // Checked before anything is changed, so a refusal leaves the player in the same station with
  // the dialog as it was.
  if (gc->saveProblem() != GlobalControl::SaveProblem::none) {
    Log::Warn("Not travelling to station {}: this station's progress could not be saved", station);
    return;
  }
  if (Object* o = travelUIHolder.Get()) o->SetActive(false);
  gc->savedLevel = SavedLevelOf(station);
  // Going back never lowers the count: from station 3 to 1 it stays 3.
  gc->openedLevels = std::max(gc->openedLevels, station);
  // The station arrived at starts from its own file, or empty: nothing of this one's places may carry over.
  gc->ResetLevelData();
  gc->SavePlayerData();  // the boot scene reads the saved level back from the player file
  world().LoadScene("Level_0");
}

}  // namespace orbit
