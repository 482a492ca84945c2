// A bin (early form: fields declared; the behaviour follows).
#include "player/Bin.h"

#include "player/Player.h"
#include "player/Projectile.h"

namespace orbit {

void Bin::Describe(TypeBuilder<Bin>& t) {
  t.Field("timer", &Bin::timer)
      .Field("totalTime", &Bin::totalTime)
      .Field("playerController", &Bin::playerController)
      .Field("projectilePrefab", &Bin::projectilePrefab)
      .Field("highlighter", &Bin::highlighter);
}
ORBIT_REGISTER(Bin);

Coroutine Bin::InsertPrefab(int, Ref<Transform>, Ref<Transform>) { co_return; }
void Bin::Start() {}
void Bin::OnTriggerStay(Collider&) {}

}  // namespace orbit
