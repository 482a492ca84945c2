// The spy behaviour's registration.
#include "Spy.h"
#include "platform/Types.h"

namespace orbit::test {

// Makes Spy's fields settable from scene text and Ping callable by name.
void Spy::Describe(TypeBuilder<Spy>& t) {
  t.Field("label", &Spy::label)
      .Field("waitSeconds", &Spy::waitSeconds)
      .Field("invokeAfter", &Spy::invokeAfter)
      .Field("steps", &Spy::steps)
      .Field("frames", &Spy::frames)
      .Method("Ping", &Spy::Ping);
}
ORBIT_REGISTER(Spy);

void Spy::Start() {
  Note("Start");
  // Zero counts as set; only a negative value, such as the default, skips this.
  if (waitSeconds >= 0) StartCoroutine(Wait(waitSeconds));
  if (invokeAfter >= 0) Invoke("Ping", invokeAfter);
}

}  // namespace orbit::test
