// The player character (early form: fields declared; the behaviour follows).
#include "player/Player.h"

#include "player/CameraControl.h"

namespace orbit {

void Player::Describe(TypeBuilder<Player>& t) {
  t.Field("o2Packs", &Player::o2Packs)
      .Field("o2Amount", &Player::o2Amount)
      .Field("playerItemType", &Player::playerItemType)
      .Field("moveHorzAxis", &Player::moveHorzAxis)
      .Field("moveVertAxis", &Player::moveVertAxis)
      .Field("moveHor", &Player::moveHor)
      .Field("moveVer", &Player::moveVer)
      .Field("moveSpeed", &Player::moveSpeed)
      .Field("headTransform", &Player::headTransform)
      .Field("bodyRotTarget", &Player::bodyRotTarget)
      .Field("headRotTarget", &Player::headRotTarget)
      .Field("bodyRotSpeed", &Player::bodyRotSpeed)
      .Field("headAngle", &Player::headAngle)
      .Field("moveDirection", &Player::moveDirection)
      .Field("forward", &Player::forward)
      .Field("right", &Player::right)
      .Field("body", &Player::body)
      .Field("itemPivot", &Player::itemPivot)
      .Field("pos", &Player::pos)
      .Field("velocity", &Player::velocity)
      .Field("myTransform", &Player::myTransform)
      .Field("Speed", &Player::Speed)
      .Field("cameraControl", &Player::cameraControl)
      .Field("playerCurrentSpeed", &Player::playerCurrentSpeed)
      .Field("playerAmountToCarry", &Player::playerAmountToCarry)
      .Field("startCarryAmount", &Player::startCarryAmount)
      .Field("dust", &Player::dust)
      .Field("velocityThreshold", &Player::velocityThreshold)
      .Field("highlighter", &Player::highlighter);
}
ORBIT_REGISTER(Player);

Coroutine Player::ShowItems(int currentAmount, int amountToAdd, PlayerItemType itemType, float time) {
  if (itemType == PlayerItemType::o2) o2Amount = currentAmount + amountToAdd;
  co_await WaitForSeconds(time);
}
void Player::SetPlayerCapacity() { playerAmountToCarry = startCarryAmount; }
void Player::Awake() {}
void Player::Start() {}
void Player::FixedUpdate() {}
void Player::LateUpdate() {}
void Player::UpdateItemCount(int, const std::vector<Ref<Object>>&) {}
const std::vector<Ref<Object>>& Player::GetPackByItemType(PlayerItemType) const { return o2Packs; }

}  // namespace orbit
