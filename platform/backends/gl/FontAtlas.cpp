// Rasterising glyphs with stb_truetype into a shelf-packed coverage bitmap as they are needed, and the text metrics.
#include "platform/backends/gl/FontAtlas.h"

#include "platform/Log.h"
#include "platform/backends/gl/Utf8.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

// Static linkage keeps stb's symbols private to this file.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace orbit::gl {

namespace {

// Resolve falls back to this character when neither of the two faces it tries has a glyph.
constexpr char32_t kFallback = U'?';
constexpr int kPadding = 2;  // wide enough for bilinear minification of the larger bakes
// Every script the game shows fits many times over; a full bitmap draws further new glyphs as nothing.
constexpr glm::ivec2 kAtlasSize{2048, 2048};

// In one read: a byte at a time, the four faces (11 MB with the Hangul ones) cost a start some 10 ms.
bool ReadFile(const std::string& path, std::vector<unsigned char>& out) {
    // Opening at the end makes tellg give the file's size. The test below turns away an empty file
    // as well as a failed tellg, which gives -1.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return false;
    const std::streamoff size = file.tellg();
    if (size <= 0) return false;
    out.resize(static_cast<std::size_t>(size));
    file.seekg(0);
    return static_cast<bool>(file.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size)));
}

}  // namespace

// One opened font file. info keeps pointing into data, so the bytes must stay put and unchanged
// for as long as the face is used.
struct FontAtlas::Face {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float scalePerPixel = 0.0f;  ///< Font units to pixels for a 1-pixel-high line.
    float ascent = 0.0f, descent = 0.0f, lineGap = 0.0f;  ///< Font units.

    bool Open(const std::string& path) {
        if (!ReadFile(path, data) || !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) return false;
        // The scale is linear in the pixel height, so one value serves every size. With an ascent
        // of 800 and a descent of -200 it is 1/1000, and at size 20 the ascent comes to 800 *
        // 0.001 * 20 = 16 pixels.
        scalePerPixel = stbtt_ScaleForPixelHeight(&info, 1.0f);
        int a = 0, d = 0, gap = 0;
        stbtt_GetFontVMetrics(&info, &a, &d, &gap);
        ascent = static_cast<float>(a);
        descent = static_cast<float>(d);
        lineGap = static_cast<float>(gap);
        return true;
    }
};

// Constructor and destructor are defined here because faces_ owns Face objects, and Face is a
// complete type only in this file.
FontAtlas::FontAtlas() = default;
FontAtlas::~FontAtlas() = default;

// Gives the style's own face for line metrics, even where single glyphs come from a fallback. Load
// puts regular at 0 and bold at 1; after a failed Load there are no faces and this is null.
const FontAtlas::Face* FontAtlas::FaceFor(FontStyle style) const {
    if (faces_.empty()) return nullptr;
    const std::size_t index = style == FontStyle::bold ? 1 : 0;
    return faces_[std::min(index, std::size_t(1))].get();
}

// Starts over with new fonts and an empty bitmap. Faces are stored as regular, bold, then
// whichever fallbacks open. On failure faces_ is left empty, which the metric and glyph queries
// answer with zero or false.
bool FontAtlas::Load(const std::string& regularPath, const std::string& boldPath, std::string* error, std::vector<float> bakeSizes,
                     const std::string& fallbackPath, const std::string& fallbackBoldPath) {
    faces_.clear();
    cache_.clear();
    fallbackRegular_ = fallbackBold_ = -1;
    // Ascending order lets the test below check only the smallest size, and lets Glyph take the
    // first bake that is large enough.
    std::sort(bakeSizes.begin(), bakeSizes.end());
    if (bakeSizes.empty() || bakeSizes.front() <= 0.0f) {
        if (error) *error = "font: no bake sizes";
        return false;
    }
    bakeSizes_ = bakeSizes;
    // Without a bold path the regular file is opened a second time, so index 1 exists after every
    // successful load.
    for (const std::string& path : {regularPath, boldPath.empty() ? regularPath : boldPath}) {
        auto face = std::make_unique<Face>();
        if (path.empty() || !face->Open(path)) {
            if (error) *error = "font: cannot read " + path;
            faces_.clear();
            return false;
        }
        faces_.push_back(std::move(face));
    }
    // Fallbacks are optional: one that has no path or does not open leaves its slot at -1 and the
    // load goes on.
    for (int* slot : {&fallbackRegular_, &fallbackBold_}) {
        const std::string& path = slot == &fallbackRegular_ ? fallbackPath : fallbackBoldPath;
        auto face = std::make_unique<Face>();
        if (path.empty() || !face->Open(path)) continue;
        *slot = static_cast<int>(faces_.size());
        faces_.push_back(std::move(face));
    }
    // A style without a fallback of its own borrows the other's. Both stay -1 when neither opened,
    // and Resolve skips negative indices.
    if (fallbackBold_ < 0) fallbackBold_ = fallbackRegular_;
    if (fallbackRegular_ < 0) fallbackRegular_ = fallbackBold_;
    size_ = kAtlasSize;
    pixels_.assign(static_cast<std::size_t>(size_.x) * static_cast<std::size_t>(size_.y), 0);
    shelfX_ = shelfY_ = shelfHeight_ = 0;
    // The whole cleared bitmap counts as changed, so the next TakeDirtyRows reports all its rows.
    dirtyFirst_ = 0;
    dirtyEnd_ = size_.y;
    ++version_;
    return true;
}

