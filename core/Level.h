// The level save record: the content of one "LevelData<n>.json" file.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/SavedPlace.h"

namespace orbit {

using SavedPlaces = std::vector<SavedPlace>;

// The int fields after "places", in key order of the file; one list declares and visits them.
#define ORBIT_LEVEL_INTS(X) \
  X(unlockedObjects)        \
  X(watchedAds)             \
  X(watchedISAds)           \
  X(playerSpeedLevel)       \
  X(playerCapacityLevel)    \
  X(playerProfitsLevel)     \
  X(npcSpeedLevel)          \
  X(npcCapacityLevel)       \
  X(helpersAmount)

struct Level {
  // Shared with GlobalControl after a save or load, so both see one list.
  std::shared_ptr<SavedPlaces> places = std::make_shared<SavedPlaces>();
#define ORBIT_DECLARE_INT(name) int name = 0;
  ORBIT_LEVEL_INTS(ORBIT_DECLARE_INT)
#undef ORBIT_DECLARE_INT
  // Later additions, after the first keys; older files lack them and keep these defaults.
  int64_t lastSaveTime = 0;     ///< Calendar seconds of the save; 0 when the run that saved knew no date.
  int staffedCoinsPerHour = 0;  ///< What staff-run stations earned per hour of play, for the time away.

  // Declaration order is the key order of the file.
  template <class V>
  void Fields(V&& v) {
    v("places", places);
#define ORBIT_VISIT_INT(name) v(#name, name);
    ORBIT_LEVEL_INTS(ORBIT_VISIT_INT)
#undef ORBIT_VISIT_INT
    v("lastSaveTime", lastSaveTime);
    v("staffedCoinsPerHour", staffedCoinsPerHour);
  }
};

}  // namespace orbit
