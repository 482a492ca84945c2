// Obstacles register with the navigation world, which places them in the mesh at its next step.
#include "platform/NavObstacle.h"

#include "platform/Navigation.h"
#include "platform/World.h"

namespace orbit {

ORBIT_ENUM_NAMES(NavObstacleKind, "box", "cylinder");

void NavObstacle::Describe(TypeBuilder<NavObstacle>& t) {
  t.Field("shape", &NavObstacle::shape).Field("center", &NavObstacle::center).Field("size", &NavObstacle::size);
}
ORBIT_REGISTER(NavObstacle);

void NavObstacle::OnEnable() { world().Service<NavigationWorld>().AddObstacle(this); }
void NavObstacle::OnDisable() {
  if (world().tearingDown()) return;
  if (auto* nav = world().FindService<NavigationWorld>()) nav->RemoveObstacle(this);
}

}  // namespace orbit
