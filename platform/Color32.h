// A colour as four 8-bit channels, the form interface tints are set in.
#pragma once
#include <cstdint>

#include "platform/Math.h"
#include "platform/TypeDecl.h"

namespace orbit {

struct Color32 {
  uint8_t r = 255, g = 255, b = 255, a = 255;

  constexpr Color32() = default;
  constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_ = 255) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color32&) const = default;
  // Channels as 0..1, the form the renderer takes.
  glm::vec4 ToVec4() const { return glm::vec4(r, g, b, a) / 255.0f; }
};

// Scenes write "#rrggbb", "#rrggbbaa" or [r, g, b, a] with integers 0..255; dumps write [r, g, b, a].
template <>
struct FieldTraits<Color32> {
  static void Load(const Json& j, Color32& v, LoadContext& c);
  static Json Dump(const Color32& v);
};

}  // namespace orbit
