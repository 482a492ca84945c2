// An upgrade that changes staff, as staff see it: a member restored with the level takes what already applies.
#pragma once
#include "platform/Behaviour.h"

namespace orbit {

class Helper;

class StaffUpgrade : public Behaviour {
public:
  // Gives a restored member of staff this upgrade's change, when it has been made and is for their kind.
  virtual void ApplyRestored(Helper& h) = 0;

protected:
  StaffUpgrade() = default;
};

}  // namespace orbit
