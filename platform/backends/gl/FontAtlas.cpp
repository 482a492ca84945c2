// Baking DejaVu Sans with stb_truetype's packer, and the text metrics drawn from it.
#include "platform/backends/gl/FontAtlas.h"

#include "platform/backends/gl/Utf8.h"

#include <algorithm>
#include <fstream>
#include <iterator>

// Static linkage keeps stb's symbols private to this file.
#define STBRP_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <stb_rect_pack.h>
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace orbit::gl {

namespace {

struct Range {
    char32_t first;
    int count;
};

// Basic Latin, Latin-1 Supplement, Latin Extended-A, Cyrillic, and the punctuation that
// translated text keeps using (dashes, curly quotes, bullet, ellipsis, euro, numero).
constexpr Range kRanges[] = {{0x20, 0x7F - 0x20}, {0xA0, 0x100 - 0xA0}, {0x100, 0x180 - 0x100}, {0x400, 0x500 - 0x400},
                             {0x2010, 0x2027 - 0x2010}, {0x20AC, 1}, {0x2116, 1}};
constexpr int kGlyphCount = [] {
    int total = 0;
    for (const Range& range : kRanges) total += range.count;
    return total;
}();
constexpr char32_t kFallback = U'?';
constexpr int kPadding = 2;  // wide enough for bilinear minification of the larger bakes

bool ReadFile(const std::string& path, std::vector<unsigned char>& out) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    out.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !out.empty();
}

}  // namespace

struct FontAtlas::Face {
    struct Bake {
        float size = 0.0f;
        std::vector<stbtt_packedchar> chars;
    };
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float scalePerPixel = 0.0f;  ///< Font units to pixels for a 1-pixel-high line.
    float ascent = 0.0f, descent = 0.0f, lineGap = 0.0f;  ///< Font units.
    std::vector<int> glyphIndex;  ///< Per slot; 0 where the font lacks the glyph.
    std::vector<float> advance;   ///< Per slot, font units.
    std::vector<Bake> bakes;      ///< Ascending size.

    const Bake& BakeFor(float size) const {
        for (const Bake& bake : bakes)
            if (bake.size >= size * 0.95f) return bake;
        return bakes.back();
    }
};

FontAtlas::FontAtlas() = default;
FontAtlas::~FontAtlas() = default;

int FontAtlas::GlyphSlot(char32_t cp) const {
    int base = 0;
    for (const Range& range : kRanges) {
        if (cp >= range.first && cp < range.first + static_cast<char32_t>(range.count))
            return base + static_cast<int>(cp - range.first);
        base += range.count;
    }
    return -1;
}

const FontAtlas::Face* FontAtlas::FaceFor(FontStyle style) const {
    if (faces_.empty()) return nullptr;
    const std::size_t index = style == FontStyle::bold ? 1 : 0;
    return faces_[std::min(index, faces_.size() - 1)].get();
}

bool FontAtlas::Load(const std::string& regularPath, const std::string& boldPath, std::string* error, std::vector<float> bakeSizes) {
    faces_.clear();
    std::sort(bakeSizes.begin(), bakeSizes.end());
    if (bakeSizes.empty() || bakeSizes.front() <= 0.0f) {
        if (error) *error = "font: no bake sizes";
        return false;
    }
    for (const std::string& path : {regularPath, boldPath}) {
        if (path.empty()) continue;
        auto face = std::make_unique<Face>();
        if (!ReadFile(path, face->data) || !stbtt_InitFont(&face->info, face->data.data(), stbtt_GetFontOffsetForIndex(face->data.data(), 0))) {
            if (error) *error = "font: cannot read " + path;
            faces_.clear();
            return false;
        }
        face->scalePerPixel = stbtt_ScaleForPixelHeight(&face->info, 1.0f);
        int ascent = 0, descent = 0, gap = 0;
        stbtt_GetFontVMetrics(&face->info, &ascent, &descent, &gap);
        face->ascent = static_cast<float>(ascent);
        face->descent = static_cast<float>(descent);
        face->lineGap = static_cast<float>(gap);
        for (const Range& range : kRanges) {
            for (int i = 0; i < range.count; ++i) {
                const int glyph = stbtt_FindGlyphIndex(&face->info, static_cast<int>(range.first) + i);
                int advance = 0, bearing = 0;
                stbtt_GetGlyphHMetrics(&face->info, glyph, &advance, &bearing);
                face->glyphIndex.push_back(glyph);
                face->advance.push_back(static_cast<float>(advance));
            }
        }
        faces_.push_back(std::move(face));
    }

    // Grow the atlas until every bake fits.
    for (glm::ivec2 size{1024, 512}; size.x <= 4096 && size.y <= 4096; size.y < size.x ? size.y *= 2 : size.x *= 2) {
        pixels_.assign(static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y), 0);
        stbtt_pack_context context;
        if (!stbtt_PackBegin(&context, pixels_.data(), size.x, size.y, 0, kPadding, nullptr)) break;
        stbtt_PackSetSkipMissingCodepoints(&context, 1);
        bool fits = true;
        for (auto& face : faces_) {
            face->bakes.clear();
            for (float bakeSize : bakeSizes) {
                // Oversampling sharpens small text; large bakes do not need it.
                const unsigned int oversample = bakeSize < 24.0f ? 2 : 1;
                stbtt_PackSetOversampling(&context, oversample, oversample);
                Face::Bake bake;
                bake.size = bakeSize;
                bake.chars.assign(kGlyphCount, stbtt_packedchar{});
                stbtt_pack_range ranges[std::size(kRanges)];
                int offset = 0;
                for (std::size_t r = 0; r < std::size(kRanges); ++r) {
                    ranges[r] = stbtt_pack_range{};
                    ranges[r].font_size = bakeSize;
                    ranges[r].first_unicode_codepoint_in_range = static_cast<int>(kRanges[r].first);
                    ranges[r].num_chars = kRanges[r].count;
                    ranges[r].chardata_for_range = bake.chars.data() + offset;
                    offset += kRanges[r].count;
                }
                if (!stbtt_PackFontRanges(&context, face->data.data(), 0, ranges, static_cast<int>(std::size(kRanges)))) fits = false;
                face->bakes.push_back(std::move(bake));
                if (!fits) break;
            }
            if (!fits) break;
        }
        stbtt_PackEnd(&context);
        if (fits) {
            size_ = size;
            return true;
        }
    }
    if (error) *error = "font: glyphs do not fit a 4096 x 4096 atlas";
    faces_.clear();
    pixels_.clear();
    return false;
}

