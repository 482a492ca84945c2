// The player-wide save record: the content of PlayerData.json.
#pragma once
#include <string>

namespace orbit {

struct PlayerSave {
  int savedLevel = 0;
  int removeAds = 0;
  int coins = 0;
  int playedGamesCount = 0;
  int fucker = 0;
  int tutorialPointNumber = 0;
  int tutorialPointActive = 0;
  int openedLevels = 0;
  int unlockedLevel = 0;
  std::string appVersion;

  // Declaration order is the key order of the file.
  template <class V>
  void Fields(V&& v) {
    v("savedLevel", savedLevel);
    v("removeAds", removeAds);
    v("coins", coins);
    v("playedGamesCount", playedGamesCount);
    v("fucker", fucker);
    v("tutorialPointNumber", tutorialPointNumber);
    v("tutorialPointActive", tutorialPointActive);
    v("openedLevels", openedLevels);
    v("unlockedLevel", unlockedLevel);
    v("appVersion", appVersion);
  }
};

}  // namespace orbit
