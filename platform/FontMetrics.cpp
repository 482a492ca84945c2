// Text widths from the interface font's own tables, read with stb_truetype.
#include "platform/FontMetrics.h"

#include <algorithm>
#include <fstream>
#include <iterator>

// Static, so these copies never meet the renderer's own stb_truetype in one link.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace orbit {

namespace {
// Measures UTF-8 text without a renderer. The constructor loads a regular and a bold face plus
// optional fallbacks; Width then decodes the text one code point at a time, has Resolve choose a
// face and glyph for each, and adds up advances and kerning. Font units become pixels through the
// scale of the face that supplied the glyph. Resolved glyphs stay in cache_, which const calls
// fill as they go. Without the two main faces, widths and line heights fall back to fixed
// proportions of the size.
constexpr const char* kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* kFallbackRegular = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";
constexpr const char* kFallbackBold = "/usr/share/fonts/truetype/nanum/NanumGothicBold.ttf";
constexpr char32_t kReplacement = 0xFFFD;

// One code point; malformed bytes give U+FFFD and move on by one.
char32_t Decode(std::string_view s, size_t& pos) {
  const auto at = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = at(pos);
  int length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
  if (length == 1) return ++pos, lead;
  if (length == 0 || pos + size_t(length) > s.size()) return ++pos, kReplacement;
  // The mask keeps the lead's payload bits: for C3 A9, 0xC3 & 0x1F is 3, and (3 << 6) | 0x29 gives
  // U+00E9.
  char32_t cp = lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    if ((at(pos + size_t(i)) & 0xC0) != 0x80) return ++pos, kReplacement;
    cp = (cp << 6) | (at(pos + size_t(i)) & 0x3F);
  }
  pos += size_t(length);
  return cp;
}
}  // namespace

struct FontMetrics::Face {
  std::vector<unsigned char> data;
  // Holds a pointer into data, so those bytes must stay put and unchanged while the face is in
  // use.
  stbtt_fontinfo info{};
  float scalePerPixel = 0;  ///< Font units to pixels for a 1-pixel-high text.
  float lineUnits = 0;      ///< Ascent - descent + line gap.

  bool Open(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    data.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (data.empty() || !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) return false;
    scalePerPixel = stbtt_ScaleForPixelHeight(&info, 1.0f);
    int a = 0, d = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &a, &d, &gap);
    // Descent is normally negative, so subtracting it adds the depth below the baseline: 1900,
    // -500 and 240 give 2640 units.
    lineUnits = float(a - d + gap);
    return true;
  }
};

const FontMetrics& FontMetrics::Default() {
  static const FontMetrics metrics(kRegular, kBold, kFallbackRegular, kFallbackBold);
  return metrics;
}

FontMetrics::FontMetrics(const std::string& regular, const std::string& bold, const std::string& fallbackRegular,
                         const std::string& fallbackBold) {
  auto open = [this](const std::string& path) {
    auto f = std::make_unique<Face>();
    if (path.empty() || !f->Open(path)) return -1;
    faces_.push_back(std::move(f));
    return int(faces_.size()) - 1;
  };
  regular_ = open(regular);
  bold_ = open(bold);
  // Regular and bold stand or fall together, while a missing fallback just keeps its -1 and
  // Resolve skips it.
  if (regular_ < 0 || bold_ < 0) {
    faces_.clear();
    regular_ = bold_ = -1;
    return;
  }
  fallbackRegular_ = open(fallbackRegular);
  fallbackBold_ = open(fallbackBold);
}

FontMetrics::~FontMetrics() = default;

const FontMetrics::Face* FontMetrics::FaceFor(bool bold) const {
  const int i = bold ? bold_ : regular_;
  return i >= 0 ? faces_[size_t(i)].get() : nullptr;
}

// Needs the main faces open, which Width checks first; otherwise the '?' case would index faces_
// with -1.
const FontMetrics::Glyph& FontMetrics::Resolve(char32_t cp, bool bold) const {
  // The low bit holds the weight, so 'A' (65) is 130 in regular and 131 in bold.
  const uint32_t key = uint32_t(cp) * 2u + (bold ? 1u : 0u);
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  Glyph g;
  const int own = bold ? bold_ : regular_;
  for (int face : {own, bold ? fallbackBold_ : fallbackRegular_}) {
    if (face < 0) continue;
    const int index = stbtt_FindGlyphIndex(&faces_[size_t(face)]->info, int(cp));
    if (index != 0) {
      g.face = face;
      g.index = index;
      break;
    }
  }
  // What no face has is drawn as '?'.
  if (g.face < 0) {
    // The '?' result is stored under the missing code point's key too, so the search runs once;
    // '?' itself takes the branch below, which ends the recursion.
    if (cp != U'?') return cache_.emplace(key, Resolve(U'?', bold)).first->second;
    g.face = own;
  }
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&faces_[size_t(g.face)]->info, g.index, &advance, &bearing);
  g.advance = float(advance);
  return cache_.emplace(key, g).first->second;
}

float FontMetrics::Width(std::string_view utf8, float size, bool bold) const {
  float widest = 0, line = 0;
  const Glyph* previous = nullptr;
  for (size_t pos = 0; pos < utf8.size();) {
    const char32_t cp = Decode(utf8, pos);
    if (cp == U'\n') {
      widest = std::max(widest, line);
      line = 0;
      previous = nullptr;
      continue;
    }
    if (!available()) {
      line += 0.6f * size;
      continue;
    }
    const Glyph& g = Resolve(cp, bold);
    const Face& face = *faces_[size_t(g.face)];
    float units = g.advance;
    // Glyph indices mean something only within their own face, so a pair that spans main and
    // fallback gets no kerning.
    if (previous && previous->face == g.face) units += float(stbtt_GetGlyphKernAdvance(&face.info, previous->index, g.index));
    line += units * face.scalePerPixel * size;
    // Points into cache_, so entries must keep their address when later glyphs are added.
    previous = &g;
  }
  // Counts the last line, which has no newline to close it.
  return std::max(widest, line);
}

float FontMetrics::LineHeight(float size, bool bold) const {
  const Face* face = FaceFor(bold);
  // With a line gap of 0 this equals size, because the scale maps ascent minus descent to one
  // pixel; without a face, size 10 gives 12.
  return face ? face->lineUnits * face->scalePerPixel * size : 1.2f * size;
}

}  // namespace orbit
