// A short swell or flash of an object whenever a watched number changes: the HUD's coins, a place's price.
#pragma once
#include "platform/Behaviour.h"
#include "platform/Color32.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

class ObjectsToCreate;
class UiText;

enum class PulseWatch { coins, price };
ORBIT_ENUM_NAMES(PulseWatch, "coins", "price");

// Presentation only: it reads the game and writes nothing but the target's scale and its text's colour.
class Pulse : public Behaviour {
  ORBIT_TYPE(Pulse)
  PulseWatch watch = PulseWatch::coins;
  Ref<Transform> target;        ///< What pulses; null: the HUD's coin text (coins) or this object (price).
  Ref<ObjectsToCreate> place;   ///< The place whose remaining price is watched (price).
  float amount = 0.25f;         ///< Extra scale at the top of a swell; 0 keeps the size (laid-out HUD text). [Limit: >= 0]
  float duration = 0.16f;       ///< Seconds of one pulse. [Limit: > 0]
  bool tint = false;            ///< Also flashes the target's text: creditColor when the number grows, else debitColor.
  Color32 creditColor{140, 255, 150, 255};
  Color32 debitColor{255, 176, 96, 255};

  // Starts a pulse, unless one is in its first half: a number changing every step keeps it beating.
  void Kick(bool up);
  bool pulsing() const { return t_ < duration; }

  void Start() override;
  void Update() override;
  void OnDisable() override;

private:
  Transform* Target();
  long long Watched() const;
  void Rest();

  long long last_ = 0;
  float t_ = 1e9f;
  bool up_ = true;
  Vec3 restScale_{1, 1, 1};
  Color32 restColor_;
  // Weak: a scene change may free the held transform before this pulse is disabled.
  Ref<Transform> held_;  // the transform whose rest look is held above
  Ref<UiText> text_;
};

}  // namespace orbit
