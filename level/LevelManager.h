// The per-level hub: the level's registries and tuning values, the place restore and the save on pause and quit.
#pragma once
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

// Only named here: the registries hold references, so sources that use a member include its header.
class CameraControl;
class Client;
class DataToSave;
class GlobalControl;
class Helper;
class ItemGiver;
class Job;
class Player;
class TutorialObject;
class UI_Manager;
class UiText;
class UseObject;

class LevelManager : public Behaviour {
  ORBIT_TYPE(LevelManager)
  static Instance<LevelManager> instance;

  bool isCreative = false;  ///< Switches off highlights, tutorial points, HUD groups and camera shows.
  std::vector<Ref<UseObject>> podSpots;     ///< Pods free for a guest.
  std::vector<Ref<UseObject>> spaceShips;
  std::vector<Ref<UseObject>> o2podSpots;   ///< O2 pods free for a guest.
  std::vector<Ref<UseObject>> receptions;
  std::vector<Ref<Job>> cleanSpots;         ///< Jobs waiting for cleaning.
  std::vector<Ref<Job>> loadSpots;          ///< Jobs waiting for an O2 delivery.
  std::vector<Ref<ItemGiver>> o2PickSpots;
  // Entry i is saved as entry i of GlobalControl places: reordering it breaks old level files.
  std::vector<Ref<DataToSave>> allObjectsToSave;
  int maxObjectToUnlock = 0;  ///< The progress bar's maximum; raised by level upgrades.

private:
  Ref<UI_Manager> uiManager;
  Ref<GlobalControl> globalControl;

public:
  Ref<Player> player;
  int maxClientsCount = 0;  ///< Most guests at once; raised by 7 per reception registered.
  std::vector<Ref<TutorialObject>> tutorialObjects;
  bool readyToStart = false;  ///< True 2 s after the start: effects and camera shows from then on.

private:
  int Icon_pop_up = 0;

public:
  Ref<CameraControl> cameraControl;
  float nextSaveTime = 0;      ///< Seconds of play since the last save; the level saves when it reaches the period.
  float periodToNextSave = 0;  ///< Seconds of play between saves, so a crash loses no more; 0 saves only on pause and quit.
  std::vector<Ref<Transform>> receptionQueuePoints_1;
  std::vector<Ref<Transform>> receptionQueuePoints_2;
  std::vector<Ref<Transform>> receptionQueuePoints_3;
  std::vector<Ref<Transform>> o2QueuePoints_1;
  std::vector<Ref<Client>> clients;
  std::vector<Ref<Client>> receptionQueue1Clients;  ///< Front first.
  std::vector<Ref<Client>> receptionQueue2Clients;
  std::vector<Ref<Client>> receptionQueue3Clients;
  std::vector<Ref<Client>> o2Queue1Clients;
  std::vector<Ref<Helper>> cleaners;
  std::vector<Ref<Helper>> loaders;
  bool isReceptionQueue1 = false;
  bool isReceptionQueue2 = false;
  bool isReceptionQueue3 = false;
  bool isO2Queue1 = false;
  int addPrice = 0;  ///< Coins added to every stay payment.
  int addTips = 0;   ///< Coins added to every tip payment.

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  // Gathers the live place states into GlobalControl places, one entry per allObjectsToSave entry.
  void SaveUnlockedObjects();
  void HideAllTutPoints();

  // Registries never hold a member twice: adders go through this.
  template <class T>
  static bool AddUnique(std::vector<Ref<T>>& list, T* member) {
    if (!member) return false;
    for (const Ref<T>& r : list)
      if (r.Get() == member) return false;
    list.emplace_back(member);
    return true;
  }
  template <class T>
  static bool Remove(std::vector<Ref<T>>& list, T* member) {
    for (auto it = list.begin(); it != list.end(); ++it)
      if (it->Get() == member) {
        list.erase(it);
        return true;
      }
    return false;
  }

  // The queues by number: reception queues 1..3, and 4 for the O2 queue; null for any other number.
  std::vector<Ref<Client>>* QueueClients(int queue) {
    switch (queue) {
      case 1: return &receptionQueue1Clients;
      case 2: return &receptionQueue2Clients;
      case 3: return &receptionQueue3Clients;
      case 4: return &o2Queue1Clients;
      default: return nullptr;
    }
  }
  std::vector<Ref<Transform>>* QueuePoints(int queue) {
    switch (queue) {
      case 1: return &receptionQueuePoints_1;
      case 2: return &receptionQueuePoints_2;
      case 3: return &receptionQueuePoints_3;
      case 4: return &o2QueuePoints_1;
      default: return nullptr;
    }
  }
  bool QueueOpen(int queue) const {
    switch (queue) {
      case 1: return isReceptionQueue1;
      case 2: return isReceptionQueue2;
      case 3: return isReceptionQueue3;
      case 4: return isO2Queue1;
      default: return false;
    }
  }
  // Index of the guest in the list, or -1.
  static int IndexOf(const std::vector<Ref<Client>>& list, const Client* c) {
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].Get() == c) return int(i);
    return -1;
  }

  // Minutes and seconds of a time span as "mm:ss"; hours are dropped (3725 s gives "02:05").
  static std::string FormatTimer(double seconds);

  // The places into the progress holder, then both save files.
  void SaveLevel();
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
