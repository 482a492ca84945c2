// A text label of the interface.
#pragma once
#include <string>
#include <string_view>

#include "platform/Behaviour.h"
#include "platform/Color32.h"
#include "platform/TypeDecl.h"

namespace orbit {

enum class TextAlignment {
  upperLeft, upperCenter, upperRight,
  middleLeft, middleCenter, middleRight,
  lowerLeft, lowerCenter, lowerRight
};
ORBIT_ENUM_NAMES(TextAlignment, "upperLeft", "upperCenter", "upperRight", "middleLeft", "middleCenter",
                 "middleRight", "lowerLeft", "lowerCenter", "lowerRight");

class UiText : public Behaviour {
  ORBIT_TYPE(UiText)
public:
  std::string text;              ///< UTF-8; "\n" breaks lines.
  float fontSize = 36;           ///< Canvas pixels.
  Color32 color{255, 255, 255, 255};
  TextAlignment alignment = TextAlignment::middleCenter;
  bool bold = false;
  std::string localizationKey;   ///< Empty: not localized. Else the localization component writes text.
  bool raycastTarget = false;    ///< Blocks touches to widgets below it.

  // A localized text shows its key's text at its start (the first one settles the run's language) and whenever it
  // is shown again, so a text that was hidden during a language change catches up; a missing key keeps the text.
  void Start() override;
  void OnEnable() override;

  // Reuses the string's storage, so a label rewritten every frame does not allocate once it has grown.
  void SetText(std::string_view t) { text.assign(t.data(), t.size()); }

private:
  bool shownOnce_ = false;
};

}  // namespace orbit
