// A marker on scene objects: it has empty start and every-frame handlers and nothing looks it up.
#pragma once
#include "platform/Behaviour.h"
#include "platform/Types.h"

namespace orbit {

class DependentUseObject : public Behaviour {
  ORBIT_TYPE(DependentUseObject)
  void Start() override {}
  void Update() override {}
};

}  // namespace orbit