// Hands over the changed rows, first included and end excluded, and forgets them. Equal values
// mean nothing changed. A second call does not repeat the range, so the caller has to use what it
// gets.
glm::ivec2 FontAtlas::TakeDirtyRows() const {
    const glm::ivec2 rows(dirtyFirst_, dirtyEnd_);
    dirtyFirst_ = dirtyEnd_ = 0;
    return rows;
}

// Finds face, glyph and advance once per character and style, then answers from the cache. The key
// keeps the styles apart: 'A' is 65, so regular is 130 and bold 131.
const FontAtlas::Resolved& FontAtlas::Resolve(char32_t cp, FontStyle style) const {
    const std::uint32_t key = static_cast<std::uint32_t>(cp) * 2u + (style == FontStyle::bold ? 1u : 0u);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    Resolved r;
    const int own = style == FontStyle::bold ? 1 : 0;
    const int fallback = style == FontStyle::bold ? fallbackBold_ : fallbackRegular_;
    for (int face : {own, fallback}) {
        if (face < 0 || face >= static_cast<int>(faces_.size())) continue;
        const int glyph = stbtt_FindGlyphIndex(&faces_[static_cast<std::size_t>(face)]->info, static_cast<int>(cp));
        // Index 0 is the font's missing-glyph shape, so it counts as not found and the next face
        // is tried. Only character 0 itself accepts it.
        if (glyph != 0 || cp == 0) {
            r.face = face;
            r.glyph = glyph;
            break;
        }
    }
    if (r.face < 0) {
        // The entry for '?' is copied under the missing character's key, so the search is not
        // repeated. '?' itself skips this line, which ends the recursion, and takes the
        // missing-glyph shape of the style's own face.
        if (cp != kFallback) return cache_.emplace(key, Resolve(kFallback, style)).first->second;
        r.face = own;
        r.glyph = stbtt_FindGlyphIndex(&faces_[static_cast<std::size_t>(own)]->info, static_cast<int>(cp));
    }
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&faces_[static_cast<std::size_t>(r.face)]->info, r.glyph, &advance, &bearing);
    r.advance = static_cast<float>(advance);
    r.bakes.resize(bakeSizes_.size());
    return cache_.emplace(key, std::move(r)).first->second;
}

