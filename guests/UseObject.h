// A service station: pod, O2 pod, reception desk or spaceship point (placeholder: filled in later).
#pragma once
#include "platform/Behaviour.h"
#include "platform/Types.h"

namespace orbit {

class UseObject : public Behaviour {
  ORBIT_TYPE(UseObject)
};

}  // namespace orbit
