// What every floor of the game reads of the running level; the level hub above fills it in and registers it.
#pragma once
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Ref.h"

namespace orbit {

class DataToSave;

// Each floor's part of the hub derives from the part below it, so a floor reaches the level without including
// the hub (which would point up). The hub registers every part in its Awake.
class LevelState : public Behaviour {
public:
  inline static Instance<LevelState> instance;

  bool isCreative = false;  ///< Switches off highlights, tutorial points, HUD groups and camera shows.
  // Entry i is saved as entry i of GlobalControl places: reordering it breaks old level files.
  std::vector<Ref<DataToSave>> allObjectsToSave;
  int maxObjectToUnlock = 0;  ///< The progress bar's maximum; raised by level upgrades.
  bool readyToStart = false;  ///< True 2 s after the start: effects and camera shows from then on.

  // The places into the progress holder, then both save files.
  virtual void SaveLevel() = 0;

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

protected:
  LevelState() = default;
};

// A behaviour's own reference to its floor's part of the level, set from the registered one while unset: the hub
// registers in its Awake, which may come after the caller's.
template <class T>
T* LevelIn(Ref<T>& cached, const World& w) {
  if (!cached) cached = T::instance.Get(&w);
  return cached.Get();
}

}  // namespace orbit
