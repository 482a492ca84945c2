// Where a widget sits: anchor, pivot, position and size in canvas pixels, relative to the parent rectangle.
#pragma once
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

using Vec2 = glm::vec2;
class UiText;

// Canvas pixels, origin at the top left, +y down (as touches arrive and the interface renderer draws).
struct Rect {
  Vec2 position{0, 0};  ///< Top-left corner.
  Vec2 size{0, 0};
  Vec2 Max() const { return position + size; }
  Vec2 Center() const { return position + size * 0.5f; }
  // Half-open on the far edges, so two touching buttons never both contain a point.
  bool Contains(Vec2 p) const {
    return p.x >= position.x && p.y >= position.y && p.x < position.x + size.x && p.y < position.y + size.y;
  }
};

// The parent rectangle is that of the nearest ancestor with a UiRect, else the whole canvas. An object without a
// UiRect covers its parent rectangle. The object's local scale (x, y) scales the rectangle about its pivot and
// everything inside it, so a popping dialog hit-tests where it is drawn.
//
// Layout rules beyond the anchor: safeArea places the rectangle in the screen's safe area instead of its parent;
// fitText widens it to a text's measured width (a pill that grows with its number); avoid moves it off other
// rectangles, sliding sideways while that keeps it inside its parent and dropping below them when it does not;
// clearOfTags keeps world-space tags (price tags, labels over the floor) from being drawn under it.
class UiRect : public Behaviour {
  ORBIT_TYPE(UiRect)
public:
  Vec2 anchor{0.5f, 0.5f};         ///< Point of the parent rectangle, 0..1 each way; (0, 0) top left.
  Vec2 pivot{0.5f, 0.5f};          ///< Point of this rectangle placed at anchor + anchoredPosition; 0..1.
  Vec2 anchoredPosition{0, 0};     ///< Pixels from the anchor to the pivot, +y down.
  Vec2 size{100, 100};             ///< Pixels.
  bool stretch = false;            ///< Covers the parent rectangle; anchor and size are then unused.
  bool safeArea = false;           ///< The parent rectangle is the canvas's safe area.
  Ref<UiText> fitText;             ///< When set, the width is at least this text's width plus fitPadding.
  float fitPadding = 0;            ///< Pixels.
  std::vector<Ref<Object>> avoid;  ///< Rectangles (of objects with a UiRect) this one never overlaps.
  float avoidSpacing = 0;          ///< Pixels kept clear between this rectangle and those it avoids.
  bool clearOfTags = false;        ///< World-space tags are moved off this rectangle (a HUD group over the view).

  // parentScale: the product of the scales above, inside the canvas. Returns this rectangle; *scale receives the
  // scale its children inherit.
  Rect Resolve(const Rect& parent, Vec2 parentScale, Vec2* scale = nullptr) const;
  // The unscaled size after fitText.
  Vec2 FittedSize() const;
};

}  // namespace orbit
