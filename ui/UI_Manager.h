// The level's HUD (placeholder: filled in later).
#pragma once
#include "platform/Behaviour.h"
#include "platform/Types.h"

namespace orbit {

class UI_Manager : public Behaviour {
  ORBIT_TYPE(UI_Manager)
};

}  // namespace orbit
