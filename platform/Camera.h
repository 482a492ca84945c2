// A camera: where the picture is taken from. The main camera is the one tagged "MainCamera" (else the first).
#pragma once
#include "platform/Behaviour.h"
#include "platform/TypeDecl.h"

namespace orbit {

class Camera : public Behaviour {
  ORBIT_TYPE(Camera)
  float fieldOfView = 40;  ///< Vertical, degrees.
  float nearClip = 0.1f;
  float farClip = 300;
  static Camera* Main(const World& world);
};

}  // namespace orbit
