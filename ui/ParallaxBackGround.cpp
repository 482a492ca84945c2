// Each frame every layer moves toward its share of the camera's last motion, never vertically.
#include "ui/ParallaxBackGround.h"

#include <algorithm>

#include "platform/Camera.h"
#include "platform/World.h"

namespace orbit {

void ParallaxBackGround::Describe(TypeBuilder<ParallaxBackGround>& t) {
  t.Presentation();
  t.Field("layers", &ParallaxBackGround::layers)
      .Field("parallaxFactors", &ParallaxBackGround::parallaxFactors)
      .Field("smoothing", &ParallaxBackGround::smoothing)
      .Field("cam", &ParallaxBackGround::cam)
      .Field("previousCamPos", &ParallaxBackGround::previousCamPos);
}
ORBIT_REGISTER(ParallaxBackGround);

void ParallaxBackGround::Start() {
  Camera* main = Camera::Main(world());
  cam = main ? &main->transform() : nullptr;
  if (Transform* c = cam.Get()) previousCamPos = c->position();
}

void ParallaxBackGround::Update() {
  Transform* c = cam.Get();
  if (!c) return;
  const Vec3 now = c->position();
  const float t = std::clamp(smoothing * world().DeltaTime(), 0.0f, 1.0f);
  // A scene with fewer factors than layers leaves the extra layers where they are rather than read past the list.
  const size_t n = std::min(layers.size(), parallaxFactors.size());
  for (size_t i = 0; i < n; ++i) {
    Transform* layer = layers[i].Get();
    if (!layer) continue;
    const float dx = (previousCamPos.x - now.x) * parallaxFactors[i];
    const float dz = (previousCamPos.z - now.z) * parallaxFactors[i];
    const Vec3 p = layer->position();
    const Vec3 target(p.x + dx, p.y, p.z + dz);
    layer->SetPosition(p + (target - p) * t);
  }
  previousCamPos = now;
}

}  // namespace orbit
