// The player-wide save record: the content of PlayerData.json.
#pragma once
#include <string>

namespace orbit {

// The int fields before "appVersion", in key order of the file; one list declares and visits them.
#define ORBIT_PLAYER_INTS(X) \
  X(savedLevel)              \
  X(removeAds)               \
  X(coins)                   \
  X(playedGamesCount)        \
  X(fucker)                  \
  X(tutorialPointNumber)     \
  X(tutorialPointActive)     \
  X(openedLevels)            \
  X(unlockedLevel)

struct PlayerSave {
#define ORBIT_DECLARE_INT(name) int name = 0;
  ORBIT_PLAYER_INTS(ORBIT_DECLARE_INT)
#undef ORBIT_DECLARE_INT
  std::string appVersion;

  // Declaration order is the key order of the file.
  template <class V>
  void Fields(V&& v) {
#define ORBIT_VISIT_INT(name) v(#name, name);
    ORBIT_PLAYER_INTS(ORBIT_VISIT_INT)
#undef ORBIT_VISIT_INT
    v("appVersion", appVersion);
  }
};

}  // namespace orbit
