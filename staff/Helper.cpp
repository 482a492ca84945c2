// A member of staff: cleaner, receptionist or loader (so far only what the jobs read and call).
#include "staff/Helper.h"

#include "platform/Animator.h"
#include "platform/Types.h"

namespace orbit {

void Helper::Describe(TypeBuilder<Helper>& t) {
  t.Field("helperType", &Helper::helperType)
      .Field("behaviour", &Helper::behaviour)
      .Field("myAnim", &Helper::myAnim)
      .Field("o2Amount", &Helper::o2Amount)
      .Field("busy", &Helper::busy);
}
ORBIT_REGISTER(Helper);

Coroutine Helper::ShowO2(int currentAmount, int amountToAdd, bool /*stopDoing*/, float time) {
  o2Amount = currentAmount + amountToAdd;
  const int n = o2Amount;
  Ref<Helper> self(this);
  return [](Ref<Helper> self, int n, float time) -> Coroutine {
    co_await WaitForSeconds(time);
    if (Helper* h = self.Get(); h && h->myAnim) h->myAnim->SetBool("carry", n > 0);
  }(self, n, time);
}

}  // namespace orbit
