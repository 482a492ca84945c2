// The UI renderer drawn offscreen: panels over the scene, text layout, fills, sprites, PNG output.
#include "render/RenderFixture.h"

#include "platform/backends/gl/Utf8.h"

#include <cstdio>
#include <filesystem>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace orbit::gl::testing {
namespace {

using UiRendererTest = RenderFixture;

// The panel's blue has a luminance far below 200, so a search with that threshold finds the white
// text on it and ignores the panel.
constexpr glm::vec4 kWhite{1.0f};
constexpr glm::vec4 kPanel{0.1f, 0.3f, 0.9f, 1.0f};

/// Columns and rows holding pixels brighter than `threshold` within [from, to).
struct Ink {
    // `right` and `bottom` are one past the last bright pixel, so `right - left` is a width. The
    // starting values lie beyond any real coordinate on the wrong side, so the first pixel found
    // sets all four.
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
    int pixels = 0;
    bool Any() const { return pixels > 0; }
    float CentreX() const { return 0.5f * static_cast<float>(left + right + 1); }
};

// `to` is cut down to the image, which lets the huge default stand for the whole picture. `from`
// is used as given and must not be negative.
Ink FindInk(const Image& image, glm::ivec2 from = {0, 0}, glm::ivec2 to = {1 << 20, 1 << 20}, float threshold = 100.0f) {
    Ink ink;
    to = glm::min(to, image.size);
    for (int y = from.y; y < to.y; ++y)
        for (int x = from.x; x < to.x; ++x)
            if (Luminance(image.At(x, y)) > threshold) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x + 1);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y + 1);
                ++ink.pixels;
            }
    return ink;
}

// The HUD corner as the game draws it: a rounded panel with a label over the 3D frame, all in
// one UI draw call.
TEST_F(UiRendererTest, PanelAndTextAtTopLeftOverTheScene) {
    renderer().environment.starDensity = 0.0f;  // only the UI may be bright
    Camera camera;
    // The callback draws the interface after the scene and before the picture is read, so both
    // appear in `image`.
    const Image image = Frame(camera, {}, [&] {
        ui().Begin(viewport);
        ui().DrawRect({8, 8}, {160, 44}, kPanel, 12.0f);
        ui().DrawText("Coins 120", {20, 16}, 24.0f, kWhite, TextAlign::left, FontStyle::bold);
        ui().End();
    });
    EXPECT_EQ(ui().LastStats().drawCalls, 1);
    EXPECT_EQ(ui().LastStats().quads, 1 + 8);  // the panel and eight glyphs; the space has none

    // The point (160, 30) lies inside the panel, which spans x from 8 to 168, and to the right of
    // the text, so the mean is the pure panel colour.
    const glm::vec3 panel = MeanAround(image, {160, 30});
    EXPECT_NEAR(panel.x, 0.1f * 255, 3);
    EXPECT_NEAR(panel.z, 0.9f * 255, 3);
    // The corner's arc has its centre at (20, 20) and a radius of 12, while this pixel is about 16
    // away from it. The midpoint of the left edge has no arc and must be filled.
    EXPECT_LT(Luminance(image.At(8, 8)), 30.0f) << "corner should be rounded off";
    EXPECT_GT(Luminance(image.At(8, 30)), 40.0f) << "edge midpoint belongs to the panel";

    const Ink text = FindInk(image, {8, 8}, {168, 52}, 200.0f);
    ASSERT_TRUE(text.Any()) << "no text drawn";
    // The ink may start a few pixels off the anchor because glyphs carry some empty space at their
    // sides. The width below gets a tolerance for the same reason.
    EXPECT_NEAR(text.left, 20, 3);
    EXPECT_NEAR(text.right - text.left, ui().MeasureText("Coins 120", 24.0f, FontStyle::bold), 4.0f);
    EXPECT_GE(text.top, 16);
    EXPECT_LE(text.bottom, 16 + static_cast<int>(ui().LineHeight(24.0f)));
    // The area below the panel must stay below a luminance of 60. The stars were switched off
    // above so that they cannot count as stray ink.
    const Ink stray = FindInk(image, {0, 60}, {400, 240}, 60.0f);
    EXPECT_FALSE(stray.Any()) << "nothing else is drawn " << stray.left << "," << stray.top << " " << stray.pixels;
}

