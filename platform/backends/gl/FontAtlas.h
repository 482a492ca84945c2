// Glyphs of DejaVu Sans (regular and bold), with a Hangul fallback face, rasterised with stb_truetype as texts need them.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orbit::gl {

enum class FontStyle { regular, bold };

inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kDefaultBoldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// For what DejaVu lacks (Hangul above all); optional: without it those code points draw as '?'.
inline constexpr const char* kDefaultFallbackFontPath = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";
inline constexpr const char* kDefaultFallbackBoldFontPath = "/usr/share/fonts/truetype/nanum/NanumGothicBold.ttf";

/// One glyph placed on a line, in the units of the requested text size.
struct GlyphQuad {
    glm::vec2 topLeft, bottomRight;  ///< Relative to the pen on the baseline; y grows down.
    glm::vec2 uvTopLeft, uvBottomRight;
};

/// A text laid out to fit a box: wrapped at spaces, then made smaller until every line fits.
struct FittedText {
    std::string text;  ///< With the line breaks that wrapping added.
    float size = 0;    ///< The size it fits at.
    bool fits = false; ///< False when even the smallest allowed size overflows the box.
};

/// CPU side: the coverage bitmap and the metrics. Glyphs are rasterised into the bitmap the first
/// time they are drawn at a bake size, so any script the faces cover can be shown; a code point
/// no face has draws as '?'. version() changes whenever the bitmap does.
class FontAtlas {
public:
    FontAtlas();
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    /// Glyphs are cached at each of `bakeSizes` (pixel heights, ascent to descent). The fallback
    /// faces are optional: missing files leave them out.
    bool Load(const std::string& regularPath, const std::string& boldPath, std::string* error,
              std::vector<float> bakeSizes = {18.0f, 34.0f, 64.0f},
              const std::string& fallbackPath = kDefaultFallbackFontPath,
              const std::string& fallbackBoldPath = kDefaultFallbackBoldFontPath);

    glm::ivec2 Size() const { return size_; }
    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
    std::uint64_t version() const { return version_; }
    /// Rows changed since the last call, as [first, end); empty when none. For partial uploads.
    glm::ivec2 TakeDirtyRows() const;
    std::size_t cachedGlyphs() const { return cache_.size(); }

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
    /// A wrap of the same number of lines as Wrap's at maxWidth, its lines as even as the words allow.
    std::string Balance(std::string_view utf8, float size, float maxWidth, int lines, FontStyle style = FontStyle::regular) const;
    /// Wraps to the box's width, then shrinks in small steps down to minScale of `size` until the
    /// lines fit the box both ways.
    FittedText Fit(std::string_view utf8, float size, glm::vec2 box, FontStyle style = FontStyle::regular,
                   float minScale = 0.5f) const;

private:
    struct Face;
    struct Packed {
        bool baked = false;
        bool blank = false;
        std::uint16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  ///< Cell in the bitmap, pixels.
        float xoff = 0, yoff = 0, xoff2 = 0, yoff2 = 0; ///< Quad at the bake size.
    };
    struct Resolved {
        int face = -1;  ///< Index into faces_; -1 when nothing covers it.
        int glyph = 0;
        float advance = 0;  ///< Font units of its face.
        std::vector<Packed> bakes;
    };
    const Resolved& Resolve(char32_t cp, FontStyle style) const;
    const Face* FaceFor(FontStyle style) const;
    bool Rasterise(const Resolved& r, std::size_t bake, Packed& out) const;

    std::vector<std::unique_ptr<Face>> faces_;  ///< regular, bold, then the fallbacks if present.
    int fallbackRegular_ = -1, fallbackBold_ = -1;
    std::vector<float> bakeSizes_;
    mutable std::unordered_map<std::uint32_t, Resolved> cache_;
    mutable std::vector<std::uint8_t> pixels_;
    glm::ivec2 size_{0};
    mutable std::uint64_t version_ = 0;
    mutable int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    mutable int dirtyFirst_ = 0, dirtyEnd_ = 0;
    mutable bool fullLogged_ = false;
};

}  // namespace orbit::gl
