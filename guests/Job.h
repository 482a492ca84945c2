// A timed job that fills while the player or staff stand in it (placeholder: filled in later).
#pragma once
#include "platform/Behaviour.h"
#include "platform/Types.h"

namespace orbit {

class Job : public Behaviour {
  ORBIT_TYPE(Job)
};

}  // namespace orbit
