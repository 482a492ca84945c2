// Travel between stations: the dialog that offers the next station after the last stage, and the settings'
// list of the stations opened so far.
#pragma once
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Color32.h"
#include "platform/MethodCall.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

class Animator;
class GlobalControl;
class StationButton;

// Each station keeps its progress in its own level file; travelling saves this one, points the player file at
// the other and restarts from the boot scene, which then loads that station as any start does.
class StationTravel : public Behaviour {
  ORBIT_TYPE(StationTravel)

  Ref<Object> travelUIHolder;                ///< The next-station dialog.
  Ref<Animator> travelUIAnim;                ///< Plays "Icon_pop_up" when it opens.
  Ref<Object> stationList;                   ///< The settings' row of stations; hidden while only one is open.
  std::vector<Ref<StationButton>> stations;  ///< One button a station, in any order.
  Color32 hereColor{38, 181, 168, 255};      ///< The station being played.
  Color32 otherColor{140, 98, 57, 255};
  MethodCall saveLevel;  ///< The level's complete save, made before leaving it (the level hub sits above the dialogs).

  // Opens the dialog when the station after this one exists; false (nothing opened) when it does not.
  bool OfferNext();
  // OK of the dialog: to the next station.
  void Travel();
  void CloseTravelUI();
  bool Shown() const;
  // Shows the opened stations' buttons, the current one marked. Called as the settings open.
  void ListStations();
  // Saves and restarts in that station; nothing happens for the current one, one never opened past the next,
  // one without a scene, or while progress cannot be saved (travelling then would lose what is only in memory).
  void TravelTo(int station);

  // Station numbers start at 1; the saved level 0 stands for the first station, which keeps its file under 0.
  static int StationOf(int savedLevel) { return savedLevel == 0 ? 1 : savedLevel; }
  static int SavedLevelOf(int station) { return station == 1 ? 0 : station; }

private:
  GlobalControl* Control() const;
  bool Exists(int station) const;
  void Click();
};

}  // namespace orbit
