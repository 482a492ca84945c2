// A player upgrade pad: standing still on it buys the next step of the player's speed, capacity or profit.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

class Collider;
class GlobalControl;
class Player;
class SoundManager;
class UiImage;
class UiText;

// A step is bought whole once the player has stood on the pad for holdTime with its price in hand, so there is
// no part payment to save: the level itself is the saved state (GlobalControl's playerSpeedLevel and the others).
class PlayerUpgrade : public Behaviour {
  ORBIT_TYPE(PlayerUpgrade)
  enum class PlayerUpgradeType : int32_t { speed = 0, capacity = 1, profits = 2 };

  PlayerUpgradeType upgradeType = PlayerUpgradeType::speed;
  std::vector<int> prices;  ///< Coins of each step in order; the level stops at the last.
  float holdTime = 0.8f;    ///< Seconds of standing still on the pad before a step is bought.
  float timer = 0;          ///< Seconds stood so far.
  int64_t spent = 0;        ///< Coins the pad took in this run.
  Ref<UiText> levelText;    ///< "2/5".
  Ref<UiText> priceText;    ///< The next step's price, or "MAX".
  Ref<UiImage> fillImage;   ///< Fills while the player stands.
  Ref<Object> burst;        ///< A particle burst played on each step.

private:
  Ref<GlobalControl> globalControl;
  Ref<Player> playerController;
  Ref<SoundManager> soundManager;

public:
  void Start() override;
  void OnTriggerStay(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

  int Level() const;
  int Steps() const;
  // Coins of the next step; 0 once every step is bought.
  int NextPrice() const;
  // The step's change applied to the player (the level itself is already raised).
  static void ApplyToPlayer(Player& player, PlayerUpgradeType type, int level);

private:
  int* LevelField() const;
  void Buy();
  void Refresh();
};

ORBIT_ENUM_NAMES(PlayerUpgrade::PlayerUpgradeType, "speed", "capacity", "profits");

}  // namespace orbit
