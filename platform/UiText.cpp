// The text widget's scene fields.
#include "platform/UiText.h"

#include "platform/Localization.h"
#include "platform/Types.h"
#include "platform/World.h"

namespace orbit {

// Fills a label from the localization service by its key, in Start and again on later enables; an
// empty key leaves the text alone.
void UiText::Start() {
  if (localizationKey.empty()) return;
  Localization& loc = world().Service<Localization>();
  loc.EnsureStarted();
  loc.Apply(*this);
  shownOnce_ = true;
}

void UiText::OnEnable() {
  // The world calls OnEnable before Start on first activation, so the flag is still false then and
  // Start makes the first Apply.
  if (!shownOnce_) return;
  if (const Localization* loc = world().FindService<Localization>()) loc->Apply(*this);
}

void UiText::Describe(TypeBuilder<UiText>& t) {
  t.Field("text", &UiText::text)
      .Field("fontSize", &UiText::fontSize)
      .Field("color", &UiText::color)
      .Field("alignment", &UiText::alignment)
      .Field("bold", &UiText::bold)
      .Field("localizationKey", &UiText::localizationKey)
      .Field("raycastTarget", &UiText::raycastTarget);
  t.PresentationFields({"fontSize", "color", "alignment", "bold"});
}
ORBIT_REGISTER(UiText);

}  // namespace orbit
