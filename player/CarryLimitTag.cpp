// The tag over the player's head that says the stack is full.
#include "player/CarryLimitTag.h"

#include "platform/Types.h"
#include "platform/World.h"
#include "player/Player.h"

namespace orbit {

void CarryLimitTag::Describe(TypeBuilder<CarryLimitTag>& t) {
  t.Field("player", &CarryLimitTag::player).Field("tag", &CarryLimitTag::tag).Field("offset", &CarryLimitTag::offset);
}
ORBIT_REGISTER(CarryLimitTag);

void CarryLimitTag::Start() {
  if (!player) player = world().FindObjectOfType<Player>();
}

// After the frame, so a pack taken or handed over in this frame shows at once.
void CarryLimitTag::LateUpdate() {
  Object* t = tag.Get();
  if (!t) return;
  Player* p = player.Get();
  const bool full = p && p->playerAmountToCarry > 0 && p->o2Amount >= p->playerAmountToCarry;
  if (t->activeSelf() != full) t->SetActive(full);
  // It follows the player without being its child, so the player's own scene stays as it is.
  if (full) t->transform().SetPosition(p->transform().position() + offset);
}

}  // namespace orbit
