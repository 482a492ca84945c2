// Marking the current language in the settings' language list.
#include "ui/LanguageList.h"

#include "platform/Localization.h"
#include "platform/Types.h"
#include "platform/UiButton.h"
#include "platform/UiImage.h"
#include "platform/UiText.h"
#include "platform/World.h"
#include "ui/LanguageManager.h"

namespace orbit {

// Each time the list is enabled it walks its children, works out which language each button's
// click selects, and recolours and relabels the buttons so that the one for the current language
// stands out. The lookup goes through LanguageManager's own table, so both classes agree on what a
// button means. Names captured on the first pass are the base for every later label.
void LanguageList::Describe(TypeBuilder<LanguageList>& t) {
  t.Field("color", &LanguageList::color).Field("markColor", &LanguageList::markColor).Field("mark", &LanguageList::mark);
}
ORBIT_REGISTER(LanguageList);

namespace {
int LanguageOfButton(const UiButton& b) {
  for (const MethodCall& c : b.onClick)
    if (c.behaviour == "LanguageManager")
      if (int l = LanguageManager::LanguageOf(c.method); l >= 0) return l;
  return -1;
}
UiText* LabelOf(Object& button) {
  for (Transform* c : button.transform().children())
    if (UiText* t = c->gameObject().GetComponent<UiText>()) return t;
  return nullptr;
}
}  // namespace

void LanguageList::OnEnable() {
  const int current = world().Service<Localization>().currentLanguage();
  marked_ = nullptr;
  const auto& children = transform().children();
  const bool first = names_.empty();
  size_t i = 0;
  for (Transform* c : children) {
    Object& o = c->gameObject();
    UiButton* b = o.GetComponent<UiButton>();
    const int language = b ? LanguageOfButton(*b) : -1;
    if (language < 0) continue;
    UiText* label = LabelOf(o);
    // Taken before any mark is added, so reopening the list cannot double it. A button without a
    // label stores an empty name, which keeps later indices aligned.
    if (first) names_.push_back(label ? label->text : std::string());
    const bool isCurrent = language == current;
    if (isCurrent) marked_ = b;
    if (UiImage* img = o.GetComponent<UiImage>()) img->color = isCurrent ? markColor : color;
    if (label && i < names_.size()) label->SetText(isCurrent ? mark + names_[i] : names_[i]);
    // Counts language buttons, not children: other children are skipped above and take no slot in
    // names_.
    ++i;
  }
}

}  // namespace orbit
