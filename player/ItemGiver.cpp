// An O2 pick-up spot: hands packs one at a time to the player or a loader standing in its volume.
#include "player/ItemGiver.h"

#include <cmath>

#include "core/GlobalControl.h"
#include "core/Tags.h"
#include "platform/Physics.h"
#include "platform/Types.h"
#include "platform/World.h"
#include "player/Player.h"
#include "player/PlayerLevelState.h"
#include "player/Projectile.h"
#include "player/Worker.h"

namespace orbit {

namespace {
// Pacing counts physics steps (ceil(totalTime / dt) waits, then the hand-over): a float sum of dt drifts below
// totalTime (15 x 0.02 = 0.29999998) and would cost an extra step.
int StepsToWait(float totalTime, float dt) { return dt > 0 ? int(std::ceil(double(totalTime) / dt - 1e-4)) : 0; }
// Rounding recovers the whole step count from a drifted sum: 0.29999998 / 0.02 gives 15. With dt
// at 0 both helpers return 0, so nothing is waited for.
int StepsWaited(float timer, float dt) { return dt > 0 ? int(std::lround(double(timer) / dt)) : 0; }
}  // namespace


void ItemGiver::Describe(TypeBuilder<ItemGiver>& t) {
  t.Field("itemType", &ItemGiver::itemType)
      .Field("timer", &ItemGiver::timer)
      .Field("totalTime", &ItemGiver::totalTime)
      .Field("playerController", &ItemGiver::playerController)
      .Field("globalControl", &ItemGiver::globalControl)
      .Field("levelManager", &ItemGiver::levelManager)
      .Field("projectilePrefab", &ItemGiver::projectilePrefab)
      .Field("root", &ItemGiver::root)
      .Field("myHelper", &ItemGiver::myHelper)
      .Field("tutArrow", &ItemGiver::tutArrow)
      .Field("highlighter", &ItemGiver::highlighter);
}
ORBIT_REGISTER(ItemGiver);

// Only the projectile's flight from one transform to the other; the carried count is handled by
// ShowItems or ShowO2.
Coroutine ItemGiver::InsertPrefab(int projectileNumber, Ref<Transform> from, Ref<Transform> to) {
  return Projectile::InsertPrefab(world(), projectilePrefab, projectileNumber, from, to);
}

void ItemGiver::Start() {
  playerController = world().FindObjectOfType<Player>();
  globalControl = GlobalControl::instance(world());
  levelManager = PlayerLevelState::instance(world());
  if (PlayerLevelState* lm = levelManager.Get()) {
    if (lm->isCreative && highlighter) highlighter->SetActive(false);
    // Only O2 spots join the level's list of pick-up places.
    if (itemType == ItemType::o2) PlayerLevelState::AddUnique(lm->o2PickSpots, this);
  }
  timer = 0;
}

void ItemGiver::OnTriggerEnter(Collider& other) {
  // Looked up on entry so the stay handler can reuse it each step. It is null when the object has
  // no Worker, and the stay handler then returns.
  if (other.gameObject().CompareTag(tags::helper)) myHelper = other.gameObject().GetComponent<Worker>();
}

void ItemGiver::OnTriggerStay(Collider& other) {
  const std::string& tag = other.gameObject().tag;
  if (tag == tags::player) {
    Player* p = playerController.Get();
    // Leaving here keeps the timer, so steps already waited still count once the player stands
    // still again.
    if (!p || p->playerCurrentSpeed > 0.1f || p->HeldByDialog() || itemType != ItemType::o2 || p->o2Amount >= p->playerAmountToCarry)
      return;
    // With totalTime 0.3 and dt 0.02, 15 calls only add to the timer and the 16th hands over a
    // pack.
    if (StepsWaited(timer, world().DeltaTime()) < StepsToWait(totalTime, world().DeltaTime())) {
      timer += world().DeltaTime();
      return;
    }
    // Each further pack waits the full time again.
    timer = 0;
    StartCoroutine(InsertPrefab(0, root ? root.Get() : &transform(), &p->MyTransform()));
    // The 1 adds a pack to the stack, where Bin passes -1 to take one.
    StartCoroutine(p->ShowItems(p->o2Amount, 1, Player::PlayerItemType::o2, 0));
    if (tutArrow) tutArrow->SetActive(true);
  } else if (tag == tags::helper) {
    Worker* h = myHelper.Get();
    // A full worker returns before the timer moves. The timer is the same one the player branch
    // uses, so both share one pace.
    if (itemType != ItemType::o2 || !h || !h->HasRoomForO2()) return;
    if (StepsWaited(timer, world().DeltaTime()) < StepsToWait(totalTime, world().DeltaTime())) {
      timer += world().DeltaTime();
      return;
    }
    timer = 0;
    StartCoroutine(InsertPrefab(0, root ? root.Get() : &transform(), &h->transform()));
    // Started in the same step as the flight, with the count read before this pack is added.
    StartCoroutine(h->ShowO2(h->CarriedO2(), 1, false, 0.25f));
  }
}

}  // namespace orbit
