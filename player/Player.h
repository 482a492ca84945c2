// The player character: joystick movement relative to the camera, turning, the carried stack of O2 packs, dust.
#pragma once
#include <span>
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Coroutine.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

class Animator;
class Camera;
class CameraControl;
class GlobalControl;
class NavigationWorld;
class PlayerLevelState;

class Player : public Behaviour {
  ORBIT_TYPE(Player)
  enum class PlayerItemType { o2 = 0 };

  std::vector<Ref<Object>> o2Packs;  ///< Pack models of the carried stack, bottom first.
  int o2Amount = 0;                  ///< Packs carried now.
  PlayerItemType playerItemType = PlayerItemType::o2;
  std::string moveHorzAxis = "Horizontal";
  std::string moveVertAxis = "Vertical";

private:
  float moveHor = 0;
  float moveVer = 0;

public:
  float moveSpeed = 3.3f;  ///< Units per second; set at start.
  Ref<Animator> myAnim;
  Ref<Transform> headTransform;  ///< A child whose parent gives its rest rotation.

private:
  Quat bodyRotTarget{1, 0, 0, 0};
  Quat headRotTarget{1, 0, 0, 0};

public:
  float bodyRotSpeed = 720;  ///< Degrees per second for body and item pivot.

private:
  float headAngle = 0;
  Vec3 moveDirection{0, 0, 0};
  Vec3 forward{0, 0, 0};
  Vec3 right{0, 0, 0};

public:
  Ref<Object> body;
  Ref<Object> itemPivot;

private:
  Ref<Camera> myCamera;

public:
  Vec3 pos{0, 0, 0};       ///< Position at the previous physics step.
  Vec3 velocity{0, 0, 0};  ///< Measured over the last physics step, units per second.
  Ref<Transform> myTransform;

private:
  int Speed = 0;  ///< Id of the animation parameter "Speed".
  Ref<CameraControl> cameraControl;

public:
  float playerCurrentSpeed = 0;  ///< Interaction spots act only while this is at most 0.1.
  int playerAmountToCarry = 0;
  int startCarryAmount = 3;

private:
  Ref<GlobalControl> globalControl;

public:
  Ref<Object> dust;

private:
  float velocityThreshold = 0.15f;

public:
  Ref<Object> highlighter;

private:
  Ref<PlayerLevelState> levelManager;

public:
  // Changes o2Amount at once and the stack display after `time`; the caller hosts it.
  Coroutine ShowItems(int currentAmount, int amountToAdd, PlayerItemType itemType, float time);
  void SetPlayerCapacity();
  // These objects were just built or shown where the player may stand: a player inside one steps out to the
  // nearest free floor, back the way it came where that is about as near.
  void StepOffBuild(std::span<Object* const> built);
  // True while a dialog with a backdrop is open: the joystick is not read and no spot acts on the player.
  bool HeldByDialog() const { return heldByDialog_; }
  // The transform that moves: myTransform, or this object's own when the scene leaves it unset.
  Transform& MyTransform() { return myTransform ? *myTransform : transform(); }

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void LateUpdate() override;

private:
  void UpdateItemCount(int playerItemAmount, const std::vector<Ref<Object>>& itemPacks);
  const std::vector<Ref<Object>>& GetPackByItemType(PlayerItemType itemType) const;

  NavigationWorld* navigation_ = nullptr;  // the world's service, taken at start
  bool heldByDialog_ = false;
  // After a dialog closes, the stick as it stood then is ignored until it changes (a key held across the close).
  bool staleStick_ = false;
  float staleHor_ = 0, staleVer_ = 0;
};

ORBIT_ENUM_NAMES(Player::PlayerItemType, "o2");

}  // namespace orbit