TEST_F(UiRendererTest, TextAlignsOnItsAnchor) {
    // The accented letters take two bytes each in UTF-8, so measuring and drawing have to step
    // through characters and not bytes to agree on the width.
    const char* text = "Hotel Ñandú";
    const float width = ui().MeasureText(text, 28.0f);
    ASSERT_GT(width, 100.0f);
    for (TextAlign align : {TextAlign::left, TextAlign::center, TextAlign::right}) {
        const Ink ink = FindInk(UiFrame([&](UiRenderer& u) { u.DrawText(text, {200, 100}, 28.0f, kWhite, align); }));
        ASSERT_TRUE(ink.Any());
        // The part of the ink that belongs on the anchor depends on the alignment: the left edge,
        // the middle or the right edge. It must be near x = 200 in each case.
        const float anchor = align == TextAlign::left ? static_cast<float>(ink.left)
                             : align == TextAlign::center ? ink.CentreX()
                                                          : static_cast<float>(ink.right);
        EXPECT_NEAR(anchor, 200.0f, 3.0f) << static_cast<int>(align);
        EXPECT_NEAR(static_cast<float>(ink.right - ink.left), width, 4.0f);
    }
}

TEST_F(UiRendererTest, LinesStackByLineHeightAndAlignEachOnItsOwn) {
    const float size = 20.0f;
    // One very wide and one very narrow line make the alignment visible. If the block were centred
    // as a whole with its lines flush left, the second line's centre would lie far left of 200.
    const Image image = UiFrame([&](UiRenderer& u) { u.DrawText("WWWWWW\nII", {200, 40}, size, kWhite, TextAlign::center); });
    const int lineHeight = static_cast<int>(std::round(ui().LineHeight(size)));
    const Ink first = FindInk(image, {0, 40}, {400, 40 + lineHeight});
    const Ink second = FindInk(image, {0, 40 + lineHeight}, {400, 40 + 2 * lineHeight});
    ASSERT_TRUE(first.Any());
    ASSERT_TRUE(second.Any());
    // Both lines consist of capitals with the same top edge, so the distance between their tops is
    // the line height itself.
    EXPECT_NEAR(second.top - first.top, lineHeight, 1);
    EXPECT_NEAR(first.CentreX(), 200.0f, 3.0f);
    EXPECT_NEAR(second.CentreX(), 200.0f, 3.0f);
    EXPECT_LT(second.right - second.left, (first.right - first.left) / 3);
}

struct ScriptCase {
    const char* name;
    const char* text;
};

void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

class ScriptTest : public RenderFixture, public ::testing::WithParamInterface<ScriptCase> {};

