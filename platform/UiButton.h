// A button: clicks reach the scene-set operations and the code handler while it is interactable.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/MethodCall.h"
#include "platform/TypeDecl.h"

namespace orbit {

// Its rectangle is its object's (see UiRect). Touches on widgets below it in the hierarchy (its label, its image)
// reach it too.
class UiButton : public Behaviour {
  ORBIT_TYPE(UiButton)
public:
  bool interactable = true;
  std::vector<MethodCall> onClick;        ///< Scene-set; called in order, before onClickHandler.
  std::function<void()> onClickHandler;   ///< Set by code.

  // Does nothing and returns false unless interactable and active and enabled.
  bool Click();
  int64_t clickCount() const { return clickCount_; }

private:
  int64_t clickCount_ = 0;
};

}  // namespace orbit
