// A flying item (early form: fields declared; the behaviour follows).
#include "player/Projectile.h"

#include "platform/World.h"

namespace orbit {

void Projectile::Describe(TypeBuilder<Projectile>& t) {
  t.Field("myTransform", &Projectile::myTransform)
      .Field("projectileTarget", &Projectile::projectileTarget)
      .Field("targetTime", &Projectile::targetTime)
      .Field("projectileBody", &Projectile::projectileBody)
      .Field("timeToDestroy", &Projectile::timeToDestroy);
}
ORBIT_REGISTER(Projectile);

void Projectile::Start() {}
void Projectile::FixedUpdate() {}
Coroutine Projectile::InsertPrefab(World&, Prefab<Projectile>, int, Ref<Transform>, Ref<Transform>) { co_return; }

}  // namespace orbit