// Every script the game is translated into draws real glyphs, not the '?' stand-in.
TEST_P(ScriptTest, DrawsGlyphsOfTheScript) {
    const char* text = GetParam().text;
    const Image drawn = UiFrame([&](UiRenderer& u) { u.DrawText(text, {10, 10}, 32.0f, kWhite); });
    // The comparison string gets one question mark per decoded character, not per byte: "Ça" is
    // three bytes long but yields two. `DecodeUtf8` moves `pos` forward, which is also what ends
    // the loop.
    std::string questionMarks;
    for (std::size_t pos = 0; pos < std::string_view(text).size();) {
        DecodeUtf8(text, pos);
        questionMarks += '?';
    }
    const Image fallback = UiFrame([&](UiRenderer& u) { u.DrawText(questionMarks, {10, 10}, 32.0f, kWhite); });
    EXPECT_GT(FindInk(drawn).pixels, 30);
    EXPECT_NE(drawn.rgba, fallback.rgba);
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptTest,
                         ::testing::Values(ScriptCase{"basicLatin", "Orbit Inn"}, ScriptCase{"latin1", "Ça été ÿ"},
                                           ScriptCase{"latinExtendedA", "Łódź ŒŸ ſ"}, ScriptCase{"cyrillic", "Привет ЖЩӿ"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FillCase {
    FillMethod method;
    float amount;
    std::vector<glm::vec2> shown;   ///< Points as fractions of the image size.
    std::vector<glm::vec2> hidden;
};

// The result serves as the test's name as well, where GoogleTest accepts letters, digits and
// underscores. The amount is therefore written as a whole percentage without a decimal point:
// radial at 0.25 becomes `radial25`. Two cases with the same method and percentage would collide.
std::string FillName(const FillCase& c) {
    const char* method = c.method == FillMethod::horizontal ? "horizontal" : c.method == FillMethod::radial ? "radial" : "none";
    return std::string(method) + std::to_string(static_cast<int>(c.amount * 100.0f));
}
void PrintTo(const FillCase& c, std::ostream* os) { *os << FillName(c); }

class FillTest : public RenderFixture, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillTest, ShowsOnlyTheFilledPart) {
    const FillCase& c = GetParam();
    // The fractions in each case are mapped onto this rectangle. The top-right quadrant's centre
    // (0.75, 0.25) becomes the pixel (100 + 120, 40 + 40) = (220, 80).
    const glm::vec2 origin{100, 40}, size{160, 160};
    const Image image = UiFrame([&](UiRenderer& u) {
        UiImage image;
        image.position = origin;
        image.size = size;
        image.color = kWhite;
        image.fillMethod = c.method;
        image.fillAmount = c.amount;
        u.DrawImage(image);
    });
    for (glm::vec2 p : c.shown) EXPECT_GT(MeanAround(image, origin + p * size).x, 250.0f) << p.x << "," << p.y;
    for (glm::vec2 p : c.hidden) EXPECT_LT(MeanAround(image, origin + p * size).x, 5.0f) << p.x << "," << p.y;
}

// Quadrant centres: top-right, bottom-right, bottom-left, top-left.
const glm::vec2 kTr{0.75f, 0.25f}, kBr{0.75f, 0.75f}, kBl{0.25f, 0.75f}, kTl{0.25f, 0.25f};

// The radial fill starts at the top and runs clockwise, adding a quadrant per quarter. The point
// (0.45, 0.05) lies about 6 degrees short of the full turn, or at 0.98 of it, so 0.95 still hides
// it and 1.0 shows it. The last case has no fill method, so its amount of 0.1 must have no effect.
INSTANTIATE_TEST_SUITE_P(
    Fills, FillTest,
    ::testing::Values(FillCase{FillMethod::horizontal, 0.5f, {{0.1f, 0.5f}, {0.45f, 0.2f}}, {{0.55f, 0.5f}, {0.9f, 0.9f}}},
                      FillCase{FillMethod::horizontal, 0.0f, {}, {{0.01f, 0.5f}, {0.5f, 0.5f}}},
                      FillCase{FillMethod::radial, 0.25f, {kTr}, {kBr, kBl, kTl}},
                      FillCase{FillMethod::radial, 0.5f, {kTr, kBr}, {kBl, kTl}},
                      FillCase{FillMethod::radial, 0.75f, {kTr, kBr, kBl}, {kTl}},
                      FillCase{FillMethod::radial, 0.95f, {kTr, kBr, kBl, kTl}, {{0.45f, 0.05f}}},
                      FillCase{FillMethod::radial, 1.0f, {kTr, kBr, kBl, kTl, {0.45f, 0.05f}}, {}},
                      FillCase{FillMethod::none, 0.1f, {kTr, kBr, kBl, kTl}, {}}),
    [](const auto& info) { return FillName(info.param); });

TEST_F(UiRendererTest, SpritesAreTintedAndShaped) {
    for (const char* name : {"white", "circle", "softCircle", "ring", "roundedSquare", "coin", "star", "starEmpty", "arrowUp", "arrowDown", "cross", "check", "gear"})
        EXPECT_NE(ui().FindSprite(name), kNoSprite) << name;
    EXPECT_EQ(ui().FindSprite("noSuchSprite"), kNoSprite);

    const Image image = UiFrame([&](UiRenderer& u) {
        u.DrawImage({{20, 20}, {80, 80}, u.FindSprite("circle"), {0, 1, 0, 1}});
        u.DrawImage({{120, 20}, {80, 80}, u.FindSprite("ring"), kWhite});
        u.DrawImage({{220, 20}, {80, 80}, u.FindSprite("coin"), kWhite});
    });
    // Three different sprites in two tints still go out in a single draw call.
    EXPECT_EQ(ui().LastStats().drawCalls, 1);
    const glm::vec3 centre = MeanAround(image, {60, 60});
    EXPECT_GT(centre.y, 250.0f);
    EXPECT_LT(centre.x, 5.0f);
    // The circle has its centre at (60, 60) and a radius of 40, and this pixel is about 52 away,
    // in the corner of the sprite's square.
    EXPECT_LT(Luminance(image.At(23, 23)), 5.0f) << "outside the circle";
    EXPECT_LT(Luminance(image.At(160, 60)), 5.0f) << "the ring's hole";
    EXPECT_GT(Luminance(image.At(160, 24)), 200.0f) << "the ring itself";
    // The sample is taken 20 pixels left of the coin's centre. Gold shows as red above green, with
    // green well above blue.
    const glm::vec3 coin = MeanAround(image, {240, 60}, 2);
    EXPECT_GT(coin.x, coin.y);
    EXPECT_GT(coin.y, coin.z + 60.0f) << "coins are gold";
}

// A sprite registered after start-up reaches the GPU before its first draw.
TEST_F(UiRendererTest, SpriteRegisteredLateIsUploaded) {
    // Sprite names are unique too, as the repeated registration below returns `kNoSprite`, so an
    // existing sprite is reused.
    SpriteId id = ui().FindSprite("testHalfRed");
    if (id == kNoSprite)
        id = ui().RegisterSprite("testHalfRed", 32, [](glm::vec2 p, float) { return p.x < 0 ? glm::vec4(1, 0, 0, 1) : glm::vec4(0.0f); });
    ASSERT_NE(id, kNoSprite);
    EXPECT_EQ(ui().RegisterSprite("testHalfRed", 32, [](glm::vec2, float) { return glm::vec4(1.0f); }), kNoSprite);
    // The sprite is stretched to 100 by 50 and its halves meet at x = 150. The probes at 125 and
    // 175 lie in the middle of each; the right half has alpha 0 and leaves the black background.
    const Image image = UiFrame([&](UiRenderer& u) { u.DrawImage({{100, 100}, {100, 50}, id, kWhite}); });
    EXPECT_GT(MeanAround(image, {125, 125}).x, 250.0f);
    EXPECT_LT(MeanAround(image, {175, 125}).x, 5.0f);
}

TEST_F(UiRendererTest, ScaleTurnsUiUnitsIntoPixels) {
    const Image scaled = UiFrame([&](UiRenderer& u) {
        u.DrawRect({10, 10}, {20, 20}, kWhite, 4.0f);
        u.DrawText("Hi", {10, 50}, 20.0f, kWhite, TextAlign::center);
    }, 2.0f);
    // This is the same drawing with each position, size and radius doubled by hand. Identical
    // bytes require the text at scale 2 to come out exactly like text of size 40, without the blur
    // of enlarged glyphs.
    const Image pixels = UiFrame([&](UiRenderer& u) {
        u.DrawRect({20, 20}, {40, 40}, kWhite, 8.0f);
        u.DrawText("Hi", {20, 100}, 40.0f, kWhite, TextAlign::center);
    });
    EXPECT_EQ(scaled.rgba, pixels.rgba);
    // The search stops at row 90, above the text that starts at 100. The box runs from 10 * 2 = 20
    // to 30 * 2 = 60 in both directions, the far edge being exclusive.
    const Ink box = FindInk(scaled, {0, 0}, {400, 90});
    EXPECT_EQ(box.left, 20);
    EXPECT_EQ(box.top, 20);
    EXPECT_EQ(box.right, 60);
    EXPECT_EQ(box.bottom, 60);
}

TEST_F(UiRendererTest, ScreenshotIsAnUprightPng) {
    const Image frame = UiFrame([&](UiRenderer& u) { u.DrawRect({0, 0}, {40, 20}, {1, 0, 0, 1}); });
    // UiFrame swapped already; draw the same again and save before swapping.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ui().Begin(viewport);
    ui().DrawRect({0, 0}, {40, 20}, {1, 0, 0, 1});
    ui().End();
    // The process id in the name keeps test processes that run at the same time from overwriting
    // each other's file.
    const std::string path = (std::filesystem::temp_directory_path() / ("orbit-render-test-" + std::to_string(getpid()) + ".png")).string();
    std::string error;
    ASSERT_TRUE(SaveScreenshot(path, viewport, &error)) << error;
    context->window->Swap();

    int w = 0, h = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file holds, so the buffer has w * h * 4 bytes, as the
    // comparison below expects.
    unsigned char* png = stbi_load(path.c_str(), &w, &h, &channels, 4);
    // The file is removed before the first check on the decoded data, so a failure there does not
    // leave it behind.
    std::filesystem::remove(path);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(glm::ivec2(w, h), viewport);
    EXPECT_EQ(std::vector<std::uint8_t>(png, png + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4), frame.rgba);
    stbi_image_free(png);
    // OpenGL counts rows from the bottom while the picture starts at the top. Equality between
    // file and frame would also hold if both were upside down, so the red rectangle's position is
    // checked separately.
    EXPECT_EQ(frame.At(5, 5), glm::u8vec4(255, 0, 0, 255)) << "the top-left panel is at the top of the picture";
    EXPECT_EQ(frame.At(5, viewport.y - 5), glm::u8vec4(0, 0, 0, 255));

    // An empty image and a directory that does not exist must both be reported by a false result.
    EXPECT_FALSE(SavePng(Image{}, path, &error));
    EXPECT_FALSE(SavePng(frame, "/nonexistent-dir/shot.png", &error));
}

}  // namespace
}  // namespace orbit::gl::testing
