// A step marker placed in a scene: reports its numbered step once per installation when it starts.
#pragma once
#include <string>

#include "platform/Behaviour.h"
#include "platform/TypeDecl.h"

namespace orbit {

class AnalyticsScript : public Behaviour {
  ORBIT_TYPE(AnalyticsScript)

  void Start() override;

private:
  std::string eventName;  ///< "stepNum_" + stepNum.

public:
  int stepNum = 0;  ///< Set in the scene.
};

}  // namespace orbit
