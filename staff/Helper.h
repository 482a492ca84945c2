// A member of staff: cleaner, receptionist or loader (placeholder: filled in later).
#pragma once
#include "platform/Behaviour.h"
#include "platform/Types.h"

namespace orbit {

class Helper : public Behaviour {
  ORBIT_TYPE(Helper)
};

}  // namespace orbit
