// A place that coins unlock, as its saved state names it; what unlocking does lives above, in economy/.
#pragma once
#include "platform/Behaviour.h"

namespace orbit {

class Unlockable : public Behaviour {
protected:
  Unlockable() = default;
};

}  // namespace orbit
