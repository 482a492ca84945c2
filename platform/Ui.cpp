// Interface layout queries and touch routing: the topmost touch target takes the touch.
#include "platform/Ui.h"

#include <algorithm>
#include <vector>

#include "platform/World.h"

namespace orbit {

Canvas* Ui::CanvasOf(const Object& o) {
  for (const Transform* t = &o.transform(); t; t = t->parent())
    if (auto* c = t->gameObject().GetComponent<Canvas>()) return c;
  return nullptr;
}

static Rect RectWithin(const Object& o, const Ui::Frame& frame, Vec2* scale) {
  const Transform* parent = o.transform().parent();
  if (o.GetComponent<Canvas>() || !parent) {
    *scale = Vec2(1, 1);
    return Rect{{0, 0}, frame.canvasSize};
  }
  Vec2 parentScale;
  Rect p = RectWithin(parent->gameObject(), frame, &parentScale);
  *scale = parentScale;
  if (auto* r = o.GetComponent<UiRect>(); r && r->enabled()) return Ui::Place(*r, p, parentScale, frame, scale);
  return p;
}

Rect Ui::RectOf(const Object& o, Vec2 canvasSize) {
  const Canvas* canvas = CanvasOf(o);
  const Frame frame{canvas ? canvas->SafeRect(canvasSize) : Rect{{0, 0}, canvasSize}, canvasSize};
  Vec2 scale;
  return RectWithin(o, frame, &scale);
}

namespace {
bool Overlap(const Rect& a, const Rect& b) {
  return a.position.x < b.Max().x && b.position.x < a.Max().x && a.position.y < b.Max().y && b.position.y < a.Max().y;
}
// Rectangles that avoid each other would resolve each other without end; a short chain is all a layout needs.
int avoidDepth = 0;
}  // namespace

Rect Ui::Place(const UiRect& rect, const Rect& parent, Vec2 parentScale, const Frame& frame, Vec2* scale) {
  const Rect& bounds = rect.safeArea ? frame.safe : parent;
  Rect r = rect.Resolve(bounds, parentScale, scale);
  if (rect.avoid.empty() || avoidDepth > 3) return r;
  ++avoidDepth;
  const float gap = rect.avoidSpacing * (scale ? scale->x : parentScale.x);
  for (const Ref<Object>& other : rect.avoid) {
    const Object* o = other.Get();
    if (!o || !o->activeInHierarchy()) continue;
    Vec2 s;
    Rect a = RectWithin(*o, frame, &s);
    a.position -= Vec2(gap);
    a.size += Vec2(2 * gap);
    if (!Overlap(r, a)) continue;
    // Sideways to the nearer free side first, which keeps a centred bar as near the centre as it can be.
    const float x = r.Center().x <= a.Center().x ? a.position.x - r.size.x : a.Max().x;
    if (x >= bounds.position.x - 0.5f && x + r.size.x <= bounds.Max().x + 0.5f) {
      r.position.x = x;
    } else {
      r.position.y = a.Max().y;
      r.position.x = std::clamp(r.position.x, bounds.position.x, std::max(bounds.position.x, bounds.Max().x - r.size.x));
    }
  }
  --avoidDepth;
  return r;
}

static bool TakesTouches(const Object& o) {
  for (auto& b : o.behaviours()) {
    if (!b->enabled()) continue;
    if (dynamic_cast<const UiButton*>(b.get())) return true;
    if (auto* i = dynamic_cast<const UiImage*>(b.get()); i && i->raycastTarget) return true;
    if (auto* t = dynamic_cast<const UiText*>(b.get()); t && t->raycastTarget) return true;
  }
  return false;
}

UiHit Ui::Raycast(Canvas& canvas, Vec2 canvasPoint, Vec2 canvasSize) {
  UiHit hit;
  if (!canvas.isActiveAndEnabled()) return hit;
  // Drawing order puts later objects on top, so the last target containing the point wins.
  Visit(canvas, canvasSize, [&](Object& o, const Rect& r) {
    if (r.Contains(canvasPoint) && TakesTouches(o)) hit.target = &o;
  });
  if (!hit.target) return hit;
  hit.canvas = &canvas;
  for (Transform* t = &hit.target->transform(); t && &t->gameObject() != &canvas.gameObject(); t = t->parent())
    if (auto* b = t->gameObject().GetComponent<UiButton>(); b && b->enabled()) {
      hit.button = b;
      break;
    }
  return hit;
}

UiHit Ui::RaycastScreen(World& world, Vec2 screenPoint, Vec2 screenSize) {
  struct Entry {
    Canvas* canvas;
    int order;
    size_t index;
  };
  std::vector<Entry> canvases;
  const auto& all = world.allBehaviours();
  for (size_t i = 0; i < all.size(); ++i)
    if (auto* c = dynamic_cast<Canvas*>(all[i]); c && !c->worldSpace() && c->isActiveAndEnabled())
      canvases.push_back(Entry{c, c->sortingOrder, i});
  // Later canvases of the same order are on top.
  std::sort(canvases.begin(), canvases.end(), [](const Entry& a, const Entry& b) {
    return a.order != b.order ? a.order > b.order : a.index > b.index;
  });
  for (const Entry& e : canvases) {
    UiHit hit = Raycast(*e.canvas, e.canvas->ScreenToCanvas(screenPoint, screenSize), e.canvas->SizeFor(screenSize));
    if (hit.target) return hit;
  }
  return {};
}

bool Ui::Click(Canvas& canvas, Vec2 canvasPoint, Vec2 canvasSize) {
  UiHit hit = Raycast(canvas, canvasPoint, canvasSize);
  return hit.button && hit.button->Click();
}

bool Ui::ClickScreen(World& world, Vec2 screenPoint, Vec2 screenSize) {
  UiHit hit = RaycastScreen(world, screenPoint, screenSize);
  return hit.button && hit.button->Click();
}

}  // namespace orbit
