// A money pile beside a station: jobs pay into it, the player collects it by walking onto it.
#include "guests/Payment.h"

#include <algorithm>
#include <cstdint>

#include "core/DataToSave.h"
#include "core/GlobalControl.h"
#include "core/Hud.h"
#include "core/PlayerUpgrades.h"
#include "platform/Audio.h"
#include "core/SoundManager.h"
#include "core/Tags.h"
#include "platform/Physics.h"
#include "platform/Types.h"
#include "platform/World.h"
#include "player/Player.h"
#include "player/Projectile.h"

namespace orbit {

void Payment::Describe(TypeBuilder<Payment>& t) {
  t.Field("itemPacks", &Payment::itemPacks)
      .Field("itemPackAmount", &Payment::itemPackAmount)
      .Field("itemAmount", &Payment::itemAmount)
      .Field("itemAmountDivider", &Payment::itemAmountDivider)
      .Field("maxItemAmount", &Payment::maxItemAmount)
      .Field("uI_Manager", &Payment::uI_Manager)
      .Field("globalControl", &Payment::globalControl)
      .Field("used", &Payment::used)
      .Field("bonusPaid", &Payment::bonusPaid)
      .Field("dataToSave", &Payment::dataToSave)
      .Field("projectilePrefab", &Payment::projectilePrefab)
      .Field("myCollider", &Payment::myCollider)
      .Field("soundManager", &Payment::soundManager)
      .Method("UpdateItemCount", &Payment::UpdateItemCount);
}
ORBIT_REGISTER(Payment);

void Payment::Start() {
  uI_Manager = Hud::instance(world());
  globalControl = GlobalControl::instance(world());
  soundManager = SoundManager::instance(world());
  UpdateItemCount();
}

void Payment::OnTriggerEnter(Collider& other) {
  if (other.gameObject().CompareTag(tags::player)) PlayerUseObject(other.gameObject().GetComponent<Player>());
}

void Payment::UpdateItemCount() {
  if (itemPacks.empty()) return;
  // The pack count is the amount in whole dividers, with the divider held to at least 1 to avoid
  // dividing by zero. With a divider of 10, an amount of 35 gives 3 packs, and 4 gives 1 rather
  // than 0, so a small sum still shows.
  int n = itemAmount / std::max(itemAmountDivider, 1);
  if (n == 0 && itemAmount > 0) n = 1;
  itemPackAmount = n;
  if (n > int(itemPacks.size()) || n < 0) return;
  for (const Ref<Object>& pack : itemPacks)
    if (Object* o = pack.Get()) o->SetActive(false);
  for (int i = 0; i < n; ++i)
    if (Object* o = itemPacks[size_t(i)].Get()) o->SetActive(true);
}

Coroutine Payment::ChangeItemNumber(int amountToAdd, float time) {
  // Summed in 64 bits so the addition cannot overflow before the clamp to 0 through maxItemAmount:
  // 90 plus 20 with a maximum of 100 gives 100.
  const int64_t sum = int64_t(itemAmount) + amountToAdd;
  itemAmount = int(std::max<int64_t>(0, std::min<int64_t>(sum, maxItemAmount)));
  return ShowCountLater(Ref<Payment>(this), time);
}

// The caller hosts this, so the pile may be gone when the wait ends.
Coroutine Payment::ShowCountLater(Ref<Payment> pile, float time) {
  co_await WaitForSeconds(time);
  if (Payment* p = pile.Get()) p->UpdateItemCount();
}

Coroutine Payment::InsertPrefab(int projectileNumber, Ref<Transform> from, Ref<Transform> to) {
  return Projectile::InsertPrefab(world(), projectilePrefab, projectileNumber, from, to);
}

Vec3 Payment::TopOfStack() const {
  for (size_t i = itemPacks.size(); i-- > 0;)
    if (const Object* o = itemPacks[i].Get(); o && o->activeInHierarchy()) return o->transform().position();
  return transform().position();
}

void Payment::PlayerUseObject(Player* player) {
  if (used) return;
  if (itemAmount >= 1) {
    GlobalControl* gc = globalControl.Get();
    if (!gc) gc = GlobalControl::instance(world());
    if (SoundManager* sm = soundManager.Get()) {
      sm->RandomizePlayerSfx({sm->pickMoney});
      // Each profit step makes the coins ring a little brighter, so the upgrade is heard as well as counted.
      if (AudioSource* src = sm->playerEfxSource.Get(); src && gc)
        src->pitch *= playerUpgrades::CoinPitch(gc->playerProfitsLevel);
    }
    const int bonus = playerUpgrades::ProfitBonus(itemAmount, gc ? gc->playerProfitsLevel : 0);
    bonusPaid += bonus;
    const int collected = int(std::min<int64_t>(int64_t(itemAmount) + bonus, INT32_MAX));
    if (Hud* hud = uI_Manager.Get(); hud && gc) {
      // Coins fly from the top of the stack into the HUD when it has them; the count-up is the same credit, shown
      // along a ramp instead of coin by coin.
      if (!hud->FlyCoins(TopOfStack(), collected)) StartCoroutine(hud->LerpCoins(gc->coins, collected, 0.5f));
    } else if (gc) {
      gc->coins = int(std::min<int64_t>(int64_t(gc->coins) + collected, INT32_MAX));  // no HUD to count it up
    }
    if (player)
      for (size_t k = 0; k < 3 && k < itemPacks.size(); ++k)
        if (Object* pack = itemPacks[k].Get())
          StartCoroutine(InsertPrefab(int(k), &pack->transform(), &player->MyTransform()));
    itemAmount = 0;
    // The pile is empty now; keeping the last payment saved would hand it out again after every restart.
    if (DataToSave* d = dataToSave.Get()) d->moneyAmount = 0;
  }
  UpdateItemCount();
  used = true;
}

}  // namespace orbit
