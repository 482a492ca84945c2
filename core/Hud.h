// What the floors below the HUD ask of it: coins flown in or counted up, the progress bar, the rating prompt and
// the level-up dialog. The HUD above implements it and registers; a level without one has none to ask.
#pragma once
#include "platform/Behaviour.h"
#include "platform/Coroutine.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace orbit {

class Hud : public Behaviour {
public:
  inline static Instance<Hud> instance;

  // Coins from a pile at from flying into the counter, credited as they land; false when the HUD has no flight
  // to carry them, and the caller counts them up instead.
  virtual bool FlyCoins(Vec3 from, int amount) = 0;
  // Credits the coins now and returns the count-up of the shown number from currentAmount, for the caller to host.
  virtual Coroutine LerpCoins(int currentAmount, int amountToAdd, float duration) = 0;
  virtual void UpdateProgressBar() = 0;
  virtual void ShowRateUI() = 0;
  virtual void LevelUp(int levelNum, int moneyAmount) = 0;
  // No stage follows the one reached: confirming the level-up opens the coming-soon dialog.
  virtual void MarkLastStage() = 0;

protected:
  Hud() = default;
};

}  // namespace orbit
