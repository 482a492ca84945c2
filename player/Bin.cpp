// A bin that takes O2 packs one at a time from a player standing still in its volume.
#include "player/Bin.h"

#include <cmath>

#include "core/Tags.h"
#include "platform/Physics.h"
#include "platform/Types.h"
#include "platform/World.h"
#include "player/Player.h"
#include "player/PlayerLevelState.h"
#include "player/Projectile.h"

namespace orbit {

namespace {
// Pacing counts physics steps (ceil(totalTime / dt) waits, then the hand-over): a float sum of dt drifts below
// totalTime (15 x 0.02 = 0.29999998) and would cost an extra step.
int StepsToWait(float totalTime, float dt) { return dt > 0 ? int(std::ceil(double(totalTime) / dt - 1e-4)) : 0; }
int StepsWaited(float timer, float dt) { return dt > 0 ? int(std::lround(double(timer) / dt)) : 0; }
}  // namespace


void Bin::Describe(TypeBuilder<Bin>& t) {
  t.Field("timer", &Bin::timer)
      .Field("totalTime", &Bin::totalTime)
      .Field("playerController", &Bin::playerController)
      .Field("projectilePrefab", &Bin::projectilePrefab)
      .Field("levelManager", &Bin::levelManager)
      .Field("highlighter", &Bin::highlighter);
}
ORBIT_REGISTER(Bin);

Coroutine Bin::InsertPrefab(int projectileNumber, Ref<Transform> from, Ref<Transform> to) {
  return Projectile::InsertPrefab(world(), projectilePrefab, projectileNumber, from, to);
}

void Bin::Start() {
  levelManager = PlayerLevelState::instance(world());
  if (levelManager && levelManager->isCreative && highlighter) highlighter->SetActive(false);
  playerController = world().FindObjectOfType<Player>();
  timer = 0;
}

void Bin::OnTriggerStay(Collider& other) {
  if (!other.gameObject().CompareTag(tags::player)) return;
  Player* p = playerController.Get();
  if (!p || p->playerCurrentSpeed > 0.1f || p->HeldByDialog() || p->o2Amount <= 0) return;
  if (StepsWaited(timer, world().DeltaTime()) < StepsToWait(totalTime, world().DeltaTime())) {
    timer += world().DeltaTime();
    return;
  }
  timer = 0;
  StartCoroutine(InsertPrefab(0, &p->MyTransform(), &transform()));
  StartCoroutine(p->ShowItems(p->o2Amount, -1, Player::PlayerItemType::o2, 0));
}

}  // namespace orbit
