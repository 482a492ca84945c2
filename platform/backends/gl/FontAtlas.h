// Glyphs of DejaVu Sans (regular and bold) baked with stb_truetype into one coverage texture.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orbit::gl {

enum class FontStyle { regular, bold };

inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kDefaultBoldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

/// One glyph placed on a line, in the units of the requested text size.
struct GlyphQuad {
    glm::vec2 topLeft, bottomRight;  ///< Relative to the pen on the baseline; y grows down.
    glm::vec2 uvTopLeft, uvBottomRight;
};

/// CPU side: the coverage bitmap and the metrics. Covers Basic Latin, Latin-1, Latin
/// Extended-A, Cyrillic and common punctuation (U+2010..2026, euro, numero); any other code
/// point draws as '?'.
class FontAtlas {
public:
    FontAtlas();
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    /// Bakes each style at each of `bakeSizes` (pixel heights, ascent to descent).
    bool Load(const std::string& regularPath, const std::string& boldPath, std::string* error,
              std::vector<float> bakeSizes = {18.0f, 34.0f, 64.0f});

    glm::ivec2 Size() const { return size_; }
    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }

    bool HasGlyph(char32_t cp) const;
    float Ascent(float size, FontStyle style = FontStyle::regular) const;
    float LineHeight(float size, FontStyle style = FontStyle::regular) const;
    /// Advance of `cp` following `previous` (0 at the start of a line), kerning included.
    float Advance(char32_t previous, char32_t cp, float size, FontStyle style) const;
    /// Quad of `cp` drawn at `size` from the pen; false for blanks (space) and unknown styles.
    bool Glyph(char32_t cp, float size, FontStyle style, GlyphQuad& out) const;

    /// Width of the widest line of `utf8` ('\n' breaks lines).
    float MeasureWidth(std::string_view utf8, float size, FontStyle style = FontStyle::regular) const;
    /// Breaks lines at spaces so each fits `maxWidth`; a word wider than that keeps a line of
    /// its own. Existing line breaks stay. Meant for when a text changes, not every frame.
    std::string Wrap(std::string_view utf8, float size, float maxWidth, FontStyle style = FontStyle::regular) const;

private:
    struct Face;
    int GlyphSlot(char32_t cp) const;
    const Face* FaceFor(FontStyle style) const;

    std::vector<std::unique_ptr<Face>> faces_;
    std::vector<std::uint8_t> pixels_;
    glm::ivec2 size_{0};
};

}  // namespace orbit::gl
