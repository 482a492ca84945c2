// The welcome-back dialog: opened at level start when the time away earned anything.
#include "ui/WelcomeBack.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/GlobalControl.h"
#include "core/SoundManager.h"
#include "platform/Animator.h"
#include "platform/Singleton.h"
#include "platform/Types.h"
#include "platform/UiText.h"
#include "platform/World.h"
#include "ui/UI_Manager.h"

namespace orbit {

// Offers the idle earnings held by GlobalControl in a dialog and pays them out when it is
// confirmed. Start schedules Show by name after a delay, Show fills and opens the dialog, and Ok
// closes it and claims the sum. The dialog group's active state is the only record of whether a
// payout is still open.
void WelcomeBack::Describe(TypeBuilder<WelcomeBack>& t) {
  t.Field("welcomeUIHolder", &WelcomeBack::welcomeUIHolder)
      .Field("welcomeUIAnim", &WelcomeBack::welcomeUIAnim)
      .Field("amountText", &WelcomeBack::amountText)
      .Field("showDelay", &WelcomeBack::showDelay)
      .Field("amount", &WelcomeBack::amount)
      .Method("Show", &WelcomeBack::Show)
      .Method("Ok", &WelcomeBack::Ok);
}
ORBIT_REGISTER(WelcomeBack);

Instance<WelcomeBack> WelcomeBack::instance;

void WelcomeBack::Awake() { ClaimLevelInstance(*this, instance); }

void WelcomeBack::Start() {
  const GlobalControl* gc = GlobalControl::instance.Get(&world());
  if (gc && gc->idleEarnings() > 0) Invoke("Show", showDelay);
}

void WelcomeBack::Show() {
  const GlobalControl* gc = GlobalControl::instance.Get(&world());
  // Checked again because showDelay has passed since Start looked.
  if (!gc || gc->idleEarnings() <= 0) return;
  // Feeds the text only; Ok pays what ClaimIdleEarnings returns.
  amount = gc->idleEarnings();
  if (UiText* t = amountText.Get()) t->SetText(std::to_string(amount));
  if (Object* o = welcomeUIHolder.Get()) o->SetActive(true);
  if (Animator* a = welcomeUIAnim.Get()) a->Play("Icon_pop_up");
  if (SoundManager* sm = SoundManager::instance.Get(&world())) sm->RandomizeSfx({sm->win});
}

void WelcomeBack::Ok() {
  if (!Shown()) return;  // a second press in the same frame, or back after it closed, credits nothing
  if (SoundManager* sm = SoundManager::instance.Get(&world())) sm->RandomizeSfx({sm->button});
  // Hidden before the claim, so Shown turns false and a repeated Ok stops at its first line.
  if (Object* o = welcomeUIHolder.Get()) o->SetActive(false);
  GlobalControl* gc = GlobalControl::instance.Get(&world());
  const int credit = gc ? gc->ClaimIdleEarnings() : 0;
  // Also covers a null gc, which the fallback below dereferences.
  if (credit <= 0) return;
  // LerpCoins credits the balance at once; counting from ShownCoins continues from the number on
  // screen. Without a HUD the sum is taken in 64 bits and capped: 2147483000 + 1000 gives
  // 2147483647.
  if (UI_Manager* hud = UI_Manager::instance.Get(&world()))
    hud->StartCoroutine(hud->LerpCoins(hud->ShownCoins(), credit, 0.5f));
  else
    gc->coins = int(std::min<int64_t>(int64_t(gc->coins) + credit, INT32_MAX));
}

// An inactive parent counts as closed too.
bool WelcomeBack::Shown() const {
  const Object* o = welcomeUIHolder.Get();
  return o && o->activeInHierarchy();
}

}  // namespace orbit
