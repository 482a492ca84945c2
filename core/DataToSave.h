// The live copy of one unlockable place's saved state, on the place's scene object.
#pragma once
#include "core/Unlockable.h"
#include "platform/Behaviour.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

class DataToSave : public Behaviour {
  ORBIT_TYPE(DataToSave)
  Ref<Unlockable> objectsToCreate;  ///< The unlockable of this place.
  int apeared = 0;      ///< A saved 1 makes the level manager activate this object at level start.
  int currentPaid = 0;  ///< Coins paid into the place so far.
  int activated = 0;    ///< 1 once the place is built.
  int moneyAmount = 0;  ///< Amount of the last payment into the place's money pile.
};

}  // namespace orbit
