// The number over a money pile: how many coins lie in it, shown while there are any.
#include "guests/PileLabel.h"

#include <string>

#include "guests/Payment.h"
#include "platform/Types.h"
#include "platform/UiText.h"

namespace orbit {

void PileLabel::Describe(TypeBuilder<PileLabel>& t) {
  t.Field("payment", &PileLabel::payment).Field("text", &PileLabel::text).Field("label", &PileLabel::label);
}
ORBIT_REGISTER(PileLabel);

// After the frame, so a collection or payment made during it shows at once.
void PileLabel::LateUpdate() {
  const Payment* pile = payment.Get();
  const int amount = pile ? pile->itemAmount : 0;
  if (Object* l = label.Get(); l && l->activeSelf() != (amount > 0)) l->SetActive(amount > 0);
  if (amount == shown_ || amount <= 0) return;
  shown_ = amount;
  if (UiText* t = text.Get()) t->SetText(std::to_string(amount));
}

}  // namespace orbit
