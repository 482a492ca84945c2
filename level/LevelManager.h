// The per-level hub: the level's registries and tuning values, the place restore and the save on pause and quit.
#pragma once
#include <string>
#include <vector>

#include "guests/GuestLevelState.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

// Only named here: the registries hold references, so sources that use a member include its header.
class GlobalControl;
class TutorialObject;
class UI_Manager;
class UiText;

// The floors below read their own part of it (LevelState, PlayerLevelState, GuestLevelState); its fields are
// listed here in their saved and dumped order.
class LevelManager final : public GuestLevelState {
  ORBIT_TYPE(LevelManager)
  static Instance<LevelManager> instance;

private:
  Ref<UI_Manager> uiManager;
  Ref<GlobalControl> globalControl;

public:
  std::vector<Ref<TutorialObject>> tutorialObjects;

private:
  int Icon_pop_up = 0;

public:
  float nextSaveTime = 0;      ///< Seconds of play since the last save; the level saves when it reaches the period.
  float periodToNextSave = 0;  ///< Seconds of play between saves, so a crash loses no more; 0 saves only on pause and quit.

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  // Gathers the live place states into GlobalControl places, one entry per allObjectsToSave entry.
  void SaveUnlockedObjects();
  void HideAllTutPoints();

  // Minutes and seconds of a time span as "mm:ss"; hours are dropped (3725 s gives "02:05").
  static std::string FormatTimer(double seconds);

  // The places into the progress holder, then both save files.
  void SaveLevel() override;
  // The same save with the disk work left to a worker thread, so play goes on without waiting for it.
  void SaveLevelInBackground();

private:
  void UnlockedObjectsOnStart();
  void AllowCameraMove();
  void RateGameAgain();
  void UpdateTimer(double time, UiText* timer);
  GlobalControl* Control();
  // Until the restore has run the places hold scene values, and gathering them would wipe the saved ones.
  bool restored_ = false;
};

}  // namespace orbit
