// Background layers that drift against the camera's motion in the ground plane.
#pragma once
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Types.h"

namespace orbit {

class ParallaxBackGround : public Behaviour {
  ORBIT_TYPE(ParallaxBackGround)
  std::vector<Ref<Transform>> layers;
  std::vector<float> parallaxFactors;  ///< One per layer, same order; a layer without one stays put.
  float smoothing = 1;                 ///< Follow rate per second.

  void Start() override;
  void Update() override;

private:
  Ref<Transform> cam;
  Vec3 previousCamPos{0, 0, 0};
};

}  // namespace orbit
