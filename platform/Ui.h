// Interface layout and touch routing over the widget model; the renderer and the input code use these.
#pragma once
#include <span>
#include <vector>

#include "platform/Canvas.h"
#include "platform/Color32.h"
#include "platform/UiButton.h"
#include "platform/UiImage.h"
#include "platform/UiRect.h"
#include "platform/UiText.h"

namespace orbit {

class Camera;
class World;

struct UiHit {
  Object* target = nullptr;    ///< Topmost widget under the point that takes touches; null: the touch is not the UI's.
  UiButton* button = nullptr;  ///< Button that target belongs to (itself or an ancestor below the canvas), if any.
  Canvas* canvas = nullptr;
};

class Ui {
public:
  // Nearest canvas at or above the object.
  static Canvas* CanvasOf(const Object& o);
  // The object's rectangle in its canvas's pixels, for a canvas of that size.
  static Rect RectOf(const Object& o, Vec2 canvasSize);

  // Calls f(Object&, const Rect&) for every active object below the canvas in drawing order (parents before
  // children, earlier siblings first); nested canvases are left to their own walk.
  template <class F>
  static void Visit(Canvas& canvas, Vec2 canvasSize, F&& f) {
    const Frame frame{canvas.SafeRect(canvasSize), canvasSize};
    Rect r{{0, 0}, canvasSize};
    for (Transform* c : canvas.transform().children()) VisitObject(c->gameObject(), r, Vec2(1, 1), frame, f);
  }

  // Topmost touch target of one canvas at a point in its pixels. Buttons always take touches, images and texts
  // when raycastTarget; a target on top shields what is below, even when it is a button that is not interactable.
  static UiHit Raycast(Canvas& canvas, Vec2 canvasPoint, Vec2 canvasSize);
  // Over every active screen canvas, highest sortingOrder first (ties: later canvas first).
  static UiHit RaycastScreen(World& world, Vec2 screenPoint, Vec2 screenSize);
  // Clicks the button under the point; true when a button took the click.
  static bool Click(Canvas& canvas, Vec2 canvasPoint, Vec2 canvasSize);
  static bool ClickScreen(World& world, Vec2 screenPoint, Vec2 screenSize);

  // Where a world-space canvas falls on a screen of this many pixels, as the camera sees it: its rectangle in screen
  // pixels (centred on the canvas's object) and the screen pixels per canvas pixel. False when it is behind the
  // camera, beyond its clip planes or wholly off the screen.
  static bool WorldCanvasOnScreen(const Canvas& canvas, const Camera& camera, Vec2 screenSize, Rect* rect, float* scale);
  // The part of the screen world tags are kept in, in screen pixels: *safe, the screen's safe area, less *blocked, the
  // rectangles marked clearOfTags on the active screen canvases. *blocked is cleared first, then filled.
  static void TagArea(World& world, Vec2 screenSize, Rect* safe, std::vector<Rect>* blocked);
  // Its two parts, for a caller that already holds the active screen canvases (the renderer): the screen's safe
  // area, and the clearOfTags rectangles of one screen canvas added to *blocked.
  static Rect SafeArea(const World& world, Vec2 screenSize);
  static void AddTagBlocks(Canvas& screenCanvas, Vec2 screenSize, std::vector<Rect>* blocked);
  // A rectangle moved as little as it can to lie whole inside area and off every blocked rectangle; unmoved when it
  // already does. Where no place is free (a tag larger than the free area) it is only kept inside area.
  static Rect KeepClear(const Rect& r, const Rect& area, std::span<const Rect> blocked);

  // What a rectangle is laid out in besides its parent: the canvas's safe area and size.
  struct Frame {
    Rect safe;
    Vec2 canvasSize;
  };
  // One rectangle with every layout rule applied: its parent (or the safe area), its fitted size, what it avoids.
  static Rect Place(const UiRect& rect, const Rect& parent, Vec2 parentScale, const Frame& frame, Vec2* scale);

private:
  template <class F>
  static void VisitObject(Object& o, const Rect& parent, Vec2 parentScale, const Frame& frame, F& f) {
    if (!o.activeInHierarchy() || o.GetComponent<Canvas>()) return;
    Rect r = parent;
    Vec2 scale = parentScale;
    if (auto* rect = o.GetComponent<UiRect>(); rect && rect->enabled()) r = Place(*rect, parent, parentScale, frame, &scale);
    f(o, r);
    for (Transform* c : o.transform().children()) VisitObject(c->gameObject(), r, scale, frame, f);
  }
};

}  // namespace orbit
