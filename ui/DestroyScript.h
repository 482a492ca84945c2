// An object that removes itself a set time after it starts.
#pragma once
#include "platform/Behaviour.h"
#include "platform/Types.h"

namespace orbit {

class DestroyScript : public Behaviour {
  ORBIT_TYPE(DestroyScript)
  float time = 0;  ///< Seconds from start; 0 removes the object at the end of its first frame.

  void Start() override;
};

}  // namespace orbit
