// The screen's safe area.
#include "platform/Screen.h"

#include <algorithm>

namespace orbit {

// Stores each inset as a fraction of the width or height it cuts into.
void Screen::SetSafeInsets(glm::vec2 screenSize, float left, float top, float right, float bottom) {
  size = screenSize;
  // The 0.45 cap leaves at least a tenth of a side between opposite insets; a zero side skips the
  // division.
  auto part = [](float inset, float side) { return side > 0 ? std::clamp(inset / side, 0.0f, 0.45f) : 0.0f; };
  safeInsets = {part(left, screenSize.x), part(top, screenSize.y), part(right, screenSize.x), part(bottom, screenSize.y)};
}

}  // namespace orbit
