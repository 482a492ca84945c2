// A member of staff: cleaner, receptionist or loader (so far only what the jobs read and call).
#pragma once
#include <cstdint>

#include "platform/Behaviour.h"
#include "platform/Coroutine.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

class Animator;

class Helper : public orbit::Behaviour {
  ORBIT_TYPE(Helper)
  enum class HelperType : int32_t { cleaner = 0, receptionist = 1, loader = 2 };
  enum class Behaviour : int32_t { putO2 = 0, pickO2 = 1, clean = 2, wait = 3 };

  HelperType helperType = HelperType::cleaner;
  Behaviour behaviour = Behaviour::wait;
  Ref<Animator> myAnim;  ///< "carry", "work".
  int o2Amount = 0;      ///< O2 packs carried.
  bool busy = false;     ///< Holds a taken cleaning or loading job.

  // Jobs call these when work appears; choosing and walking to work is not built yet.
  void RamdomCleanSpot() {}
  void O2Job() {}
  // Changes the carried packs at once; the sequence shows them after time seconds.
  Coroutine ShowO2(int currentAmount, int amountToAdd, bool stopDoing, float time);
};

ORBIT_ENUM_NAMES(Helper::HelperType, "cleaner", "receptionist", "loader");
ORBIT_ENUM_NAMES(Helper::Behaviour, "putO2", "pickO2", "clean", "wait");

}  // namespace orbit
