// A guest of the hotel (placeholder: filled in later).
#pragma once
#include "platform/Behaviour.h"
#include "platform/Types.h"

namespace orbit {

class Client : public Behaviour {
  ORBIT_TYPE(Client)
};

}  // namespace orbit
