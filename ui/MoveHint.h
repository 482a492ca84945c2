// The first-launch hint that dragging walks the character: shown until the player first moves, once per installation.
#pragma once
#include "platform/Behaviour.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

class LevelState;
class Player;

class MoveHint : public Behaviour {
  ORBIT_TYPE(MoveHint)

  Ref<Object> hint;        ///< The HUD group that carries the hint.
  Ref<Object> keysHint;    ///< Shown instead on a desktop: it names the keys and gamepads too. None: hint alone.
  float moveSpeed = 0.1f;  ///< The player counts as moving above this speed (the interaction spots' limit).
  // Stored with value 1 once the player has moved; delete-all re-arms it.
  static constexpr const char* kKey = "moveHint";

  void Start() override;
  void FixedUpdate() override;

private:
  Ref<Player> player;
  Ref<LevelState> levelManager;
  bool showing = false;
  void Show(bool on);
};

}  // namespace orbit
