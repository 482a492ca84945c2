// Widths of texts in the interface font, for layouts that size themselves to their text (no GPU needed).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orbit {

// The faces the renderer draws with (DejaVu Sans regular and bold, a Hangul fallback), read for their advances
// only, so a layout measured here matches the drawn text. Without the font files widths fall back to an estimate
// of 0.6 of the size per character, and available() says so.
class FontMetrics {
public:
  // The process's metrics, loaded on first use.
  static const FontMetrics& Default();

  FontMetrics(const std::string& regular, const std::string& bold, const std::string& fallbackRegular,
              const std::string& fallbackBold);
  ~FontMetrics();
  FontMetrics(const FontMetrics&) = delete;
  FontMetrics& operator=(const FontMetrics&) = delete;

  bool available() const { return !faces_.empty(); }
  // Width of the widest line ('\n' breaks lines) at a size in pixels, ascent to descent; kerning included.
  float Width(std::string_view utf8, float size, bool bold) const;
  // Line height (ascent to descent plus line gap) at a size.
  float LineHeight(float size, bool bold) const;

private:
  struct Face;
  struct Glyph {
    int face = -1;
    int index = 0;
    float advance = 0;  ///< Font units of its face.
  };
  const Glyph& Resolve(char32_t cp, bool bold) const;
  const Face* FaceFor(bool bold) const;

  std::vector<std::unique_ptr<Face>> faces_;  ///< regular, bold, then the fallbacks that exist.
  int regular_ = -1, bold_ = -1, fallbackRegular_ = -1, fallbackBold_ = -1;
  mutable std::unordered_map<std::uint32_t, Glyph> cache_;
};

}  // namespace orbit
