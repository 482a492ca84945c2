// Interface layout queries and touch routing: the topmost touch target takes the touch.
#include "platform/Ui.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <vector>

#include "platform/Camera.h"
#include "platform/Screen.h"
#include "platform/World.h"

namespace orbit {

// Works out where a widget lies in its canvas and which one a touch reaches. A screen click passes
// from ClickScreen through RaycastScreen, which orders the canvases, to Raycast, which walks one
// canvas and finds the button behind the target. Layout is resolved afresh on each query, so no
// result is kept between calls.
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

bool Ui::WorldCanvasOnScreen(const Canvas& canvas, const Camera& camera, Vec2 screenSize, Rect* rect, float* scale) {
  if (screenSize.x <= 0 || screenSize.y <= 0) return false;
  const Transform& cam = camera.transform();
  const Vec3 at = canvas.transform().position();
  const float depth = glm::dot(at - cam.position(), cam.rotation() * Vec3(0, 0, 1));
  if (depth <= camera.nearClip || depth >= camera.farClip) return false;
  const float aspect = screenSize.x / screenSize.y;
  // As the renderer sizes a tag: its canvas pixels per metre against the screen pixels a metre covers at its depth.
  const float tanHalf = std::tan(glm::radians(camera.VerticalFov(aspect)) * 0.5f);
  const float pixelsPerMetre = screenSize.y / (2.0f * depth * tanHalf);
  const float k = pixelsPerMetre / std::max(canvas.worldPixelsPerUnit, 1e-3f) * std::abs(canvas.transform().lossyScale().x);
  const Vec2 size = canvas.referenceResolution * k;
  const Vec2 centre = camera.WorldToViewport(at, aspect) * screenSize;
  const Rect r{centre - size * 0.5f, size};
  if (r.Max().x < 0 || r.Max().y < 0 || r.position.x > screenSize.x || r.position.y > screenSize.y) return false;
  *rect = r;
  *scale = k;
  return true;
}

Rect Ui::SafeArea(const World& world, Vec2 screenSize) {
  const Screen* screen = world.FindService<Screen>();
  const glm::vec4 i = screen ? screen->safeInsets : glm::vec4(0);
  return Rect{screenSize * Vec2(i.x, i.y), screenSize * Vec2(std::max(0.0f, 1 - i.x - i.z), std::max(0.0f, 1 - i.y - i.w))};
}

void Ui::AddTagBlocks(Canvas& screenCanvas, Vec2 screenSize, std::vector<Rect>* blocked) {
  const float k = screenCanvas.ScaleFor(screenSize);
  Visit(screenCanvas, screenCanvas.SizeFor(screenSize), [&](Object& o, const Rect& r) {
    const auto* rect = o.GetComponent<UiRect>();
    if (rect && rect->enabled() && rect->clearOfTags) blocked->push_back(Rect{r.position * k, r.size * k});
  });
}

void Ui::TagArea(World& world, Vec2 screenSize, Rect* safe, std::vector<Rect>* blocked) {
  blocked->clear();
  *safe = SafeArea(world, screenSize);
  for (Behaviour* b : world.allBehaviours()) {
    // An exact type test: a cast of each of the level's thousands of behaviours cost more than the layout.
    if (!b || typeid(*b) != typeid(Canvas)) continue;
    auto* c = static_cast<Canvas*>(b);
    if (!c->worldSpace() && c->isActiveAndEnabled()) AddTagBlocks(*c, screenSize, blocked);
  }
}

Rect Ui::KeepClear(const Rect& r, const Rect& area, std::span<const Rect> blocked) {
  auto within = [&](Vec2 p) {
    return Vec2(std::clamp(p.x, area.position.x, std::max(area.position.x, area.Max().x - r.size.x)),
                std::clamp(p.y, area.position.y, std::max(area.position.y, area.Max().y - r.size.y)));
  };
  auto free = [&](Vec2 p) {
    // Flush against a side counts as clear: a spot worked out as a side less a size lands a rounding off it.
    constexpr float e = 0.01f;
    for (const Rect& b : blocked)
      if (p.x < b.Max().x - e && b.position.x < p.x + r.size.x - e && p.y < b.Max().y - e && b.position.y < p.y + r.size.y - e)
        return false;
    return true;
  };
  const Vec2 inside = within(r.position);
  if (free(inside)) return Rect{inside, r.size};
  // The nearest free spot lies flush against some blocked side or the area's edge, on each axis: try those.
  constexpr size_t kMost = 16;
  float xs[2 * kMost + 1], ys[2 * kMost + 1];
  size_t n = 0;
  xs[n] = inside.x, ys[n++] = inside.y;
  for (size_t b = 0; b < blocked.size() && b < kMost; ++b) {
    xs[n] = blocked[b].position.x - r.size.x, ys[n++] = blocked[b].position.y - r.size.y;
    xs[n] = blocked[b].Max().x, ys[n++] = blocked[b].Max().y;
  }
  bool found = false;
  Vec2 best = inside;
  float bestDistance = 0;
  for (size_t a = 0; a < n; ++a)
    for (size_t c = 0; c < n; ++c) {
      const Vec2 p = within(Vec2(xs[a], ys[c]));
      if (!free(p)) continue;
      const Vec2 d = p - r.position;
      const float distance = glm::dot(d, d);
      if (!found || distance < bestDistance) found = true, best = p, bestDistance = distance;
    }
  return Rect{best, r.size};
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
  // Climbs from the target, so touching a label inside a button finds that button. Disabled
  // buttons are passed over, and the canvas's own object is not examined.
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
    // Position in allBehaviours; std::sort is not stable, so ties need it.
    size_t index;
  };
  std::vector<Entry> canvases;
  const auto& all = world.allBehaviours();
  for (size_t i = 0; i < all.size(); ++i)
    if (auto* c = dynamic_cast<Canvas*>(all[i]); c && !c->worldSpace() && c->isActiveAndEnabled())
      canvases.push_back(Entry{c, c->sortingOrder, i});
  // Later canvases of the same order are on top.
  std::sort(canvases.begin(), canvases.end(), [](const Entry& a, const Entry& b) {
    // Orders 0, 5, 5 at indices 2, 4, 7 sort to indices 7, 4, 2.
    return a.order != b.order ? a.order > b.order : a.index > b.index;
  });
  for (const Entry& e : canvases) {
    UiHit hit = Raycast(*e.canvas, e.canvas->ScreenToCanvas(screenPoint, screenSize), e.canvas->SizeFor(screenSize));
    // A target without a button also ends the search, so it shields the canvases beneath.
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
