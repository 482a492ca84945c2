// What the player's own upgrade levels do (walking speed, O2 packs carried, coins from piles); the pads that sell
// the steps live with the places.
#pragma once
#include <algorithm>
#include <cstdint>

namespace orbit::playerUpgrades {

// Steps a pad sells of each kind. A saved level above them (an edited file) counts as the top step.
constexpr int kSpeedSteps = 5;
constexpr int kCapacitySteps = 3;  // the player's stack shows three packs more than it starts with
constexpr int kProfitsSteps = 5;

constexpr float kBaseSpeed = 3.3f;      ///< Metres a second, the speed the player starts with.
constexpr float kSpeedPerStep = 0.3f;   ///< Metres a second added by each step.
constexpr int kProfitPercentPerStep = 10;  ///< Share added to every pile the player collects, per step.

inline float MoveSpeed(int speedLevel) { return kBaseSpeed + kSpeedPerStep * float(std::clamp(speedLevel, 0, kSpeedSteps)); }

// Whole coins added to a collection of `amount`; never negative, and small enough to add to any int amount.
inline int ProfitBonus(int amount, int profitsLevel) {
  if (amount <= 0) return 0;
  const int64_t percent = int64_t(kProfitPercentPerStep) * std::clamp(profitsLevel, 0, kProfitsSteps);
  return int(int64_t(amount) * percent / 100);
}

// The collect sound's pitch factor: a whole tone higher over the five steps.
inline float CoinPitch(int profitsLevel) { return 1.0f + 0.025f * float(std::clamp(profitsLevel, 0, kProfitsSteps)); }

}  // namespace orbit::playerUpgrades