// Draws one glyph at one bake size into the next free place of the current shelf. Returns false
// only when the bitmap has no room; a glyph without ink succeeds as blank and takes no space.
bool FontAtlas::Rasterise(const Resolved& r, std::size_t bake, Packed& out) const {
    const Face& face = *faces_[static_cast<std::size_t>(r.face)];
    const float scale = stbtt_ScaleForPixelHeight(&face.info, bakeSizes_[bake]);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&face.info, r.glyph, scale, scale, &x0, &y0, &x1, &y1);
    // Set before any return, so blank glyphs and those that found no room are not tried again on
    // every draw.
    out.baked = true;
    const int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0 || stbtt_IsGlyphEmpty(&face.info, r.glyph)) {
        out.blank = true;
        return true;
    }
    // Opens a new shelf when the row is full: at shelfX_ 2030 a glyph 20 wide would need 2052 of
    // 2048 columns. After a tallest glyph of 20 rows, shelfHeight_ is 22 and the next shelf starts
    // 24 rows further down.
    if (shelfX_ + w + kPadding > size_.x) {
        shelfY_ += shelfHeight_ + kPadding;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    if (w + kPadding > size_.x || shelfY_ + h + kPadding > size_.y) {
        if (!fullLogged_) Log::Warn("font: glyph cache full; further new glyphs are left out");
        fullLogged_ = true;
        out.blank = true;
        return false;
    }
    // The padding lies to the left and above, so glyphs on the first shelf and in the first column
    // also keep clear of the bitmap's edge.
    const int px = shelfX_ + kPadding, py = shelfY_ + kPadding;
    stbtt_MakeGlyphBitmap(&face.info, pixels_.data() + static_cast<std::size_t>(py) * size_.x + px, w, h, size_.x, scale, scale, r.glyph);
    shelfX_ += w + kPadding;
    shelfHeight_ = std::max(shelfHeight_, h + kPadding);
    out.x0 = static_cast<std::uint16_t>(px);
    out.y0 = static_cast<std::uint16_t>(py);
    out.x1 = static_cast<std::uint16_t>(px + w);
    out.y1 = static_cast<std::uint16_t>(py + h);
    // Offsets are in bake pixels from the pen position on the baseline with y pointing down, so
    // yoff is negative for ink above the baseline.
    out.xoff = static_cast<float>(x0);
    out.yoff = static_cast<float>(y0);
    out.xoff2 = static_cast<float>(x1);
    out.yoff2 = static_cast<float>(y1);
    // An empty range is replaced, not merged: its 0 would otherwise win the min and mark every row
    // from the top as changed.
    if (dirtyEnd_ <= dirtyFirst_) {
        dirtyFirst_ = py;
        dirtyEnd_ = py + h;
    } else {
        dirtyFirst_ = std::min(dirtyFirst_, py);
        dirtyEnd_ = std::max(dirtyEnd_, py + h);
    }
    ++version_;
    return true;
}

bool FontAtlas::HasGlyph(char32_t cp) const {
    if (faces_.empty()) return false;
    for (int face : {0, fallbackRegular_})
        if (face >= 0 && stbtt_FindGlyphIndex(&faces_[static_cast<std::size_t>(face)]->info, static_cast<int>(cp)) != 0) return true;
    return false;
}

float FontAtlas::Ascent(float size, FontStyle style) const {
    const Face* face = FaceFor(style);
    return face ? face->ascent * face->scalePerPixel * size : 0.0f;
}

// The descent is negative below the baseline, so subtracting it adds to the height. Ascent 800,
// descent -200 and gap 90 give 1090 * 0.001 * 20 = 21.8 pixels at size 20.
float FontAtlas::LineHeight(float size, FontStyle style) const {
    const Face* face = FaceFor(style);
    return face ? (face->ascent - face->descent + face->lineGap) * face->scalePerPixel * size : 0.0f;
}

// The pen movement for cp, including kerning against the character before it. Pass 0 as previous
// at the start of a line.
float FontAtlas::Advance(char32_t previous, char32_t cp, float size, FontStyle style) const {
    if (faces_.empty()) return 0.0f;
    const Resolved& r = Resolve(cp, style);
    const Face& face = *faces_[static_cast<std::size_t>(r.face)];
    float units = r.advance;
    if (previous != 0) {
        const Resolved& p = Resolve(previous, style);
        // Glyph indices and font units belong to one face, so a pair split between a face and its
        // fallback gets no kerning.
        if (p.face == r.face) units += static_cast<float>(stbtt_GetGlyphKernAdvance(&face.info, p.glyph, r.glyph));
    }
    return units * face.scalePerPixel * size;
}

