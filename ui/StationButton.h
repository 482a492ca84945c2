// One station of the settings' station list.
#pragma once

#include "platform/Behaviour.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

class UiImage;
class UiText;

class StationButton : public Behaviour {
  ORBIT_TYPE(StationButton)

  int station = 1;       ///< The station it travels to, from 1.
  Ref<UiText> label;     ///< Written "Station N" in the player's language.
  Ref<UiImage> image;    ///< Tinted to mark the station being played.

  // Bound to the button: travels there through the scene's StationTravel.
  void Choose();
};

}  // namespace orbit
