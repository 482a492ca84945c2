// The tag over the player's head that says the stack is full.
#pragma once
#include "platform/Behaviour.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

class Player;

class CarryLimitTag : public Behaviour {
  ORBIT_TYPE(CarryLimitTag)
  Ref<Player> player;  ///< Null: the level's player.
  Ref<Object> tag;     ///< Shown while the player carries as many packs as it can.
  Vec3 offset{0, 2.6f, 0};  ///< Where the tag floats, from the player's feet, in world axes.

  void Start() override;
  void LateUpdate() override;
};

}  // namespace orbit
