// The camera rig that follows its first target on the floor, and the shared show-to-camera sequences.
#pragma once
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Coroutine.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

class Camera;

class CameraControl : public Behaviour {
  ORBIT_TYPE(CameraControl)
  std::vector<Ref<Transform>> cameraTargets;  ///< The rig follows the first one.
  float smoothTime = 0.15f;                   ///< Seconds; set at start.

private:
  Vec3 velocity{0, 0, 0};

public:
  Ref<Camera> cameraComp;
  Ref<Transform> myTransform;  ///< The rig, which is moved; it stays at height 0.
  bool busy = false;           ///< A show that claims the camera is running.

  void Start() override;
  void FixedUpdate() override;

  // Empties the targets and follows only t (nothing is appended for a missing t).
  void ShowOnly(Transform* t);
  // Follows the level's player again (nothing is appended when there is none) and clears busy unless told not to.
  void GiveBackToPlayer(bool clearBusy = true);

  // The common show-to-camera sequence: claim (busy, wait before), show the subject for showTime, give the camera
  // back to the player. camera null: the level's camera is found by type at the claim. In creative mode nothing is
  // shown or given back and busy stays true, unless creativeTest is false.
  static Coroutine ShowToCamera(World& world, Ref<CameraControl> camera, Ref<Transform> subject, float showTime,
                                float waitBeforeShow = 0.1f, bool creativeTest = true);
  // The unlockable places' form: never claims; shows only when the level is ready, no show is running and the
  // subject is farther than minDistance from the player; gives back under the same first two conditions.
  static Coroutine ShowPlaceToCamera(World& world, Ref<CameraControl> camera, Ref<Transform> subject,
                                     float waitBeforeShow = 0.5f, float showTime = 1.5f, float minDistance = 5.0f);

private:
  void Move();
  Vec3 GetCenterPoint() const;
};

}  // namespace orbit
