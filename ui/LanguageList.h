// The language list of the settings: the button of the language in use is marked whenever the list opens.
#pragma once
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Color32.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

class UiButton;

// On the list's own object; its buttons are the children whose click calls a LanguageManager operation.
class LanguageList : public Behaviour {
  ORBIT_TYPE(LanguageList)

  Color32 color{140, 98, 57, 255};       ///< A button's tint.
  Color32 markColor{61, 220, 132, 255};  ///< The current language's button.
  std::string mark = "\u2713 ";          ///< Put before the current language's name.

  void OnEnable() override;
  // The button marked last, or null.
  UiButton* marked() const { return marked_.Get(); }

private:
  Ref<UiButton> marked_;
  std::vector<std::string> names_;  // each button's own label, taken when the list first opens
};

}  // namespace orbit
