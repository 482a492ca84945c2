// An O2 pick-up spot (early form: fields declared; the behaviour follows).
#include "player/ItemGiver.h"

#include "core/GlobalControl.h"
#include "player/Player.h"
#include "player/Projectile.h"
#include "staff/Helper.h"

namespace orbit {

void ItemGiver::Describe(TypeBuilder<ItemGiver>& t) {
  t.Field("itemType", &ItemGiver::itemType)
      .Field("timer", &ItemGiver::timer)
      .Field("totalTime", &ItemGiver::totalTime)
      .Field("playerController", &ItemGiver::playerController)
      .Field("globalControl", &ItemGiver::globalControl)
      .Field("projectilePrefab", &ItemGiver::projectilePrefab)
      .Field("root", &ItemGiver::root)
      .Field("myHelper", &ItemGiver::myHelper)
      .Field("tutArrow", &ItemGiver::tutArrow)
      .Field("highlighter", &ItemGiver::highlighter);
}
ORBIT_REGISTER(ItemGiver);

Coroutine ItemGiver::InsertPrefab(int, Ref<Transform>, Ref<Transform>) { co_return; }
void ItemGiver::Start() {}
void ItemGiver::OnTriggerEnter(Collider&) {}
void ItemGiver::OnTriggerStay(Collider&) {}

}  // namespace orbit
