// A tutorial point shown once (placeholder: filled in later).
#pragma once
#include "platform/Behaviour.h"
#include "platform/TypeDecl.h"

namespace orbit {

class TutorialObject : public Behaviour {
  ORBIT_TYPE(TutorialObject)
};

}  // namespace orbit
