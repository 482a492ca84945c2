// Buttons: a click runs the scene-set operations, then the code handler.
#include "platform/UiButton.h"

#include "platform/Types.h"

namespace orbit {

bool UiButton::Click() {
  if (!interactable || !isActiveAndEnabled()) return false;
  ++clickCount_;
  for (const MethodCall& call : onClick) call.Invoke();
  // A copy, so a handler that replaces itself does not destroy the function it is running in.
  if (onClickHandler) {
    auto handler = onClickHandler;
    handler();
  }
  return true;
}

void UiButton::Describe(TypeBuilder<UiButton>& t) {
  t.Field("interactable", &UiButton::interactable)
      .Field("onClick", &UiButton::onClick)
      .Computed("clickCount", [](const UiButton& b) { return Json(b.clickCount()); });
}
ORBIT_REGISTER(UiButton);

}  // namespace orbit
