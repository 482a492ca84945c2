// The player character: joystick movement relative to the camera, turning, the carried stack of O2 packs, dust.
#include "player/Player.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "core/GlobalControl.h"
#include "core/PlayerUpgrades.h"
#include "platform/Animator.h"
#include "platform/Camera.h"
#include "platform/NavObstacle.h"
#include "platform/Navigation.h"
#include "platform/Model.h"
#include "platform/Shape.h"
#include "platform/Types.h"
#include "platform/UiImage.h"
#include "platform/World.h"
#include "player/CameraControl.h"
#include "player/PlayerLevelState.h"

namespace orbit {

namespace {
constexpr float kHeadReturnSpeed = 250;   // degrees per second back toward rest
constexpr float kHeadFollowSpeed = 1400;  // degrees per second toward the travel direction
constexpr float kHeadFollowLimit = 50;    // beyond this angle from the body the head returns first
constexpr float kNoMove = 9.9999994e-11f;  // squared length below which the stick counts as released
constexpr float kGlideSpeed = 2.0f;        // onto the floor from off the mesh, on top of the walk [m/s]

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

void Player::Start() {
  globalControl = GlobalControl::instance(world());
  levelManager = PlayerLevelState::instance(world());
  if (levelManager && levelManager->isCreative && highlighter) highlighter->SetActive(false);
  Speed = Animator::StringToHash("Speed");
  moveSpeed = playerUpgrades::MoveSpeed(globalControl ? globalControl->playerSpeedLevel : 0);
  cameraControl = world().FindObjectOfType<CameraControl>();
  if (CameraControl* cc = cameraControl.Get()) {
    bool present = false;
    for (auto& t : cc->cameraTargets) present = present || t.Get() == &MyTransform();
    if (!present) cc->cameraTargets.emplace_back(&MyTransform());
  }
  UpdateItemCount(o2Amount, o2Packs);
  SetPlayerCapacity();

  // A camera that became live after this object was created is taken now.
  if (!myCamera) myCamera = Camera::Main(world());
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

void Player::FixedUpdate() {
  const float dt = world().DeltaTime();
  moveHor = world().input().GetAxis(moveHorzAxis);
  moveVer = world().input().GetAxis(moveVertAxis);
  heldByDialog_ = UiImage::ModalShown(world());
  if (heldByDialog_) {
    staleStick_ = true;
    staleHor_ = moveHor;
    staleVer_ = moveVer;
  } else if (staleStick_ && (moveHor != staleHor_ || moveVer != staleVer_)) {
    staleStick_ = false;
  }
  if (heldByDialog_ || staleStick_) moveHor = moveVer = 0;
  if (Camera* cam = myCamera.Get()) {
    forward = Flattened(cam->transform().forward());
    right = Flattened(cam->transform().right());
  } else {
    forward = right = Vec3(0);
  }
  moveDirection = forward * moveVer + right * moveHor;

  Transform& me = MyTransform();
  const Vec3 from = me.position();
  const Vec3 step = me.rotation() * (moveDirection * moveSpeed * dt);
  // Walls and fixtures stop the walk; standing still never snaps the player anywhere.
  if (step != Vec3(0)) {
    Vec3 to = navigation_ ? navigation_->MoveAlongSurface(from, from + step) : from + step;
    // Off the mesh (where a station was just built) the walk starts from the nearest free floor: glide there
    // over a few steps, as walkers do, rather than jump.
    const Vec3 flat(to.x - from.x, 0, to.z - from.z);
    const float most = glm::length(step) + kGlideSpeed * dt, moved = glm::length(flat);
    if (moved > most) to = Vec3(from.x, to.y, from.z) + flat * (most / moved);
    me.SetPosition(to);
  }

  const Vec3 now = me.position();
  velocity = dt > 0 ? (now - pos) / dt : Vec3(0);
  pos = now;
  playerCurrentSpeed = glm::length(velocity);
  if (Animator* anim = myAnim.Get()) anim->SetFloat(Speed, playerCurrentSpeed);

  Transform* head = headTransform.Get();
  if (glm::dot(moveDirection, moveDirection) < kNoMove) {
    if (head) TurnTowards(*head, RestRotation(*head), kHeadReturnSpeed * dt);
    return;
  }
  bodyRotTarget = Math::HeadingOnly(Math::LookRotation(moveDirection));
  const float bodyTurn = bodyRotSpeed * dt;
  if (Object* b = body.Get()) TurnTowards(b->transform(), bodyRotTarget, bodyTurn);
  if (Object* p = itemPivot.Get()) TurnTowards(p->transform(), bodyRotTarget, bodyTurn);
  headRotTarget = bodyRotTarget;
  if (!head) return;
  const Vec3 bodyForward = body ? body->transform().forward() : me.forward();
  headAngle = Math::AngleBetween(bodyForward, head->forward());
  if (headAngle < kHeadFollowLimit) TurnTowards(*head, headRotTarget, kHeadFollowSpeed * dt);
  else TurnTowards(*head, RestRotation(*head), kHeadReturnSpeed * dt);
}

namespace {
// The floor area, widened by the player's radius, that a built thing covers at the player's height.
struct Footprint {
  float minX, maxX, minZ, maxZ;
  bool Holds(Vec3 p) const { return p.x > minX && p.x < maxX && p.z > minZ && p.z < maxZ; }
};
constexpr float kPlayerRadius = 0.35f;
constexpr float kStepHeight = 0.3f;   // lower things (pads, plates, piles) are walked over
constexpr float kPlayerHeight = 1.8f;

void AddFootprint(const Transform& t, Vec3 center, Vec3 size, std::vector<Footprint>& out) {
  Vec3 lo(1e30f), hi(-1e30f);
  for (int i = 0; i < 8; ++i) {
    const Vec3 corner = center + 0.5f * size * Vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
    const Vec3 w = t.TransformPoint(corner);
    lo = glm::min(lo, w);
    hi = glm::max(hi, w);
  }
  if (hi.y - lo.y < kStepHeight || lo.y > kPlayerHeight) return;
  out.push_back({lo.x - kPlayerRadius, hi.x + kPlayerRadius, lo.z - kPlayerRadius, hi.z + kPlayerRadius});
}

// Out of f along one of its four sides: the nearest that is floor (`onFloor`), back the way the player came
// (`back`) where that is about as near (half a metre or so). With no side on the floor, the best of them.
template <class OnFloor>
Vec3 PushOut(const Footprint& f, Vec3 p, Vec3 back, const OnFloor& onFloor) {
  constexpr float kClear = 0.01f;
  constexpr float kBackWorth = 0.25f;  // metres of extra step worth taking per unit of heading back
  const float dist[4] = {p.x - f.minX, f.maxX - p.x, p.z - f.minZ, f.maxZ - p.z};
  const Vec3 normal[4] = {Vec3(-1, 0, 0), Vec3(1, 0, 0), Vec3(0, 0, -1), Vec3(0, 0, 1)};
  Vec3 out[4] = {p, p, p, p};
  out[0].x = f.minX - kClear;
  out[1].x = f.maxX + kClear;
  out[2].z = f.minZ - kClear;
  out[3].z = f.maxZ + kClear;
  int order[4] = {0, 1, 2, 3};
  auto score = [&](int i) { return kBackWorth * glm::dot(normal[i], back) - dist[i]; };
  std::stable_sort(order, order + 4, [&](int a, int b) { return score(a) > score(b); });
  for (int i : order)
    if (onFloor(out[i])) return out[i];
  return out[order[0]];
}
}  // namespace

void Player::StepOffBuild(std::span<Object* const> built) {
  // What the build put up: drawn solids and fixtures walkers go around, as they stand now.
  std::vector<Footprint> cover;
  for (Object* o : built) {
    if (!o) continue;
    std::vector<Shape*> shapes;
    o->GetComponentsInChildren(shapes, false);
    for (Shape* s : shapes)
      if (s->mesh != ShapeMesh::plane) AddFootprint(s->transform(), s->offset, s->size, cover);
    std::vector<Model*> models;
    o->GetComponentsInChildren(models, false);
    for (Model* m : models)  // a model fills the box of its size, standing on its origin
      if (m->size.x > 0 && m->size.y > 0 && m->size.z > 0)
        AddFootprint(m->transform(), m->offset + Vec3(0, m->size.y * 0.5f, 0), m->size, cover);
    std::vector<NavSurface*> fixtures;
    o->GetComponentsInChildren(fixtures, false);
    for (NavSurface* f : fixtures)
      if (f->kind == NavSurfaceKind::blocking) AddFootprint(f->transform(), f->center, f->size, cover);
    std::vector<NavObstacle*> obstacles;
    o->GetComponentsInChildren(obstacles, false);
    for (NavObstacle* f : obstacles) AddFootprint(f->transform(), f->center, f->size, cover);
  }

  auto covered = [&](Vec3 p) {
    for (const Footprint& f : cover)
      if (f.Holds(p)) return &f;
    return static_cast<const Footprint*>(nullptr);
  };
  Transform& me = MyTransform();
  const Vec3 here = me.position();
  // Back the way it came: against the way the body faces.
  Vec3 back = body ? -body->transform().forward() : Vec3(0);
  back.y = 0;
  back = Math::Normalized(back);
  // A side in a wall or off the edge of the floor is no way out.
  auto onFloor = [&](Vec3 c) {
    Vec3 q;
    return !navigation_ || (navigation_->FindNearest(c, &q) && glm::length(Vec3(q.x - c.x, 0, q.z - c.z)) < 0.05f);
  };
  Vec3 p = here;
  for (int i = 0; i < 8; ++i) {
    const Footprint* f = covered(p);
    if (!f) break;
    p = PushOut(*f, p, back, onFloor);
  }
  if (p == here) return;
  // Onto the walkable floor, unless the floor's nearest point is back under the build.
  Vec3 floor;
  if (navigation_ && navigation_->FindNearest(p, &floor) && !covered(floor)) p = floor;
  me.SetPosition(p);
  pos += p - here;  // a step aside, not a walk: no speed is measured for it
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
