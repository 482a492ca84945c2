// A marker on scene objects, without fields or handlers; nothing looks it up.
#pragma once
#include "platform/Behaviour.h"
#include "platform/Types.h"

namespace orbit {

class ShowCamera : public Behaviour {
  ORBIT_TYPE(ShowCamera)
};

}  // namespace orbit
