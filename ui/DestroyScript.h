// An object that removes itself a set time after it starts.
#pragma once
#include "platform/Behaviour.h"
#include "platform/Types.h"

namespace orbit {

class DestroyScript : public Behaviour {
  ORBIT_TYPE(DestroyScript)
  float time = 0;  ///< Seconds from start; 0 removes the object at the end of its first frame.

  void OnEnable() override;
  void Start() override;
  void Update() override;

private:
  double dueAt_ = -1;  // for a pooled copy: when it goes back to its pool; below 0 before it first starts
};

}  // namespace orbit
