// Canvases: the scale-with-screen rule and the canvas's size in its own pixels.
#include "platform/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/Screen.h"
#include "platform/Types.h"
#include "platform/World.h"

namespace orbit {

// Works out how many screen pixels one canvas pixel covers, and from that the canvas's size and
// the part of it inside the safe area. World canvases ignore the screen: their scale is 1 and
// their size is the reference size.
float Canvas::ScaleFor(Vec2 screenSize) const {
  if (worldSpace()) return 1;
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screenSize.x <= 0 || screenSize.y <= 0) return 1;
  const float sx = screenSize.x / referenceResolution.x;
  const float sy = screenSize.y / referenceResolution.y;
  switch (screenMatch) {
    // A 1920x1080 screen with a 1080x1920 reference has sx 1.78 and sy 0.5625: expand takes
    // 0.5625, shrink 1.78, shortSide 1.
    case CanvasScreenMatch::expand: return std::min(sx, sy);
    case CanvasScreenMatch::shrink: return std::max(sx, sy);
    case CanvasScreenMatch::matchWidthOrHeight: {
      const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
      // Logarithms let opposite factors cancel: sx 2 and sy 0.5 at m 0.5 give 1, where a plain
      // average gives 1.25.
      return std::exp2(std::log2(sx) * (1 - m) + std::log2(sy) * m);
    }
    case CanvasScreenMatch::shortSide:
      return std::min(screenSize.x, screenSize.y) / std::min(referenceResolution.x, referenceResolution.y);
  }
  return 1;
}

Vec2 Canvas::SizeFor(Vec2 screenSize) const {
  if (worldSpace()) return referenceResolution;
  return screenSize / ScaleFor(screenSize);
}

Rect Canvas::SafeRect(Vec2 canvasSize) const {
  const Screen* screen = worldSpace() ? nullptr : world().FindService<Screen>();
  if (!screen) return Rect{{0, 0}, canvasSize};
  const glm::vec4 i = screen->safeInsets;
  // The clamp at 0 keeps insets that add up to more than 1 from giving a negative size.
  return Rect{canvasSize * Vec2(i.x, i.y), canvasSize * Vec2(std::max(0.0f, 1 - i.x - i.z), std::max(0.0f, 1 - i.y - i.w))};
}

void Canvas::Describe(TypeBuilder<Canvas>& t) {
  t.Presentation();
  t.Field("renderMode", &Canvas::renderMode)
      .Field("referenceResolution", &Canvas::referenceResolution)
      .Field("screenMatch", &Canvas::screenMatch)
      .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .Field("sortingOrder", &Canvas::sortingOrder)
      .Field("worldPixelsPerUnit", &Canvas::worldPixelsPerUnit)
      .Field("faceCamera", &Canvas::faceCamera);
}
ORBIT_REGISTER(Canvas);

}  // namespace orbit