bool FontAtlas::HasGlyph(char32_t cp) const {
    const Face* face = FaceFor(FontStyle::regular);
    const int slot = GlyphSlot(cp);
    return face && slot >= 0 && face->glyphIndex[static_cast<std::size_t>(slot)] != 0;
}

float FontAtlas::Ascent(float size, FontStyle style) const {
    const Face* face = FaceFor(style);
    return face ? face->ascent * face->scalePerPixel * size : 0.0f;
}

float FontAtlas::LineHeight(float size, FontStyle style) const {
    const Face* face = FaceFor(style);
    return face ? (face->ascent - face->descent + face->lineGap) * face->scalePerPixel * size : 0.0f;
}

float FontAtlas::Advance(char32_t previous, char32_t cp, float size, FontStyle style) const {
    const Face* face = FaceFor(style);
    if (!face) return 0.0f;
    const auto slotOf = [&](char32_t c) {
        int slot = GlyphSlot(c);
        if (slot < 0 || face->glyphIndex[static_cast<std::size_t>(slot)] == 0) slot = GlyphSlot(kFallback);
        return static_cast<std::size_t>(slot);
    };
    const std::size_t slot = slotOf(cp);
    float units = face->advance[slot];
    if (previous != 0) units += static_cast<float>(stbtt_GetGlyphKernAdvance(&face->info, face->glyphIndex[slotOf(previous)], face->glyphIndex[slot]));
    return units * face->scalePerPixel * size;
}

bool FontAtlas::Glyph(char32_t cp, float size, FontStyle style, GlyphQuad& out) const {
    const Face* face = FaceFor(style);
    if (!face) return false;
    int slot = GlyphSlot(cp);
    if (slot < 0 || face->glyphIndex[static_cast<std::size_t>(slot)] == 0) slot = GlyphSlot(kFallback);
    const Face::Bake& bake = face->BakeFor(size);
    const stbtt_packedchar& pc = bake.chars[static_cast<std::size_t>(slot)];
    if (pc.x1 <= pc.x0 || pc.y1 <= pc.y0) return false;
    const float k = size / bake.size;
    const glm::vec2 texel = 1.0f / glm::vec2(size_);
    out.topLeft = glm::vec2(pc.xoff, pc.yoff) * k;
    out.bottomRight = glm::vec2(pc.xoff2, pc.yoff2) * k;
    out.uvTopLeft = glm::vec2(pc.x0, pc.y0) * texel;
    out.uvBottomRight = glm::vec2(pc.x1, pc.y1) * texel;
    return true;
}

float FontAtlas::MeasureWidth(std::string_view utf8, float size, FontStyle style) const {
    float widest = 0.0f, line = 0.0f;
    char32_t previous = 0;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const char32_t cp = DecodeUtf8(utf8, pos);
        if (cp == U'\n') {
            widest = std::max(widest, line);
            line = 0.0f;
            previous = 0;
            continue;
        }
        line += Advance(previous, cp, size, style);
        previous = cp;
    }
    return std::max(widest, line);
}

std::string FontAtlas::Wrap(std::string_view utf8, float size, float maxWidth, FontStyle style) const {
    std::string out;
    out.reserve(utf8.size() + 8);
    std::size_t lineStart = 0;
    while (lineStart <= utf8.size()) {
        const std::size_t lineEnd = std::min(utf8.find('\n', lineStart), utf8.size());
        const std::string_view line = utf8.substr(lineStart, lineEnd - lineStart);
        std::size_t outLineStart = out.size();
        std::size_t wordStart = 0;
        for (bool first = true; wordStart <= line.size(); first = false) {
            const std::size_t wordEnd = std::min(line.find(' ', wordStart), line.size());
            const std::string_view word = line.substr(wordStart, wordEnd - wordStart);
            if (!first) {
                const std::string candidate = out.substr(outLineStart) + " " + std::string(word);
                if (MeasureWidth(candidate, size, style) > maxWidth) {
                    out += '\n';
                    outLineStart = out.size();
                } else {
                    out += ' ';
                }
            }
            out += word;
            wordStart = wordEnd + 1;
        }
        if (lineEnd < utf8.size()) out += '\n';
        lineStart = lineEnd + 1;
    }
    return out;
}

}  // namespace orbit::gl
