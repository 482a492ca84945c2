// The camera rig (early form: fields declared; the behaviour follows).
#include "player/CameraControl.h"

#include "platform/Camera.h"
#include "platform/World.h"

namespace orbit {

void CameraControl::Describe(TypeBuilder<CameraControl>& t) {
  t.Field("cameraTargets", &CameraControl::cameraTargets)
      .Field("smoothTime", &CameraControl::smoothTime)
      .Field("velocity", &CameraControl::velocity)
      .Field("cameraComp", &CameraControl::cameraComp)
      .Field("myTransform", &CameraControl::myTransform)
      .Field("busy", &CameraControl::busy);
}
ORBIT_REGISTER(CameraControl);

void CameraControl::Start() {}
void CameraControl::FixedUpdate() {}
void CameraControl::ShowOnly(Transform*) {}
void CameraControl::GiveBackToPlayer() {}
Coroutine CameraControl::ShowToCamera(World&, Ref<CameraControl>, Ref<Transform>, float, float, bool) { co_return; }
Coroutine CameraControl::ShowPlaceToCamera(World&, Ref<CameraControl>, Ref<Transform>, float, float, float) {
  co_return;
}
void CameraControl::Move() {}
Vec3 CameraControl::GetCenterPoint() const { return Vec3(0); }

}  // namespace orbit
