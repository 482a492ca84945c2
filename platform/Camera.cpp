// The camera component and its projection rule.
#include "platform/Camera.h"

#include <cmath>

#include "platform/Types.h"
#include "platform/World.h"

namespace orbit {

// Registers the camera's fields, picks the active camera to use and projects world points into the
// picture. WorldToViewport takes its angle from VerticalFov, so the short-side rule reaches both
// axes: the horizontal tangent is the vertical one times the aspect.
void Camera::Describe(TypeBuilder<Camera>& t) {
  t.Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClip", &Camera::nearClip)
      .Field("farClip", &Camera::farClip)
      .Field("fovOnShortSide", &Camera::fovOnShortSide);
}
ORBIT_REGISTER(Camera);

Camera* Camera::Main(const World& world) {
  Camera* first = nullptr;
  for (Behaviour* b : world.allBehaviours()) {
    auto* c = dynamic_cast<Camera*>(b);
    if (!c || !c->isActiveAndEnabled()) continue;
    if (c->gameObject().tag == "MainCamera") return c;
    if (!first) first = c;
  }
  return first;
}

float Camera::VerticalFov(float aspect) const {
  if (!fovOnShortSide || !(aspect > 0) || aspect >= 1) return fieldOfView;
  const float halfWidth = std::tan(glm::radians(fieldOfView) * 0.5f);
  // With fieldOfView 40 and aspect 0.5, atan(0.364 / 0.5) * 2 gives about 72 degrees of height,
  // which leaves 40 across the width.
  return glm::degrees(2.0f * std::atan(halfWidth / aspect));
}

Vec2 Camera::WorldToViewport(Vec3 world, float aspect, bool* inFront) const {
  const Transform& t = transform();
  const Vec3 local = glm::inverse(t.rotation()) * (world - t.position());  // +x right, +y up, +z ahead
  if (inFront) *inFront = local.z > 0;
  const float tanV = std::tan(glm::radians(VerticalFov(aspect)) * 0.5f);
  const float tanH = tanV * (aspect > 0 ? aspect : 1.0f);
  // Keeps the divisions below finite for a point level with the camera.
  const float z = std::abs(local.z) > 1e-6f ? local.z : 1e-6f;
  return Vec2(0.5f + 0.5f * local.x / (z * tanH), 0.5f - 0.5f * local.y / (z * tanV));
}

}  // namespace orbit
