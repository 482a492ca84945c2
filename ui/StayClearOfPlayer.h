// A tag over a spot the player stands on (a place's price) that steps aside on screen so the player stays visible.
#pragma once
#include "platform/Behaviour.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

class Player;

// On the tag's own object, whose parent stands in the middle of the spot. While the player stands within halfSize
// of that middle, the tag keeps at least clearance nearer the camera than the player (it rests nearer than that
// when the player stands in the middle), so it shows below the player's feet instead of over the body.
class StayClearOfPlayer : public Behaviour {
  ORBIT_TYPE(StayClearOfPlayer)

  float halfSize = 1.1f;   ///< Metres: half the side of the square the player counts as standing on the spot in.
  float clearance = 1.3f;  ///< Metres along the floor, toward the camera, between the player and the tag.

  void Start() override;
  void LateUpdate() override;

private:
  Ref<Player> player;
  Vec3 rest{0, 0, 0};  ///< Local position the scene gave the tag.
};

}  // namespace orbit
