// An unlockable place bought with coins (placeholder: filled in later).
#pragma once
#include "platform/Behaviour.h"
#include "platform/Types.h"

namespace orbit {

class ObjectsToCreate : public Behaviour {
  ORBIT_TYPE(ObjectsToCreate)
};

}  // namespace orbit
