// A player upgrade pad: the hold to buy, the step's change to the player, and the pad's level and price.
#include "economy/PlayerUpgrade.h"

#include <algorithm>
#include <string>

#include "core/GlobalControl.h"
#include "core/PlayerUpgrades.h"
#include "core/SoundManager.h"
#include "core/Tags.h"
#include "economy/ObjectsToCreate.h"
#include "platform/Localization.h"
#include "platform/ParticleSystem.h"
#include "platform/Physics.h"
#include "platform/Types.h"
#include "platform/UiImage.h"
#include "platform/UiText.h"
#include "platform/World.h"
#include "player/Player.h"

namespace orbit {

// Sells numbered steps against a hold timer. OnTriggerStay runs the timer while the player
// qualifies and calls Buy when it is full; Buy takes the coins, raises the level, applies the step
// to the player and redraws through Refresh. The level is not kept here: LevelField points into
// GlobalControl, and Level, Steps and NextPrice are worked out from it on each call, so the pad
// has no copy that could drift.
void PlayerUpgrade::Describe(TypeBuilder<PlayerUpgrade>& t) {
  t.Field("upgradeType", &PlayerUpgrade::upgradeType)
      .Field("prices", &PlayerUpgrade::prices)
      .Field("holdTime", &PlayerUpgrade::holdTime)
      .Field("timer", &PlayerUpgrade::timer)
      .Field("spent", &PlayerUpgrade::spent)
      .Field("levelText", &PlayerUpgrade::levelText)
      .Field("priceText", &PlayerUpgrade::priceText)
      .Field("fillImage", &PlayerUpgrade::fillImage)
      .Field("burst", &PlayerUpgrade::burst)
      .Field("globalControl", &PlayerUpgrade::globalControl)
      .Field("playerController", &PlayerUpgrade::playerController)
      .Field("soundManager", &PlayerUpgrade::soundManager);
}
ORBIT_REGISTER(PlayerUpgrade);

void PlayerUpgrade::Start() {
  globalControl = GlobalControl::instance.Get(&world());
  soundManager = SoundManager::instance.Get(&world());
  playerController = world().FindObjectOfType<Player>();
  timer = 0;
  // Comes last because the level is read through globalControl; drawn earlier, the pad would show
  // level 0.
  Refresh();
}

// Returns the address of the counter itself so that Buy can write through it. The result is null
// without a GlobalControl or for an upgradeType outside the three named values, so callers must
// check it.
int* PlayerUpgrade::LevelField() const {
  GlobalControl* gc = globalControl.Get();
  if (!gc) return nullptr;
  switch (upgradeType) {
    case PlayerUpgradeType::speed: return &gc->playerSpeedLevel;
    case PlayerUpgradeType::capacity: return &gc->playerCapacityLevel;
    case PlayerUpgradeType::profits: return &gc->playerProfitsLevel;
  }
  return nullptr;
}

// A negative stored level reads as 0. Buy writes Level() + 1, so its first purchase also repairs
// the stored value: -2 becomes 1.
int PlayerUpgrade::Level() const {
  const int* level = LevelField();
  return level ? std::max(*level, 0) : 0;
}

// The shorter of the price list and the limit for this type wins: seven prices under a limit of
// five give five steps, and three prices give three.
int PlayerUpgrade::Steps() const {
  const int most = upgradeType == PlayerUpgradeType::speed      ? playerUpgrades::kSpeedSteps
                   : upgradeType == PlayerUpgradeType::capacity ? playerUpgrades::kCapacitySteps
                                                                : playerUpgrades::kProfitsSteps;
  return std::min(int(prices.size()), most);
}

// The index stays in range because Steps never exceeds the number of prices. A result of 0 can
// mean a free step as well as a finished pad, so OnTriggerStay compares the level separately
// instead of relying on the price.
int PlayerUpgrade::NextPrice() const {
  const int level = Level();
  return level < Steps() ? std::max(prices[size_t(level)], 0) : 0;
}

void PlayerUpgrade::OnTriggerStay(Collider& other) {
  if (!other.gameObject().CompareTag(tags::player)) return;
  GlobalControl* gc = globalControl.Get();
  Player* player = playerController.Get();
  if (!gc || !player) return;
  const int price = NextPrice();
  // Walking across the pad, a dialog, a bought-out pad or too few coins start the hold again.
  if (Level() >= Steps() || gc->coins < price || player->playerCurrentSpeed > 0.1f || player->HeldByDialog()) {
    // Redraws only if a hold was under way, so a player who cannot buy does not cause the texts to
    // be rewritten on every step.
    if (timer != 0) {
      timer = 0;
      Refresh();
    }
    return;
  }
  timer += world().DeltaTime();
  // Buy puts the timer back to 0, so the bar drawn next starts empty and a player who stays put
  // must hold for the full time again. At 0.02 s a step, a holdTime of 0.8 takes about 40 steps.
  if (timer >= holdTime) Buy();
  if (UiImage* bar = fillImage.Get()) bar->SetFillAmount(holdTime > 0 ? std::clamp(timer / holdTime, 0.0f, 1.0f) : 1.0f);
}

void PlayerUpgrade::OnTriggerExit(Collider& other) {
  if (!other.gameObject().CompareTag(tags::player)) return;
  timer = 0;
  Refresh();
}

// Does not compare coins with the price or the level with Steps; OnTriggerStay has done both just
// before, and any new caller must do the same.
void PlayerUpgrade::Buy() {
  GlobalControl* gc = globalControl.Get();
  int* level = LevelField();
  if (!gc || !level) return;
  // Read before the level rises, since afterwards NextPrice would return the cost of the following
  // step.
  const int price = NextPrice();
  gc->coins -= price;
  spent += price;
  *level = Level() + 1;
  timer = 0;
  // Must follow the raised level: SetPlayerCapacity is not handed a level, unlike the speed case.
  if (Player* p = playerController.Get()) ApplyToPlayer(*p, upgradeType, *level);
  // Each step rings a little higher than the one before, so the pad sounds like progress.
  if (SoundManager* sm = soundManager.Get()) sm->PlayAtPitch(sm->newObject, 1.0f + 0.06f * float(*level));
  if (Object* b = burst.Get())
    if (ParticleSystem* ps = b->GetComponent<ParticleSystem>()) ps->Play();
  Refresh();
}

// Speed is set from the level as a whole rather than increased, so applying the same level twice
// changes nothing.
void PlayerUpgrade::ApplyToPlayer(Player& player, PlayerUpgradeType type, int level) {
  switch (type) {
    case PlayerUpgradeType::speed: player.moveSpeed = playerUpgrades::MoveSpeed(level); break;
    case PlayerUpgradeType::capacity: player.SetPlayerCapacity(); break;
    case PlayerUpgradeType::profits: break;  // read at each collection
  }
}

void PlayerUpgrade::Refresh() {
  const int level = Level(), steps = Steps();
  // A stored level above the limit is shown as the limit, for example 7 of 5 as "5/5".
  if (UiText* t = levelText.Get()) t->SetText(std::to_string(std::min(level, steps)) + "/" + std::to_string(steps));
  if (UiText* t = priceText.Get()) {
    if (level >= steps) t->SetText(world().Service<Localization>().Text("max").value_or("MAX"));
    else t->SetText(ObjectsToCreate::PriceText(NextPrice()));
  }
  if (UiImage* bar = fillImage.Get()) bar->SetFillAmount(holdTime > 0 ? std::clamp(timer / holdTime, 0.0f, 1.0f) : 0.0f);
}

}  // namespace orbit
