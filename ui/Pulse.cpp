// A short swell or flash of an object whenever a watched number changes: the HUD's coins, a place's price.
#include "ui/Pulse.h"

#include <cmath>

#include "economy/ObjectsToCreate.h"
#include "platform/Types.h"
#include "platform/UiText.h"
#include "platform/World.h"
#include "ui/UI_Manager.h"

namespace orbit {

// Every frame the watched number is compared with the last one seen, and a difference starts a
// pulse that scales the target and, with tint set, blends its text colour. The target is looked up
// afresh each frame; its rest scale and colour are recorded when it changes, and each frame's look
// is computed from them, so pulses never add up. Start records the first value, so the opening
// number causes no pulse.
void Pulse::Describe(TypeBuilder<Pulse>& t) {
  t.Presentation();
  t.Field("watch", &Pulse::watch)
      .Field("target", &Pulse::target)
      .Field("place", &Pulse::place)
      .Field("amount", &Pulse::amount)
      .Field("duration", &Pulse::duration)
      .Field("tint", &Pulse::tint)
      .Field("creditColor", &Pulse::creditColor)
      .Field("debitColor", &Pulse::debitColor);
}
ORBIT_REGISTER(Pulse);

Transform* Pulse::Target() {
  if (Transform* t = target.Get()) return t;
  if (watch == PulseWatch::price) return &transform();
  UI_Manager* hud = UI_Manager::instance(world());
  UiText* text = hud ? hud->moneyCountText.Get() : nullptr;
  return text ? &text->transform() : nullptr;
}

long long Pulse::Watched() const {
  if (watch == PulseWatch::price) {
    const ObjectsToCreate* p = place.Get();
    return p ? p->currentPrice : 0;
  }
  const UI_Manager* hud = UI_Manager::instance(world());
  return hud ? hud->ShownCoins() : 0;
}

void Pulse::Start() { last_ = Watched(); }

void Pulse::Kick(bool up) {
  // With a duration of 0.16, a change in the first 0.08 s leaves the running pulse alone; a later
  // one restarts it.
  if (t_ < duration * 0.5f) return;
  t_ = 0;
  up_ = up;
}

void Pulse::Rest() {
  Transform* held = held_.Get();
  if (!held || !pulsing()) return;
  held->SetLocalScale(restScale_);
  if (UiText* text = text_.Get()) text->color = restColor_;
}

void Pulse::Update() {
  const long long now = Watched();
  if (now != last_) Kick(now > last_);
  last_ = now;
  Transform* t = Target();
  if (t != held_.Get()) {
    // Must run before the new target's look is recorded, since that overwrites the values the old
    // target is restored from.
    Rest();
    held_ = t;
    text_ = t && tint ? t->gameObject().GetComponent<UiText>() : nullptr;
    if (t) restScale_ = t->localScale();
    if (UiText* text = text_.Get()) restColor_ = text->color;
  }
  if (!t || !pulsing()) return;
  t_ += world().DeltaTime();
  // Half a sine wave: at 0.08 s of 0.16 it is 1, so an amount of 0.25 gives 1.25 times the rest
  // scale. The frame that passes the end gets exactly 0 and so writes the rest look back.
  const float s = t_ < duration ? std::sin(3.14159265f * t_ / duration) : 0.0f;
  t->SetLocalScale(restScale_ * (1.0f + amount * s));
  if (UiText* text = text_.Get()) {
    const Color32 to = up_ ? creditColor : debitColor;
    auto mix = [s](uint8_t a, uint8_t b) { return uint8_t(std::lround(float(a) + (float(b) - float(a)) * s)); };
    text->color = {mix(restColor_.r, to.r), mix(restColor_.g, to.g), mix(restColor_.b, to.b), restColor_.a};
  }
}

void Pulse::OnDisable() {
  // Has to precede the reset of t_, because Rest does nothing once pulsing() is false.
  Rest();
  t_ = 1e9f;
}

}  // namespace orbit
