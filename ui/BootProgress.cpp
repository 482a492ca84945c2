// The boot screen's progress bar: filled by scaled time, eased so it starts quickly and settles at the end.
#include "ui/BootProgress.h"

#include <algorithm>
#include <cmath>

#include "platform/Types.h"
#include "platform/UiImage.h"
#include "platform/UiRect.h"
#include "platform/World.h"

namespace orbit {

void BootProgress::Describe(TypeBuilder<BootProgress>& t) {
  t.Field("fillImage", &BootProgress::fillImage)
      .Field("glow", &BootProgress::glow)
      .Field("duration", &BootProgress::duration)
      .Field("elapsed", &BootProgress::elapsed);
}
ORBIT_REGISTER(BootProgress);

void BootProgress::Start() {
  elapsed = 0;
  Show();
}

void BootProgress::Update() {
  elapsed += world().DeltaTime();
  Show();
}

void BootProgress::Show() {
  const float t = duration > 0 ? std::clamp(elapsed / duration, 0.0f, 1.0f) : 1.0f;
  const float shown = 1.0f - (1.0f - t) * (1.0f - t);  // ease out
  if (UiImage* fill = fillImage.Get()) fill->SetFillAmount(shown);
  if (UiRect* g = glow.Get()) {
    // Sweeps the filled part twice a second, riding on the bar's left end.
    const float sweep = std::fmod(elapsed * 2.0f, 1.0f);
    g->anchor.x = std::clamp(sweep * shown, 0.0f, 1.0f);
  }
}

}  // namespace orbit
