// The camera component.
#include "platform/Camera.h"

#include "platform/Types.h"
#include "platform/World.h"

namespace orbit {

void Camera::Describe(TypeBuilder<Camera>& t) {
  t.Field("fieldOfView", &Camera::fieldOfView).Field("nearClip", &Camera::nearClip).Field("farClip", &Camera::farClip);
}
ORBIT_REGISTER(Camera);

Camera* Camera::Main(const World& world) {
  Camera* first = nullptr;
  for (Behaviour* b : world.allBehaviours()) {
    auto* c = dynamic_cast<Camera*>(b);
    if (!c || !c->isActiveAndEnabled()) continue;
    if (c->gameObject().tag == "MainCamera") return c;
    // Remembers the first active camera but keeps looking, since a tagged one later in the list
    // wins. Disabled cameras never count, and without an active one the result is null.
    if (!first) first = c;
  }
  return first;
}

}  // namespace orbit
