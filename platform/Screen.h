// The screen the interface is laid out on: its size and the part of it that is safe for content.
#pragma once
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/WorldService.h"

namespace orbit {

// Written by the app layer every frame (the window, or the virtual screen of a headless run); read by the
// interface layout. A phone's notch, rounded corners or system bars make a safe area smaller than the screen.
class World;

class Screen : public WorldService {
public:
  explicit Screen(World&) {}
  glm::vec2 size{1280, 720};      ///< Window units (the units of touches).
  glm::vec4 safeInsets{0, 0, 0, 0};  ///< Left, top, right, bottom, as fractions of the screen's width and height.
  bool keyboard = false;  ///< A desktop: keys and gamepads walk too, and hints say so. Set by the app layer.

  // Insets in window units on a screen of the given size; each is kept within 0..0.45 of its side.
  void SetSafeInsets(glm::vec2 screenSize, float left, float top, float right, float bottom);
};

}  // namespace orbit
