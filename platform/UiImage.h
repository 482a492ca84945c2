// An interface image: a sprite or plain panel with a tint and a fill.
#pragma once
#include <string>

#include "platform/Behaviour.h"
#include "platform/Color32.h"
#include "platform/TypeDecl.h"

namespace orbit {

class World;

// horizontal shows the left fillAmount of the image; radial360 a sector from twelve o'clock.
enum class FillMethod { none, horizontal, radial360 };
ORBIT_ENUM_NAMES(FillMethod, "none", "horizontal", "radial360");

class UiImage : public Behaviour {
  ORBIT_TYPE(UiImage)
public:
  std::string sprite;               ///< Sprite name; empty draws a plain panel.
  Color32 color{255, 255, 255, 255};  ///< Tint.
  FillMethod fillMethod = FillMethod::none;
  bool fillClockwise = true;        ///< radial360 only.
  float cornerRadius = 0;           ///< Canvas pixels.
  bool raycastTarget = true;        ///< Blocks touches to widgets below it (a dialog's backdrop shields the HUD).
  bool modal = false;               ///< A dialog's backdrop: while one shows, nothing but the interface takes input.

  // True while a modal image is active and enabled on an active screen canvas: devices must not move the player.
  static bool ModalShown(World& world);

  float fillAmount() const { return fillAmount_; }
  // Kept within 0..1; NaN counts as 0.
  void SetFillAmount(float amount);

  void OnEnable() override;
  void OnDestroy() override;

private:
  float fillAmount_ = 1;
  bool listed_ = false;
};

}  // namespace orbit
