// The camera rig that follows its first target on the floor, and the shared show-to-camera sequences.
#include "player/CameraControl.h"

#include <limits>

#include "platform/Camera.h"
#include "platform/Types.h"
#include "platform/World.h"
#include "player/Player.h"
#include "player/PlayerLevelState.h"

namespace orbit {

namespace {
// Glides a camera rig towards the floor position of its first target, and runs timed sequences
// that swap that target for a subject and later return it to the player. The target list is the
// shared state: the sequences rewrite it and Move reads its first entry. ShowToCamera claims the
// camera through busy, while ShowPlaceToCamera only checks that flag.
bool Creative(const World& world) {
  PlayerLevelState* lm = PlayerLevelState::instance(world);
  return lm && lm->isCreative;
}
}  // namespace

void CameraControl::Describe(TypeBuilder<CameraControl>& t) {
  t.Field("cameraTargets", &CameraControl::cameraTargets)
      .Field("smoothTime", &CameraControl::smoothTime)
      .Field("velocity", &CameraControl::velocity)
      .Field("cameraComp", &CameraControl::cameraComp)
      .Field("myTransform", &CameraControl::myTransform)
      .Field("busy", &CameraControl::busy);
}
ORBIT_REGISTER(CameraControl);

void CameraControl::Start() {
  // Overwrites any value the field held before Start.
  smoothTime = 0.15f;
  if (!myTransform) myTransform = &transform();
  cameraTargets.reserve(4);
}

void CameraControl::FixedUpdate() {
  if (!cameraTargets.empty()) Move();
}

void CameraControl::Move() {
  // A target that no longer resolves leaves the rig where it is. GetCenterPoint relies on this
  // test and on the empty check in FixedUpdate.
  if (!cameraTargets[0]) return;
  Transform& rig = myTransform ? *myTransform : transform();
  // velocity carries over between steps, so a change of target bends the motion instead of
  // restarting it. Infinity means no speed limit.
  rig.SetPosition(Math::SmoothDamp(rig.position(), GetCenterPoint(), velocity, smoothTime,
                                   std::numeric_limits<float>::infinity(), world().DeltaTime()));
}

Vec3 CameraControl::GetCenterPoint() const {
  Vec3 p = cameraTargets[0]->position();
  p.y = 0;  // the rig stays on the floor plane
  return p;
}

void CameraControl::ShowOnly(Transform* t) {
  cameraTargets.clear();
  if (t) cameraTargets.emplace_back(t);
}

void CameraControl::GiveBackToPlayer(bool clearBusy) {
  Player* player = world().FindObjectOfType<Player>();
  ShowOnly(player ? &player->MyTransform() : nullptr);
  if (clearBusy) busy = false;
}

Coroutine CameraControl::ShowToCamera(World& world, Ref<CameraControl> camera, Ref<Transform> subject, float showTime,
                                      float waitBeforeShow, bool creativeTest) {
  if (!camera) camera = world.FindObjectOfType<CameraControl>();
  // Claimed before the first wait, so a place show cannot start during the lead-in.
  if (camera) camera->busy = true;
  co_await WaitForSeconds(waitBeforeShow);
  if (!(creativeTest && Creative(world)) && camera) camera->ShowOnly(subject.Get());
  co_await WaitForSeconds(showTime);
  if (creativeTest && Creative(world)) co_return;  // busy stays as claimed
  if (camera) camera->GiveBackToPlayer();
}

Coroutine CameraControl::ShowPlaceToCamera(World& world, Ref<CameraControl> camera, Ref<Transform> subject,
                                           float waitBeforeShow, float showTime, float minDistance) {
  co_await WaitForSeconds(waitBeforeShow);
  auto open = [&camera, &world] {
    PlayerLevelState* lm = PlayerLevelState::instance(world);
    return camera && lm && lm->readyToStart && !camera->busy;
  };
  // Checked here and again after showTime, because another show may claim the camera in between;
  // it then keeps its subject.
  if (open()) {
    Player* player = world.FindObjectOfType<Player>();
    Transform* s = subject.Get();
    if (player && s && glm::distance(s->position(), player->MyTransform().position()) > minDistance)
      camera->ShowOnly(s);
  }
  co_await WaitForSeconds(showTime);
  // Also runs when the subject was too near to be shown, which simply targets the player again.
  if (open()) camera->GiveBackToPlayer(false);
}

}  // namespace orbit
