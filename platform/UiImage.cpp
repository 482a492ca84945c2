// The image widget: its fill is kept within 0..1 however it is set.
#include "platform/UiImage.h"

#include <algorithm>
#include <cmath>

#include "platform/Types.h"

namespace orbit {

// Every fill, from code or from a scene, goes through one setter, so fillAmount_ stays within
// 0..1: 1.7 is stored as 1, and NaN, which std::clamp would let through, as 0.
void UiImage::SetFillAmount(float amount) { fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f); }

void UiImage::Describe(TypeBuilder<UiImage>& t) {
  t.Field("sprite", &UiImage::sprite)
      .Field("color", &UiImage::color)
      .Field("fillMethod", &UiImage::fillMethod)
      .Field("fillClockwise", &UiImage::fillClockwise)
      .Custom(
          "fillAmount",
          [](UiImage& i, const Json& j, LoadContext& c) {
            // Starts at 0, so a load that leaves it untouched empties the fill instead of keeping
            // the default 1.
            float f = 0;
            FieldTraits<float>::Load(j, f, c);
            i.SetFillAmount(f);
          },
          [](const UiImage& i) { return FloatJson(i.fillAmount()); })
      .Field("cornerRadius", &UiImage::cornerRadius)
      .Field("raycastTarget", &UiImage::raycastTarget);
}
ORBIT_REGISTER(UiImage);

}  // namespace orbit
