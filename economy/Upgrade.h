// An upgrade pad: built by a place, it applies its change once when it starts, so again at every level start.
#pragma once
#include <cstdint>

#include "platform/Behaviour.h"
#include "platform/Coroutine.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"
#include "staff/StaffUpgrade.h"

namespace orbit {

class CameraControl;
class GuestLevelState;
class Helper;
class Hud;
class Player;

class Upgrade : public StaffUpgrade {
  ORBIT_TYPE(Upgrade)
  enum class UpgradeType : int32_t { cleanerSpeed = 0, loaderSpeed = 1, loaderCapacity = 2, level = 3 };

  UpgradeType upgradeType = UpgradeType::cleanerSpeed;
  float upgradeValue = 0;  ///< Added speed, added capacity (rounded) or added pay (rounded; an eighth for tips).
  int levelNumber = 0;     ///< Level pads: the stage reached; 3 is the last.
  int levelUpReward = 0;   ///< Level pads: coins paid when the dialog is confirmed.
  int maxObjectToUnlock = 0;  ///< Level pads: places added to the level's goal.

private:
  Ref<GuestLevelState> levelManager;
  Ref<CameraControl> cameraControl;
  Ref<Player> playerController;
  Ref<Hud> uI_Manager;

public:
  void Start() override;

  // A staff member restored while the level loads takes the change of every restored pad that started before it,
  // so pads and staff restored in the same load meet whichever of them starts first.
  void ApplyRestored(Helper& h) override;

private:
  void UpgradeSomething();
  // The staff change to one member; showFirst starts the camera show a cleaner speed pad gives.
  void ApplyTo(Helper& h, bool ready, bool showFirst);
  Coroutine AddAndRemoveFromCamera(Ref<Transform> trans);
  bool applied_ = false;  // the change has been made: staff restored later take it from here
};

ORBIT_ENUM_NAMES(Upgrade::UpgradeType, "cleanerSpeed", "loaderSpeed", "loaderCapacity", "level");

}  // namespace orbit
