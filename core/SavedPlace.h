// The saved state of one unlockable place, as it appears in a level file.
#pragma once

namespace orbit {

struct SavedPlace {
  int apeared = 0;      ///< 1 once the place's unlockable has appeared in the level.
  int currentPaid = 0;  ///< Coins paid into the place so far. [Limit: >= 0]
  int activated = 0;    ///< 1 once the place is built.
  int moneyAmount = 0;  ///< Coins of the place's money pile as last recorded. [Limit: >= 0]

  // Declaration order is the key order of the file.
  template <class V>
  void Fields(V&& v) {
    v("apeared", apeared);
    v("currentPaid", currentPaid);
    v("activated", activated);
    v("moneyAmount", moneyAmount);
  }
};

}  // namespace orbit
