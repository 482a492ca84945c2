// The player character: joystick movement relative to the camera, turning, the carried stack of O2 packs, dust.
#include "player/Player.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "core/GlobalControl.h"
#include "core/LevelManager.h"
#include "platform/Animator.h"
#include "platform/Camera.h"
#include "platform/Navigation.h"
#include "platform/Types.h"
#include "platform/World.h"
#include "player/CameraControl.h"

namespace orbit {

namespace {
constexpr float kHeadReturnSpeed = 250;   // degrees per second back toward rest
constexpr float kHeadFollowSpeed = 1400;  // degrees per second toward the travel direction
constexpr float kHeadFollowLimit = 50;    // beyond this angle from the body the head returns first
constexpr float kNoMove = 9.9999994e-11f;  // squared length below which the stick counts as released

// Dropping y before normalizing keeps the camera's pitch from slowing the walk: a forward of (0,
// -0.6, 0.8) becomes (0, 0, 1).
Vec3 Flattened(Vec3 v) {
  v.y = 0;
  return Math::Normalized(v);
}

// Rest is the parent's world rotation, so a head at rest faces wherever its parent faces. A head
// without a parent rests at identity.
Quat RestRotation(const Transform& head) {
  return head.parent() ? head.parent()->rotation() : Math::Identity();
}

void TurnTowards(Transform& t, const Quat& target, float maxDegrees) {
  t.SetRotation(Math::RotateTowards(t.rotation(), target, maxDegrees));
}

// GetPackByItemType returns a reference, so its empty result has to be an object that outlives the
// call.
const std::vector<Ref<Object>> kNoPacks;
}  // namespace

void Player::Describe(TypeBuilder<Player>& t) {
  t.Field("o2Packs", &Player::o2Packs)
      .Field("o2Amount", &Player::o2Amount)
      .Field("playerItemType", &Player::playerItemType)
      .Field("moveHorzAxis", &Player::moveHorzAxis)
      .Field("moveVertAxis", &Player::moveVertAxis)
      .Field("moveHor", &Player::moveHor)
      .Field("moveVer", &Player::moveVer)
      .Field("moveSpeed", &Player::moveSpeed)
      .Field("myAnim", &Player::myAnim)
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
      .Field("myCamera", &Player::myCamera)
      .Field("pos", &Player::pos)
      .Field("velocity", &Player::velocity)
      .Field("myTransform", &Player::myTransform)
      .Field("Speed", &Player::Speed)
      .Field("cameraControl", &Player::cameraControl)
      .Field("playerCurrentSpeed", &Player::playerCurrentSpeed)
      .Field("playerAmountToCarry", &Player::playerAmountToCarry)
      .Field("startCarryAmount", &Player::startCarryAmount)
      .Field("globalControl", &Player::globalControl)
      .Field("dust", &Player::dust)
      .Field("velocityThreshold", &Player::velocityThreshold)
      .Field("highlighter", &Player::highlighter)
      .Field("levelManager", &Player::levelManager);
}
ORBIT_REGISTER(Player);

void Player::Awake() { myCamera = Camera::Main(world()); }

// Takes the shared objects, joins the camera's targets and brings stack display and capacity in
// line with the starting values. FixedUpdate relies on the Speed id, navigation_ and pos set here.
void Player::Start() {
  globalControl = GlobalControl::instance;
  levelManager = LevelManager::instance;
  if (levelManager && levelManager->isCreative && highlighter) highlighter->SetActive(false);
  Speed = Animator::StringToHash("Speed");
  moveSpeed = 3.3f;
  cameraControl = world().FindObjectOfType<CameraControl>();
  if (CameraControl* cc = cameraControl.Get()) {
    bool present = false;
    // The scene may already list this transform. Checking first avoids a second entry and leaves
    // the order alone, which matters because the rig follows the first target.
    for (auto& t : cc->cameraTargets) present = present || t.Get() == &MyTransform();
    if (!present) cc->cameraTargets.emplace_back(&MyTransform());
  }
  UpdateItemCount(o2Amount, o2Packs);
  SetPlayerCapacity();

  // A camera that became live after this object was created is taken now.
  if (!myCamera) myCamera = Camera::Main(world());
  // Until this is set navigation_ is null, and FixedUpdate then moves by the plain step without
  // regard to walls.
  navigation_ = &world().Service<NavigationWorld>();
  // Measured from here, so the first step does not read the jump from the origin as speed.
  pos = MyTransform().position();
}

void Player::SetPlayerCapacity() {
  // Saturates: both terms come from outside (a save file, a scene).
  const int64_t sum = int64_t(globalControl ? globalControl->playerCapacityLevel : 0) + startCarryAmount;
  // The sum is formed in 64 bits so that it cannot overflow before the clamp: level 2 plus 3 gives
  // 5, while INT_MAX plus 3 stays at INT_MAX.
  playerAmountToCarry = int(std::clamp<int64_t>(sum, INT_MIN, INT_MAX));
}

// Each step reads the stick, moves the transform, measures the speed really reached, then turns
// body, item pivot and head. The measurement must follow the move, and the head comes after the
// body because its angle is taken against the body's new heading.
void Player::FixedUpdate() {
  const float dt = world().DeltaTime();
  moveHor = world().input().GetAxis(moveHorzAxis);
  moveVer = world().input().GetAxis(moveVertAxis);
  if (Camera* cam = myCamera.Get()) {
    forward = Flattened(cam->transform().forward());
    right = Flattened(cam->transform().right());
  } else {
    // Without a camera both axes are zero, so the direction is zero too and the player stands
    // still whatever the stick says.
    forward = right = Vec3(0);
  }
  moveDirection = forward * moveVer + right * moveHor;

  Transform& me = MyTransform();
  const Vec3 from = me.position();
  // Full stick along one axis at 3.3 units per second and a dt of 0.02 gives a step of 0.066
  // units.
  const Vec3 step = me.rotation() * (moveDirection * moveSpeed * dt);
  // Walls and fixtures stop the walk; standing still never snaps the player anywhere.
  if (step != Vec3(0)) me.SetPosition(navigation_ ? navigation_->MoveAlongSurface(from, from + step) : from + step);

  const Vec3 now = me.position();
  // Speed comes from the distance covered, not from the stick, so pushing straight against a wall
  // reads as standing still for the animation, the dust and the interaction spots. pos may be
  // overwritten only after this line.
  velocity = dt > 0 ? (now - pos) / dt : Vec3(0);
  pos = now;
  playerCurrentSpeed = glm::length(velocity);
  if (Animator* anim = myAnim.Get()) anim->SetFloat(Speed, playerCurrentSpeed);

  Transform* head = headTransform.Get();
  // With the stick released only the head moves, back toward rest; body and item pivot keep their
  // last heading. Returning here also keeps a zero direction away from LookRotation.
  if (glm::dot(moveDirection, moveDirection) < kNoMove) {
    if (head) TurnTowards(*head, RestRotation(*head), kHeadReturnSpeed * dt);
    return;
  }
  bodyRotTarget = Math::HeadingOnly(Math::LookRotation(moveDirection));
  // At 720 degrees per second and a dt of 0.02 this is 14.4 degrees per step. Body and item pivot
  // share the limit, so the carried stack turns at the body's rate.
  const float bodyTurn = bodyRotSpeed * dt;
  if (Object* b = body.Get()) TurnTowards(b->transform(), bodyRotTarget, bodyTurn);
  if (Object* p = itemPivot.Get()) TurnTowards(p->transform(), bodyRotTarget, bodyTurn);
  headRotTarget = bodyRotTarget;
  if (!head) return;
  const Vec3 bodyForward = body ? body->transform().forward() : me.forward();
  headAngle = Math::AngleBetween(bodyForward, head->forward());
  // With a dt of 0.02, a head 30 degrees off the body turns up to 28 degrees toward the travel
  // direction, while one 60 degrees off goes back up to 5 degrees toward its parent's rotation.
  if (headAngle < kHeadFollowLimit) TurnTowards(*head, headRotTarget, kHeadFollowSpeed * dt);
  else TurnTowards(*head, RestRotation(*head), kHeadReturnSpeed * dt);
}

void Player::LateUpdate() {
  Object* d = dust.Get();
  if (!d) return;
  const bool moving = glm::length(velocity) > velocityThreshold;
  // Switches the object only when the state differs, so an unchanged state causes no SetActive
  // call on every frame.
  if (d->activeSelf() != moving) d->SetActive(moving);
}

Coroutine Player::ShowItems(int currentAmount, int amountToAdd, PlayerItemType itemType, float time) {
  Ref<Player> self(this);  // the host may outlive the player
  // The new amount is kept in the coroutine, so the display later shows the count as of this call,
  // even if o2Amount has changed during the wait.
  const int newAmount = currentAmount + amountToAdd;
  if (itemType == PlayerItemType::o2) o2Amount = newAmount;
  co_await WaitForSeconds(time);
  // The player may be destroyed during the wait, so no member may be touched before this test.
  if (!self) co_return;
  if (Animator* anim = myAnim.Get()) anim->SetBool("carry", newAmount > 0);
  UpdateItemCount(newAmount, GetPackByItemType(itemType));
}

void Player::UpdateItemCount(int playerItemAmount, const std::vector<Ref<Object>>& itemPacks) {
  // An amount the models cannot show leaves the display unchanged: with three models, 4 is
  // ignored, while 0 passes and hides them all. The sign is tested first because a negative int
  // would turn into a huge size_t.
  if (playerItemAmount < 0 || size_t(playerItemAmount) > itemPacks.size()) return;
  // Hiding everything first makes the same code work for a shrinking stack: going from 3 to 1
  // leaves only the bottom pack on.
  for (auto& p : itemPacks)
    if (p) p->SetActive(false);
  for (int i = 0; i < playerItemAmount; ++i)
    if (Object* p = itemPacks[size_t(i)].Get()) p->SetActive(true);
}

const std::vector<Ref<Object>>& Player::GetPackByItemType(PlayerItemType itemType) const {
  return itemType == PlayerItemType::o2 ? o2Packs : kNoPacks;
}

}  // namespace orbit
