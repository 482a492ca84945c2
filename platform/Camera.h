// A camera: where the picture is taken from. The main camera is the one tagged "MainCamera" (else the first).
#pragma once
#include "platform/Behaviour.h"
#include "platform/Math.h"
#include "platform/TypeDecl.h"

namespace orbit {

using Vec2 = glm::vec2;

class Camera : public Behaviour {
  ORBIT_TYPE(Camera)
  float fieldOfView = 40;  ///< Degrees across the picture's height, or across its short side when fovOnShortSide.
  float nearClip = 0.1f;
  float farClip = 300;
  /// Portrait pictures span fieldOfView across their width, so a tall window shows as much floor to each side as
  /// a wide one shows above and below, instead of cropping the sides away.
  bool fovOnShortSide = false;

  static Camera* Main(const World& world);

  // Vertical field of view in degrees for a picture of this width ÷ height.
  float VerticalFov(float aspect) const;
  // Where a world point lands in a picture of this aspect: (0, 0) top left, (1, 1) bottom right; *inFront is false
  // for points behind the camera. The renderer projects with the same rule.
  Vec2 WorldToViewport(Vec3 world, float aspect, bool* inFront = nullptr) const;
};

}  // namespace orbit
