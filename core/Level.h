// The level save record: the content of one "LevelData<n>.json" file.
#pragma once
#include <memory>
#include <vector>

#include "core/SavedPlace.h"

namespace orbit {

using SavedPlaces = std::vector<SavedPlace>;

struct Level {
  // Shared with GlobalControl after a save or load, so both see one list.
  std::shared_ptr<SavedPlaces> places = std::make_shared<SavedPlaces>();
  int unlockedObjects = 0;
  int watchedAds = 0;
  int watchedISAds = 0;
  int playerSpeedLevel = 0;
  int playerCapacityLevel = 0;
  int playerProfitsLevel = 0;
  int npcSpeedLevel = 0;
  int npcCapacityLevel = 0;
  int helpersAmount = 0;

  // Declaration order is the key order of the file.
  template <class V>
  void Fields(V&& v) {
    v("places", places);
    v("unlockedObjects", unlockedObjects);
    v("watchedAds", watchedAds);
    v("watchedISAds", watchedISAds);
    v("playerSpeedLevel", playerSpeedLevel);
    v("playerCapacityLevel", playerCapacityLevel);
    v("playerProfitsLevel", playerProfitsLevel);
    v("npcSpeedLevel", npcSpeedLevel);
    v("npcCapacityLevel", npcCapacityLevel);
    v("helpersAmount", helpersAmount);
  }
};

}  // namespace orbit
