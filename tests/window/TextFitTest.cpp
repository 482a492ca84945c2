// Every text of the level's interface, in every language, laid out with the real font metrics: it must fit its
// rectangle (wrapped and shrunk at most to half size) and every character must have a glyph.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "WorldFixture.h"
#include "platform/Localization.h"
#include "platform/Ui.h"
#include "platform/backends/gl/FontAtlas.h"
#include "platform/backends/gl/Utf8.h"

namespace orbit::test {
namespace {

constexpr int kLanguages[] = {10, 38, 34, 28, 9, 14, 37, 27, 26, 15, 21, 30, 35, 23};

class TextFitTest : public WorldTest {
protected:
  static void SetUpTestSuite() {
    font = new gl::FontAtlas();
    std::string error;
    ASSERT_TRUE(font->Load(gl::kDefaultFontPath, gl::kDefaultBoldFontPath, &error)) << error;
  }
  static void TearDownTestSuite() {
    delete font;
    font = nullptr;
  }
  // Checks one text as it would be shown in the object's rectangle; appends what overflows.
  void Check(const Object& o, const UiText& t, const std::string& text, const std::string& language) {
    const Canvas* canvas = Ui::CanvasOf(o);
    if (!canvas || text.empty()) return;
    // A canvas in the world has its own size whatever the screen.
    const std::vector<Vec2> screens = canvas->worldSpace() ? std::vector<Vec2>{Vec2(1280, 720)}
                                                           : std::vector<Vec2>{Vec2(1280, 720), Vec2(540, 960)};
    for (Vec2 screen : screens) {
      const Rect r = Ui::RectOf(o, canvas->SizeFor(screen));
      const auto style = t.bold ? gl::FontStyle::bold : gl::FontStyle::regular;
      const gl::FittedText fitted = font->Fit(text, t.fontSize, r.size, style);
      ++checked;
      if (!fitted.fits)
        problems << language << " " << o.Path() << ": \"" << text << "\" overflows " << r.size.x << "x" << r.size.y
                 << " even at " << fitted.size << "\n";
      // A wrap that leaves one word alone on its last line is unbalanced when the word before it could join it
      // without that line growing wider than the widest ("Blijf hier staan om te / bouwen").
      if (text.find('\n') == std::string::npos) {
        const size_t lastBreak = fitted.text.rfind('\n');
        if (lastBreak != std::string::npos) {
          const size_t prevBreak = lastBreak == 0 ? std::string::npos : fitted.text.rfind('\n', lastBreak - 1);
          const std::string last = fitted.text.substr(lastBreak + 1);
          const std::string above = fitted.text.substr(prevBreak == std::string::npos ? 0 : prevBreak + 1,
                                                       lastBreak - (prevBreak == std::string::npos ? 0 : prevBreak + 1));
          const size_t split = above.rfind(' ');
          if (last.find(' ') == std::string::npos && split != std::string::npos &&
              font->MeasureWidth(above.substr(split + 1) + " " + last, fitted.size, style) <=
                  font->MeasureWidth(fitted.text, fitted.size, style))
            problems << language << " " << o.Path() << ": \"" << fitted.text << "\" leaves \"" << last << "\" alone\n";
        }
      }
    }
    for (size_t pos = 0; pos < text.size();) {
      const char32_t cp = gl::DecodeUtf8(text, pos);
      if (cp != U'\n' && !font->HasGlyph(cp))
        problems << language << " " << o.Path() << ": no glyph for U+" << std::hex << unsigned(cp) << std::dec << "\n";
    }
  }
  void CheckScene(const std::string& scene) {
    Load("{\"include\": [\"" + scene + "\"]}", "Fit" + scene);
    Step();
    Localization& loc = world().Service<Localization>();
    for (int lang : kLanguages) {
      loc.SetCurrentLanguage(lang);
      const std::string name(Localization::EnglishName(lang));
      world().ForEach<UiText>([&](UiText& t) {
        loc.Apply(t);  // shown or not: every dialog's texts
        Check(t.gameObject(), t, t.text, name);
      });
      // Labels the manager writes from the table.
      const std::pair<const char*, const char*> labels[] = {
          {"Dialogs/SettingsUI/Panel/MusicButton/MusicText", "musicon"},
          {"Dialogs/SettingsUI/Panel/MusicButton/MusicText", "musicoff"},
          {"Dialogs/SettingsUI/Panel/SoundButton/SoundText", "so_o_n"},
          {"Dialogs/SettingsUI/Panel/SoundButton/SoundText", "so_of"},
          {"Dialogs/SettingsUI/Panel/RecordButton/Label", "record_on"},
          {"Dialogs/SettingsUI/Panel/RecordButton/Label", "record_off"},
          {"Dialogs/LevelUpUI/Panel/LevelUpNumText", "le"}};
      for (auto [path, key] : labels)
        if (Object* o = Find(path)) {
          std::string text = loc.Text(key).value_or("");
          EXPECT_FALSE(text.empty()) << name << " lacks " << key;
          if (std::string_view(key) == "le") text += " 99";
          Check(*o, *o->GetComponent<UiText>(), text, name);
        }
    }
  }
  static inline gl::FontAtlas* font = nullptr;
  std::ostringstream problems;
  int checked = 0;
};

TEST_F(TextFitTest, EveryLevelTextFitsInEveryLanguage) {
  CheckScene("Level_1");
  EXPECT_GT(checked, 500);  // the walk reached the dialogs' texts
  EXPECT_EQ(problems.str(), "");
}

TEST_F(TextFitTest, TheBootScreenFitsInEveryLanguage) {
  CheckScene("Level_0");
  EXPECT_EQ(problems.str(), "");
}

// The fitting rule itself: wraps first (evenly), then shrinks, and says when even half size is too big.
TEST_F(TextFitTest, FitWrapsThenShrinksThenGivesUp) {
  const float w = font->MeasureWidth("Fortschritt", 40.0f);
  const float line = font->LineHeight(40.0f);
  gl::FittedText f = font->Fit("Fortschritt zurücksetzen", 40.0f, {w + 60, line * 2 + 1});
  EXPECT_TRUE(f.fits);
  EXPECT_EQ(f.size, 40.0f);
  EXPECT_EQ(f.text, "Fortschritt\nzurücksetzen");
  // Two lines, balanced: no lone word under a long line.
  const float dutch = font->MeasureWidth("Blijf hier staan om te", 40.0f) + 4;
  EXPECT_EQ(font->Wrap("Blijf hier staan om te bouwen", 40.0f, dutch), "Blijf hier staan om te\nbouwen");
  f = font->Fit("Blijf hier staan om te bouwen", 40.0f, {dutch, line * 2 + 1});
  EXPECT_TRUE(f.fits);
  EXPECT_EQ(f.text, "Blijf hier staan\nom te bouwen");
  f = font->Fit("Fortschritt", 40.0f, {w * 0.8f, line});
  EXPECT_TRUE(f.fits);
  EXPECT_LT(f.size, 40.0f * 0.8f + 0.01f);
  EXPECT_GT(f.size, 40.0f * 0.7f);
  f = font->Fit("Fortschritt", 40.0f, {w * 0.3f, line});
  EXPECT_FALSE(f.fits);
  EXPECT_FLOAT_EQ(f.size, 20.0f);
}

}  // namespace
}  // namespace orbit::test
