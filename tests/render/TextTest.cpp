// UTF-8 decoding and the font atlas's coverage and metrics, without GL.
#include "platform/backends/gl/FontAtlas.h"
#include "platform/backends/gl/Utf8.h"

#include <gtest/gtest.h>

#include <vector>

namespace orbit::gl {
namespace {

// DecodeUtf8 takes pos by reference and moves it past what it consumed, so the loop has no
// increment of its own; a decoder that stayed put on a bad byte would hang here. One call appends
// one code point.
std::u32string Decode(std::string_view text) {
    std::u32string out;
    for (std::size_t pos = 0; pos < text.size();) out += DecodeUtf8(text, pos);
    return out;
}

TEST(Utf8Test, DecodesValidAndReplacesMalformedSequences) {
    constexpr char32_t r = kReplacementCharacter;
    // After a bad sequence decoding resumes one byte later, so every rejected byte yields its own
    // replacement: the surrogate ED A0 80 gives three, while C3 followed by 'A' gives one and
    // keeps the 'A'. The literal "a\xFF" "b" is split because the hex escape would otherwise
    // swallow the b.
    const std::vector<std::pair<std::string, std::u32string>> cases = {
        {"Inn", U"Inn"},
        {"\xC3\xA9t\xC3\xA9", U"\u00E9t\u00E9"},
        {"\xD0\x96\xD0\xB0", U"\u0416\u0430"},
        {"\xC5\x81\xC5\xBF", U"\u0141\u017F"},
        {"\xE2\x82\xAC", U"\u20AC"},
        {"\xF0\x9F\x9A\x80", U"\U0001F680"},
        {"a\xFF" "b", {U'a', r, U'b'}},                // not a lead byte
        {"\xE2\x82", {r, r}},                           // cut short
        {"\xC3" "A", {r, U'A'}},                        // continuation missing
        {"\xC0\xAF", {r, r}},                           // overlong '/'
        {"\xED\xA0\x80", {r, r, r}},                    // surrogate
        {"\xF4\x90\x80\x80", {r, r, r, r}},             // beyond U+10FFFF
    };
    for (const auto& [bytes, expected] : cases) EXPECT_EQ(Decode(bytes), expected) << bytes;
}

class FontAtlasTest : public ::testing::Test {
protected:
    // The fonts are loaded once and the atlas is shared by the suite, so glyphs cached by one test
    // are still there in the next. Tests therefore compare against values sampled beforehand, not
    // absolute counts.
    static void SetUpTestSuite() {
        atlas = new FontAtlas();
        ASSERT_TRUE(atlas->Load(kDefaultFontPath, kDefaultBoldFontPath, &error)) << error;
    }
    static void TearDownTestSuite() {
        delete atlas;
        atlas = nullptr;
    }
    static inline FontAtlas* atlas = nullptr;
    static inline std::string error;
};

// Whatever the faces hold is drawn, Hangul through the fallback face; the rest takes '?''s place.
TEST_F(FontAtlasTest, CoversWhatItsFacesHoldAndDrawsTheRestAsQuestionMarks) {
    // Mostly the first and last characters of the Latin and Cyrillic ranges, then punctuation and
    // currency signs, and two Hangul syllables.
    for (char32_t cp : {U' ', U'~', U'\u00A0', U'\u00FF', U'\u0100', U'\u017F', U'\u0400', U'\u04FF', U'Ж', U'ß', U'—', U'«', U'“', U'…', U'€', U'№', U'한', U'국'})
        EXPECT_TRUE(atlas->HasGlyph(cp)) << std::hex << static_cast<unsigned>(cp);
    for (char32_t cp : {U'\u0378', U'\U0010FFFD'})
        EXPECT_FALSE(atlas->HasGlyph(cp)) << std::hex << static_cast<unsigned>(cp);
    // CD B8 is the UTF-8 form of U+0378, an unassigned code point, so it must measure exactly like
    // the question mark that replaces it.
    EXPECT_FLOAT_EQ(atlas->MeasureWidth("\xCD\xB8", 20.0f), atlas->MeasureWidth("?", 20.0f));
    GlyphQuad quad;
    EXPECT_TRUE(atlas->Glyph(U'\u0378', 20.0f, FontStyle::regular, quad));
    // False here means there is nothing to draw, not that the character is missing: HasGlyph
    // accepted the space above.
    EXPECT_FALSE(atlas->Glyph(U' ', 20.0f, FontStyle::regular, quad)) << "a space has no quad";
    // A Hangul syllable is a real glyph, a full square wide, cached once per bake size.
    const std::size_t before = atlas->cachedGlyphs();
    // Sampled after the calls above, so the changes below come from the syllable alone. No other
    // test in this suite draws it, so it cannot be cached already.
    const std::uint64_t version = atlas->version();
    ASSERT_TRUE(atlas->Glyph(U'한', 30.0f, FontStyle::bold, quad));
    EXPECT_EQ(atlas->cachedGlyphs(), before + 1);
    EXPECT_GT(atlas->MeasureWidth("한", 30.0f), atlas->MeasureWidth("?", 30.0f));
    EXPECT_GT(quad.bottomRight.x - quad.topLeft.x, 15.0f);
    EXPECT_NE(atlas->version(), version);
    const std::uint64_t cached = atlas->version();
    // Sizes 30 and 31 must share a bake for this to hold; a size served by another bake would draw
    // the glyph again and change the version.
    ASSERT_TRUE(atlas->Glyph(U'한', 31.0f, FontStyle::bold, quad));
    EXPECT_EQ(atlas->version(), cached) << "the same bake is not drawn twice";
    // The first call hands over a non-empty row range and clears it, so the second reports nothing
    // left to upload.
    const glm::ivec2 rows = atlas->TakeDirtyRows();
    EXPECT_LT(rows.x, rows.y);
    EXPECT_EQ(atlas->TakeDirtyRows(), glm::ivec2(0, 0));
}

TEST_F(FontAtlasTest, MetricsScaleWithSizeAndStyle) {
    const std::string_view text = "Welcome, Привет!";
    const float small = atlas->MeasureWidth(text, 16.0f), large = atlas->MeasureWidth(text, 48.0f);
    EXPECT_GT(small, 50.0f);
    EXPECT_NEAR(large, 3.0f * small, 1e-3f * large);
    EXPECT_GT(atlas->MeasureWidth(text, 16.0f, FontStyle::bold), small);
    EXPECT_NEAR(atlas->LineHeight(20.0f), 20.0f * atlas->LineHeight(1.0f), 1e-4f);
    EXPECT_GE(atlas->LineHeight(20.0f), 20.0f);
    // The width of a multi-line text is that of its widest line, here "abcd".
    EXPECT_FLOAT_EQ(atlas->MeasureWidth("ab\nabcd\nabc", 20.0f), atlas->MeasureWidth("abcd", 20.0f));
    EXPECT_FLOAT_EQ(atlas->MeasureWidth("", 20.0f), 0.0f);
}

// A glyph drawn at any size keeps its proportions, whichever bake serves it, and its quad
// stays inside its own atlas cell.
TEST_F(FontAtlasTest, GlyphQuadsScaleAcrossBakes) {
    GlyphQuad reference;
    ASSERT_TRUE(atlas->Glyph(U'Щ', 64.0f, FontStyle::regular, reference));
    const glm::vec2 referenceSize = reference.bottomRight - reference.topLeft;
    for (float size : {12.0f, 18.0f, 24.0f, 34.0f, 50.0f, 100.0f}) {
        GlyphQuad quad;
        ASSERT_TRUE(atlas->Glyph(U'Щ', size, FontStyle::regular, quad));
        const glm::vec2 quadSize = quad.bottomRight - quad.topLeft;
        // Both sides are divided by their font size, so the tolerance amounts to 2.5 units at the
        // drawn size: about 0.21 at size 12 but 0.025 at size 100.
        EXPECT_NEAR(quadSize.x / size, referenceSize.x / 64.0f, 2.5f / size) << size;
        EXPECT_NEAR(quadSize.y / size, referenceSize.y / 64.0f, 2.5f / size) << size;
        // Quad coordinates are relative to the baseline with y growing downwards, so a negative
        // top lies above it.
        EXPECT_LT(quad.topLeft.y, 0.0f) << "capital letters rise above the baseline";
        for (glm::vec2 uv : {quad.uvTopLeft, quad.uvBottomRight}) {
            EXPECT_GE(uv.x, 0.0f);
            EXPECT_LE(uv.x, 1.0f);
            EXPECT_GE(uv.y, 0.0f);
            EXPECT_LE(uv.y, 1.0f);
        }
    }
}

TEST_F(FontAtlasTest, WrapsAtSpacesToFitTheWidth) {
    const float size = 20.0f;
    // Measured rather than hard-coded, so the cases sit one unit either side of the breaking point
    // whatever the font's metrics are.
    const float width = atlas->MeasureWidth("Добро пожаловать", size);
    struct Case {
        std::string text;
        float maxWidth;
        std::string expected;
    };
    // A break replaces the space it falls on. A word wider than the limit gets a line of its own
    // and is not split, and existing newlines and runs of spaces survive when nothing needs
    // wrapping.
    const std::vector<Case> cases = {
        {"Добро пожаловать в отель", width + 1.0f, "Добро пожаловать\nв отель"},
        {"Добро пожаловать в отель", 1e6f, "Добро пожаловать в отель"},
        {"Добро пожаловать", width, "Добро пожаловать"},  // exactly fitting stays
        {"Добро пожаловать", width - 1.0f, "Добро\nпожаловать"},
        {"a verylongwordindeed b", 10.0f, "a\nverylongwordindeed\nb"},
        {"one\ntwo three", 1e6f, "one\ntwo three"},
        {" lead  double ", 1e6f, " lead  double "},
        {"", 50.0f, ""},
    };
    for (const Case& c : cases) {
        const std::string wrapped = atlas->Wrap(c.text, size, c.maxWidth);
        EXPECT_EQ(wrapped, c.expected) << c.text << " in " << c.maxWidth;
    }
}

TEST(FontAtlasLoadTest, MissingFontFailsWithTheFileName) {
    FontAtlas atlas;
    std::string error;
    EXPECT_FALSE(atlas.Load("/nonexistent/font.ttf", "", &error));
    EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos);
}

}  // namespace
}  // namespace orbit::gl
