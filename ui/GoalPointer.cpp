// The off-screen goal arrow: which goal, whether it is in view, and where on the edge the arrow stands.
#include "ui/GoalPointer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/DataToSave.h"
#include "core/GlobalControl.h"
#include "core/LevelState.h"
#include "economy/ObjectsToCreate.h"
#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/Physics.h"
#include "platform/Screen.h"
#include "platform/Types.h"
#include "platform/Ui.h"
#include "platform/World.h"
#include "player/Player.h"
#include "ui/TutorialObject.h"

namespace orbit {

// Points an edge arrow at the current goal while that goal is out of view. Each LateUpdate asks
// Goal for a world point, projects it, and either hides the arrow or has EdgePoint pick a border
// position and one of the direction sprites. Positions are worked out as fractions of the screen
// and turned into canvas units only when the arrow is placed.
void GoalPointer::Describe(TypeBuilder<GoalPointer>& t) {
  t.Field("pointer", &GoalPointer::pointer)
      .Field("edgeMargin", &GoalPointer::edgeMargin)
      .Field("topMargin", &GoalPointer::topMargin)
      .Field("goalHeight", &GoalPointer::goalHeight)
      .Field("viewInset", &GoalPointer::viewInset)
      .Field("player", &GoalPointer::player);
}
ORBIT_REGISTER(GoalPointer);

namespace {
// Indexed by EdgePoint's direction: 0 is up and the numbers run clockwise, so 4 is right and 8 is
// down.
constexpr const char* kSprites[GoalPointer::kDirections] = {
    "edgeArrow0", "edgeArrow1", "edgeArrow2",  "edgeArrow3",  "edgeArrow4",  "edgeArrow5",  "edgeArrow6",  "edgeArrow7",
    "edgeArrow8", "edgeArrow9", "edgeArrow10", "edgeArrow11", "edgeArrow12", "edgeArrow13", "edgeArrow14", "edgeArrow15"};
}

void GoalPointer::Start() {
  player = world().FindObjectOfType<Player>();
  Hide();
}

void GoalPointer::Hide() {
  if (UiImage* p = pointer.Get(); p && p->gameObject().activeSelf()) p->gameObject().SetActive(false);
}

// A current tutorial object wins over any place for sale. *where is meaningful only when this
// returns true.
bool GoalPointer::Goal(Vec3* where) const {
  const LevelState* lm = LevelState::instance.Get(&world());
  if (!lm || lm->isCreative || !lm->readyToStart) return false;
  if (const TutorialObject* t = TutorialObject::Current(world())) {
    *where = t->transform().position();
    return true;
  }
  // No tutorial goal: the nearest place still for sale that the coins already cover.
  const GlobalControl* gc = GlobalControl::instance.Get(&world());
  const Player* p = player.Get();
  if (!gc || !p) return false;
  const Vec3 from = p->transform().position();
  // Infinity doubles as "nothing found", which the final return tests.
  float best = std::numeric_limits<float>::infinity();
  for (const Ref<DataToSave>& r : lm->allObjectsToSave) {
    const DataToSave* d = r.Get();
    if (!d || !d->gameObject().activeInHierarchy()) continue;
    const ObjectsToCreate* place = d->gameObject().GetComponent<ObjectsToCreate>();
    // With 50 coins, a price of 50 qualifies and 60 does not; a price of 0 or less is skipped.
    if (!place || place->currentPrice <= 0 || place->currentPrice > gc->coins) continue;
    if (const Collider* c = place->myCollider.Get(); !c || !c->enabled()) continue;  // built
    const Vec3 at = place->transform().position();
    // Squared distance orders places just as distance does, without a square root.
    const float d2 = glm::dot(at - from, at - from);
    if (d2 < best) {
      best = d2;
      *where = at;
    }
  }
  return best < std::numeric_limits<float>::infinity();
}

// Takes v, lo and hi as viewport fractions. With aspect 0.5, bounds 0.1 to 0.9 and v = (1.5, 0.5),
// d is (0.5, 0), the direction is 4 and the result is (0.9, 0.5).
Vec2 GoalPointer::EdgePoint(Vec2 v, bool inFront, Vec2 lo, Vec2 hi, float aspect, int* direction) {
  const Vec2 centre = (lo + hi) * 0.5f;
  // In screen proportions, so the angle is the one the eye sees; behind the camera the projection is mirrored.
  Vec2 d = (v - Vec2(0.5f)) * Vec2(aspect, 1);
  if (!inFront) d = -d;
  if (glm::dot(d, d) < 1e-12f) d = Vec2(0, 1);  // straight behind: down, toward the player's back
  const float angle = std::atan2(d.x, -d.y);  // clockwise from up, screen y grows downward
  // Angles left of up are negative, so the index is wrapped: straight left rounds to -4 and
  // becomes 12.
  const float step = 2 * float(M_PI) / kDirections;
  *direction = (int(std::lround(angle / step)) % kDirections + kDirections) % kDirections;
  // From the centre along d to the rectangle's border.
  const Vec2 half = (hi - lo) * 0.5f * Vec2(aspect, 1);
  // The smaller factor is the border reached first. An axis without movement gets infinity and
  // drops out; d is never zero on both axes here.
  const float tx = d.x != 0 ? half.x / std::abs(d.x) : std::numeric_limits<float>::infinity();
  const float ty = d.y != 0 ? half.y / std::abs(d.y) : std::numeric_limits<float>::infinity();
  const Vec2 onEdge = d * std::min(tx, ty) / Vec2(aspect, 1);
  return glm::clamp(centre + onEdge, lo, hi);
}

void GoalPointer::LateUpdate() {
  UiImage* image = pointer.Get();
  if (!image) return;
  Vec3 goal;
  const Camera* cam = Camera::Main(world());
  const Screen* screen = world().FindService<Screen>();
  Canvas* canvas = Ui::CanvasOf(image->gameObject());
  // The size checks guard the aspect division below, and Goal comes last so its search is skipped
  // when no arrow could be drawn.
  if (!cam || !screen || !canvas || screen->size.x <= 0 || screen->size.y <= 0 || !Goal(&goal)) return Hide();
  const float aspect = screen->size.x / screen->size.y;
  bool inFront = false;
  const Vec2 v = cam->WorldToViewport(goal + Vec3(0, goalHeight, 0), aspect, &inFront);
  // inFront is needed because a point behind the camera can also project inside these bounds. An
  // inset of 0.05 counts 0.05 to 0.95 as in view.
  const bool inView = inFront && v.x >= viewInset && v.x <= 1 - viewInset && v.y >= viewInset && v.y <= 1 - viewInset;
  if (inView) return Hide();

  const Vec2 size = canvas->SizeFor(screen->size);
  const Rect safe = canvas->SafeRect(size);
  // Dividing by the canvas size puts the margins, given in canvas units, into the same fractions
  // as v.
  Vec2 lo = (safe.position + Vec2(edgeMargin, topMargin)) / size;
  Vec2 hi = (safe.position + safe.size - Vec2(edgeMargin)) / size;
  // Margins wider than the safe area would put hi below lo; this collapses the rectangle onto lo
  // and keeps the clamp's bounds ordered.
  hi = glm::max(hi, lo);
  int direction = 0;
  const Vec2 at = EdgePoint(v, inFront, lo, hi, aspect, &direction);
  if (!image->gameObject().activeSelf()) image->gameObject().SetActive(true);
  if (UiRect* r = image->gameObject().GetComponent<UiRect>()) r->anchoredPosition = at * size;
  // Assigned only on a change of direction, so a steady arrow leaves the image untouched.
  if (image->sprite != kSprites[direction]) image->sprite = kSprites[direction];
}

}  // namespace orbit
