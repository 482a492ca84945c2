// An arrow at the screen's edge toward the tutorial's current goal, or the next place the coins can buy, when that
// is out of view.
#pragma once
#include "platform/Behaviour.h"
#include <glm/vec2.hpp>

#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

using Vec2 = glm::vec2;
class Player;
class UiImage;
class UiRect;

// Lives on a screen canvas (or below one); pointer is an image on that canvas anchored at its top-left corner.
class GoalPointer : public Behaviour {
  ORBIT_TYPE(GoalPointer)

  Ref<UiImage> pointer;         ///< Shown only while the goal is off-screen; its sprite names the direction.
  float edgeMargin = 90;        ///< Canvas pixels between the arrow's centre and the safe area's sides and bottom.
  float topMargin = 260;        ///< Canvas pixels below the safe area's top, clear of the HUD's bar and coins.
  float goalHeight = 1;         ///< Metres above the goal's floor point that must be in view.
  float viewInset = 0.04f;      ///< Fraction of the screen: a goal this near an edge counts as out of view.
  static constexpr int kDirections = 16;  ///< Sprites "edgeArrow0" (up) to "edgeArrow15", clockwise.

  void Start() override;
  void LateUpdate() override;

  // The world point the arrow leads to now; false when there is none (no goal, or creative mode).
  bool Goal(Vec3* where) const;
  // Where on a screen of this aspect the arrow goes for a goal at viewport point v (behind the camera when !inFront),
  // within the rectangle lo..hi of viewport coordinates; and the direction index of its sprite.
  static Vec2 EdgePoint(Vec2 v, bool inFront, Vec2 lo, Vec2 hi, float aspect, int* direction);

private:
  Ref<Player> player;
  void Hide();
};

}  // namespace orbit
