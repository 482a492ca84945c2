// The text widget's scene fields.
#include "platform/UiText.h"

namespace orbit {

void UiText::Describe(TypeBuilder<UiText>& t) {
  t.Field("text", &UiText::text)
      .Field("fontSize", &UiText::fontSize)
      .Field("color", &UiText::color)
      .Field("alignment", &UiText::alignment)
      .Field("bold", &UiText::bold)
      .Field("localizationKey", &UiText::localizationKey)
      .Field("raycastTarget", &UiText::raycastTarget);
}
ORBIT_REGISTER(UiText);

}  // namespace orbit
