// The player floor's part of the running level: the player, the camera and the O2 pick-up spots.
#pragma once
#include <vector>

#include "core/LevelState.h"

namespace orbit {

class CameraControl;
class ItemGiver;
class Player;

class PlayerLevelState : public LevelState {
public:
  inline static Instance<PlayerLevelState> instance;

  std::vector<Ref<ItemGiver>> o2PickSpots;
  Ref<Player> player;
  Ref<CameraControl> cameraControl;

protected:
  PlayerLevelState() = default;
};

}  // namespace orbit
