// The number over a money pile: how many coins lie in it, shown while there are any.
#pragma once
#include "platform/Behaviour.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

class Payment;
class UiText;

class PileLabel : public Behaviour {
  ORBIT_TYPE(PileLabel)
  Ref<Payment> payment;  ///< The pile whose amount is shown.
  Ref<UiText> text;      ///< Where the amount is written.
  Ref<Object> label;     ///< Shown while the pile holds coins.

  void LateUpdate() override;

private:
  int shown_ = -1;  // the amount last written, so the text is set only when it changes
};

}  // namespace orbit