// Gives the quad relative to the pen and its place in the bitmap, drawing the glyph there on first
// use. False means there is nothing to draw, as for a space; Advance still gives the width to move
// by.
bool FontAtlas::Glyph(char32_t cp, float size, FontStyle style, GlyphQuad& out) const {
    if (faces_.empty()) return false;
    const Resolved& r = Resolve(cp, style);
    // Sizes beyond every bake use the largest, scaled up. Otherwise the smallest bake of at least
    // 95% of the size wins: with bakes 32 and 64, size 33 needs 31.35 and takes 32, while 34 needs
    // 32.3 and takes 64.
    std::size_t bake = bakeSizes_.size() - 1;
    for (std::size_t i = 0; i < bakeSizes_.size(); ++i)
        if (bakeSizes_[i] >= size * 0.95f) {
            bake = i;
            break;
        }
    // The cache entry is stable: unordered_map keeps its elements where they are as it grows.
    Packed& pc = const_cast<Resolved&>(r).bakes[bake];
    if (!pc.baked) Rasterise(r, bake, pc);
    if (pc.blank) return false;
    const float k = size / bakeSizes_[bake];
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
    // DecodeUtf8 moves pos forward, which is why the loop has no step of its own.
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

// Fills lines greedily and keeps the line breaks already in the text. A word wider than maxWidth
// is not split and sticks out, so callers that care must measure the result.
std::string FontAtlas::Wrap(std::string_view utf8, float size, float maxWidth, FontStyle style) const {
    std::string out;
    out.reserve(utf8.size() + 8);
    std::size_t lineStart = 0;
    // The <= gives empty text and a trailing line break one last empty line; lineStart then passes
    // the end and the loop stops.
    while (lineStart <= utf8.size()) {
        const std::size_t lineEnd = std::min(utf8.find('\n', lineStart), utf8.size());
        const std::string_view line = utf8.substr(lineStart, lineEnd - lineStart);
        std::size_t outLineStart = out.size();
        std::size_t wordStart = 0;
        for (bool first = true; wordStart <= line.size(); first = false) {
            const std::size_t wordEnd = std::min(line.find(' ', wordStart), line.size());
            const std::string_view word = line.substr(wordStart, wordEnd - wordStart);
            if (!first) {
                // The whole line is measured again with the word added, so kerning around the
                // space counts. At 10 pixels a character, "aa bb" just fits in 50 and "cc" moves
                // to the next line.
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

// The narrowest wrap with as many lines as the widest one: "Blijf hier staan / om te bouwen", not a lone word
// left on the last line. Found by halving the width between the widest word and the box.
std::string FontAtlas::Balance(std::string_view utf8, float size, float maxWidth, int lines, FontStyle style) const {
    auto count = [](const std::string& t) { return 1 + static_cast<int>(std::count(t.begin(), t.end(), '\n')); };
    // The full-width wrap is the answer if no narrower one qualifies.
    std::string best = Wrap(utf8, size, maxWidth, style);
    float lo = 0, hi = maxWidth;
    // Stops once the range is within a pixel, or after 12 halvings. A width of 400 takes 9, ending
    // at about 0.78.
    for (int i = 0; i < 12 && hi - lo > 1.0f; ++i) {
        const float mid = (lo + hi) * 0.5f;
        std::string t = Wrap(utf8, size, mid, style);
        // The line count alone is not enough: a width below the longest word can give the same
        // count with that word sticking out.
        if (count(t) == lines && MeasureWidth(t, size, style) <= mid + 0.5f) {
            hi = mid;
            best = std::move(t);
        } else {
            lo = mid;
        }
    }
    return best;
}

// Tries sizes from the wanted one downwards, 5% at a time, until the text fits the box. At the
// smallest size it returns the text anyway with fits false. Size 40 with minScale 0.9 tries 40,
// 38, 36.1 and 36.
FittedText FontAtlas::Fit(std::string_view utf8, float size, glm::vec2 box, FontStyle style, float minScale) const {
    FittedText fitted;
    // The lower clamp keeps the smallest size above zero for a positive size, which bounds the
    // number of tries.
    const float smallest = size * std::clamp(minScale, 0.05f, 1.0f);
    for (float s = size;; s = std::max(s * 0.95f, smallest)) {
        fitted.size = s;
        fitted.text = MeasureWidth(utf8, s, style) > box.x ? Wrap(utf8, s, box.x, style) : std::string(utf8);
        const int lines = 1 + static_cast<int>(std::count(fitted.text.begin(), fitted.text.end(), '\n'));
        // Only text that had to be wrapped is balanced; text whose own lines already fit keeps its
        // breaks as written.
        if (lines > 1 && MeasureWidth(utf8, s, style) > box.x) fitted.text = Balance(utf8, s, box.x, lines, style);
        fitted.fits = MeasureWidth(fitted.text, s, style) <= box.x + 0.5f && lines * LineHeight(s, style) <= box.y + 0.5f;
        if (fitted.fits || s <= smallest) return fitted;
    }
}

}  // namespace orbit::gl
