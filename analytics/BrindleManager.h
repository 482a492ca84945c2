// The persistent listener for the publisher SDK's start-up.
#pragma once
#include "platform/Behaviour.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

// Keep it on a root object of its own: a second copy destroys its whole object.
class BrindleManager : public Behaviour {
  ORBIT_TYPE(BrindleManager)
  static Instance<BrindleManager> instance;
  static constexpr const char* kInitializedLine = "Yay.Brindle Hopper initialized";

  void Awake() override;
  void OnDisable() override;
  void OnInitialized();
};

}  // namespace orbit
