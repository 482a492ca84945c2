// The level's HUD and dialogs laid out on a table of window shapes with the real font metrics: nothing overlaps,
// nothing leaves the safe area, no text overflows its rectangle or gets too small to read, whatever the balance, the
// dialog and the language.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "WorldFixture.h"
#include "core/GlobalControl.h"
#include "platform/Camera.h"
#include "platform/FontMetrics.h"
#include "platform/Localization.h"
#include "platform/Screen.h"
#include "platform/Ui.h"
#include "ui/UI_Manager.h"

namespace orbit::test {
namespace {

constexpr int kLanguages[] = {10, 38, 34, 28, 9, 14, 37, 27, 26, 15, 21, 30, 35, 23};

struct Window {
  int w, h;
  glm::vec4 insets{0, 0, 0, 0};  ///< Left, top, right, bottom, window units.
};

bool Overlap(const Rect& a, const Rect& b) {
  return a.position.x < b.Max().x - 0.5f && b.position.x < a.Max().x - 0.5f && a.position.y < b.Max().y - 0.5f &&
         b.position.y < a.Max().y - 0.5f;
}
bool Inside(const Rect& in, const Rect& out) {
  return in.position.x >= out.position.x - 0.5f && in.position.y >= out.position.y - 0.5f &&
         in.Max().x <= out.Max().x + 0.5f && in.Max().y <= out.Max().y + 0.5f;
}
std::string Str(const Rect& r) {
  std::ostringstream s;
  s << "[" << r.position.x << "," << r.position.y << " " << r.size.x << "x" << r.size.y << "]";
  return s.str();
}

class HudLayoutTest : public WorldTest {
protected:
  void SetUp() override {
    WorldTest::SetUp();
    ASSERT_TRUE(FontMetrics::Default().available()) << "the interface font is not installed";
    world().LoadSceneNow("Level_0");  // the progress holder comes with the boot scene and stays
    Step();
    world().LoadSceneNow("Level_1");
    Step();
    hud = Get<UI_Manager>("HUD");
    canvas = Get<Canvas>("HUD");
    ASSERT_TRUE(hud && canvas && GlobalControl::instance.Get());
  }
  void SetBalance(int coins) {
    GlobalControl::instance->coins = coins;
    Step();
  }
  // Lays the HUD out on the window and returns the drawn rectangles by path below the canvas.
  std::map<std::string, Rect> Layout(const Window& win, Vec2* canvasSize = nullptr, Rect* safe = nullptr) {
    const Vec2 screen(float(win.w), float(win.h));
    world().Service<Screen>().SetSafeInsets(screen, win.insets.x, win.insets.y, win.insets.z, win.insets.w);
    const Vec2 size = canvas->SizeFor(screen);
    if (canvasSize) *canvasSize = size;
    if (safe) *safe = canvas->SafeRect(size);
    std::map<std::string, Rect> rects;
    const std::string root = canvas->gameObject().Path() + "/";
    Ui::Visit(*canvas, size, [&](Object& o, const Rect& r) { rects[o.Path().substr(root.size())] = r; });
    return rects;
  }
  // Everything that is wrong with one layout, one line each.
  std::string Problems(const Window& win, const std::string& what) {
    Vec2 size;
    Rect safe;
    auto rects = Layout(win, &size, &safe);
    const float scale = canvas->ScaleFor(Vec2(float(win.w), float(win.h)));
    std::ostringstream out;
    const std::string at = std::to_string(win.w) + "x" + std::to_string(win.h) + " " + what + ": ";
    auto rect = [&](const std::string& path) -> const Rect* {
      auto it = rects.find(path);
      if (it == rects.end()) out << at << path << " is not shown\n";
      return it == rects.end() ? nullptr : &it->second;
    };
    // Drawn things stay in the safe area.
    for (auto& [path, r] : rects) {
      const Object* o = Find(canvas->gameObject().Path() + "/" + path);
      const auto* text = o->GetComponent<UiText>();
      if (!o->GetComponent<UiImage>() && !(text && !text->text.empty())) continue;
      if (!Inside(r, safe)) out << at << path << " " << Str(r) << " leaves the safe area " << Str(safe) << "\n";
      if (!text || text->text.empty()) continue;
      // Texts fit their rectangles at their own size (nothing left for the renderer to shrink) and stay readable.
      const FontMetrics& font = FontMetrics::Default();
      const float w = font.Width(text->text, text->fontSize, text->bold);
      const float h = font.LineHeight(text->fontSize, text->bold);
      if (w > r.size.x + 0.5f || h > r.size.y + 0.5f)
        out << at << path << " \"" << text->text << "\" needs " << w << "x" << h << " in " << Str(r) << "\n";
      if (text->fontSize * scale < 12.0f)
        out << at << path << " \"" << text->text << "\" is " << text->fontSize * scale << " px tall\n";
    }
    // Groups that must not cover each other.
    const std::vector<std::vector<std::string>> apart = {
        {"RightSide/CoinPill", "RightSide/SettingsButton", "ProgressBar", "FpsText"},
        {"RightSide/CoinPill/CoinIcon", "RightSide/CoinPill/MoneyCount"},
        {"ProgressBar/Stage", "ProgressBar/Caption", "ProgressBar/Track"}};
    for (const auto& group : apart)
      for (size_t i = 0; i < group.size(); ++i)
        for (size_t j = i + 1; j < group.size(); ++j) {
          const Rect* a = rect(group[i]);
          const Rect* b = rect(group[j]);
          if (a && b && Overlap(*a, *b))
            out << at << group[i] << " " << Str(*a) << " overlaps " << group[j] << " " << Str(*b) << "\n";
        }
    // Parts stay inside their panels.
    const std::pair<const char*, const char*> inside[] = {
        {"RightSide/CoinPill/CoinIcon", "RightSide/CoinPill"}, {"RightSide/CoinPill/MoneyCount", "RightSide/CoinPill"},
        {"RightSide/SettingsButton/Gear", "RightSide/SettingsButton"}, {"ProgressBar/Stage", "ProgressBar/Back"},
        {"ProgressBar/Caption", "ProgressBar/Back"}, {"ProgressBar/Track", "ProgressBar/Back"},
        {"ProgressBar/Fill", "ProgressBar/Track"}};
    for (auto [part, panel] : inside) {
      const Rect* a = rect(part);
      const Rect* b = rect(panel);
      if (a && b && !Inside(*a, *b)) out << at << part << " " << Str(*a) << " sticks out of " << panel << " " << Str(*b) << "\n";
    }
    return out.str();
  }
  UI_Manager* hud = nullptr;
  Canvas* canvas = nullptr;
};

const Window kWindows[] = {{480, 800}, {540, 960}, {720, 1280}, {1080, 2400}, {1080, 1080}, {1024, 768},
                           {800, 450}, {1280, 720}, {1920, 1080}, {2560, 1440}, {3440, 1440},
                           // a phone with a notch and a home bar, upright and sideways
                           {390, 844, {0, 47, 0, 34}}, {844, 390, {47, 0, 47, 21}}};

TEST_F(HudLayoutTest, NothingOverlapsOverflowsOrLeavesTheSafeAreaAtAnyWindowBalanceOrLanguage) {
  const int balances[] = {0, 15, 9999, 12345, 999999, 123456789, INT_MAX, INT_MIN};
  Localization& loc = world().Service<Localization>();
  std::string problems;
  int layouts = 0;
  for (int language : kLanguages) {
    loc.SetCurrentLanguage(language);
    GlobalControl::instance->unlockedObjects = 19;
    hud->UpdateProgressBar();
    for (int coins : balances) {
      SetBalance(coins);
      for (const Window& win : kWindows) {
        problems += Problems(win, std::string(Localization::EnglishName(language)) + ", " + std::to_string(coins) + " coins");
        ++layouts;
      }
    }
  }
  EXPECT_EQ(problems, "");
  EXPECT_GT(layouts, 1000);
  const std::string stage = Get<UiText>("HUD/ProgressBar/Stage")->text;
  EXPECT_EQ(stage.substr(stage.size() - 2), " 1") << stage;  // the label was laid out, at the first stage
}

TEST_F(HudLayoutTest, TheBarStaysCentredWhileThereIsRoomMovesAsideWhenNotAndDropsBelowAsALastResort) {
  SetBalance(123456789);
  auto centreOffset = [&](const Window& w) {
    Rect safe;
    auto r = Layout(w, nullptr, &safe);
    return r["ProgressBar"].Center().x - safe.Center().x;
  };
  EXPECT_NEAR(centreOffset({1280, 720}), 0, 0.5f);
  EXPECT_NEAR(centreOffset({2560, 1440}), 0, 0.5f);
  // Upright, the bar shares the top row with the pill, moved left just clear of it.
  auto upright = Layout({540, 960});
  EXPECT_LT(centreOffset({540, 960}), -1);
  EXPECT_EQ(upright["ProgressBar"].position.y, upright["RightSide/CoinPill"].position.y);
  EXPECT_NEAR(upright["ProgressBar"].Max().x + 24, upright["RightSide/CoinPill"].position.x, 0.5f);
  // A safe area too narrow for both in one row puts the bar under the right-hand group.
  const Window narrow{540, 960, {180, 0, 0, 0}};
  auto below = Layout(narrow);
  EXPECT_GE(below["ProgressBar"].position.y, below["RightSide/SettingsButton"].Max().y);
  EXPECT_EQ(Problems(narrow, "narrow"), "");
}

TEST_F(HudLayoutTest, ThePillGrowsWithItsNumberAndKeepsItsRightEdge) {
  SetBalance(15);
  auto small = Layout({1280, 720});
  SetBalance(999999);
  auto large = Layout({1280, 720});
  EXPECT_GT(large["RightSide/CoinPill"].size.x, small["RightSide/CoinPill"].size.x + 60);
  EXPECT_FLOAT_EQ(large["RightSide/CoinPill"].Max().x, small["RightSide/CoinPill"].Max().x);
}

// World tags, one of each kind the level shows (price, pile count, tutorial point, MAX), anchored all over the view
// and past its edges on every window shape: each is drawn whole inside the safe area and off the HUD groups, exactly
// at its anchor when it fits there, and otherwise no farther from it than the nearest free spot.
TEST_F(HudLayoutTest, WorldTagsStayWholeInTheSafeViewAndOffTheHudAsNearTheirAnchorsAsThereIsRoom) {
  SetBalance(123456789);  // the widest pill
  Find("TutorialHud/MoveHint")->SetActive(true);
  const Camera* cam = Camera::Main(world());
  ASSERT_NE(cam, nullptr);
  std::vector<Canvas*> tags;
  world().ForEach<Canvas>([&](Canvas& c) {
    if (!c.worldSpace()) return;
    for (Canvas* t : tags)
      if (t->referenceResolution == c.referenceResolution && t->worldPixelsPerUnit == c.worldPixelsPerUnit) return;
    tags.push_back(&c);
  });
  ASSERT_GE(tags.size(), 4u);
  const Transform& eye = cam->transform();
  const float steps[] = {-0.08f, 0.0f, 0.05f, 0.15f, 0.3f, 0.5f, 0.7f, 0.85f, 0.95f, 1.0f, 1.08f};
  std::string problems;
  int placed = 0, moved = 0;
  for (const Window& win : kWindows) {
    Layout(win);  // the HUD as this window lays it out
    const Vec2 screen(float(win.w), float(win.h));
    Rect safe;
    std::vector<Rect> blocked;
    Ui::TagArea(world(), screen, &safe, &blocked);
    if (blocked.size() < 4) problems += std::to_string(win.w) + "x" + std::to_string(win.h) + ": the HUD groups are not all blocked\n";
    const bool thorough = (win.w == 540 && win.h == 960) || (win.w == 800 && win.h == 450);
    const float tanV = std::tan(glm::radians(cam->VerticalFov(screen.x / screen.y)) * 0.5f), tanH = tanV * screen.x / screen.y;
    for (Canvas* tag : tags) {
      const float depth = 16;  // about the camera's distance to the floor
      for (float u : steps)
        for (float v : steps) {
          const Vec3 local((u - 0.5f) * 2 * depth * tanH, (0.5f - v) * 2 * depth * tanV, depth);
          tag->transform().SetPosition(eye.position() + eye.rotation() * local);
          Rect r;
          float scale;
          if (!Ui::WorldCanvasOnScreen(*tag, *cam, screen, &r, &scale)) continue;
          const Rect p = Ui::KeepClear(r, safe, blocked);
          ++placed;
          const std::string at = std::to_string(win.w) + "x" + std::to_string(win.h) + " " + tag->gameObject().Path() +
                                 " at (" + std::to_string(u) + ", " + std::to_string(v) + ") " + Str(r) + " -> " + Str(p);
          bool free = Inside(p, safe);
          for (const Rect& b : blocked) free = free && !Overlap(p, b);
          if (!free) problems += at + ": not whole in the free area\n";
          bool fits = Inside(r, safe);
          for (const Rect& b : blocked) fits = fits && !Overlap(r, b);
          if (fits && glm::distance(p.position, r.position) > 0.5f) problems += at + ": moved though it fitted\n";
          moved += !fits;
          if (!thorough || fits) continue;
          // The nearest free spot by brute force, on a grid of 4 px.
          float nearest = 1e9f;
          Vec2 spot(0);
          for (float x = safe.position.x; x + r.size.x <= safe.Max().x; x += 4)
            for (float y = safe.position.y; y + r.size.y <= safe.Max().y; y += 4) {
              const Rect c{{x, y}, r.size};
              bool ok = true;
              for (const Rect& b : blocked) ok = ok && !Overlap(c, b);
              if (ok && glm::distance(c.position, r.position) < nearest) nearest = glm::distance(c.position, r.position), spot = c.position;
            }
          if (glm::distance(p.position, r.position) > nearest + 6) {
            problems += at + ": a nearer spot was free at " + std::to_string(spot.x) + "," + std::to_string(spot.y) + "\n";
            for (const Rect& b : blocked) problems += "   blocked " + Str(b) + "\n";
          }
        }
    }
  }
  EXPECT_EQ(problems, "");
  EXPECT_GT(moved, 100) << "the anchors reach the edges and the HUD";
  EXPECT_GT(placed, moved);
}

// Early in a portrait game, the camera back on the player after showing the first point, that point's tag lies
// partly past the left edge of the view: it is drawn whole.
TEST_F(HudLayoutTest, TheFirstPointsTagIsWholeAtThePortraitStart) {
  const Window portrait{540, 960};
  world().Service<Screen>().SetSafeInsets(Vec2(540, 960), 0, 0, 0, 0);
  RunFor(8);
  Layout(portrait);
  Canvas* tag = Get<Canvas>("Tutorial/Tut1_FirstPlace/Arrow/Label");
  ASSERT_NE(tag, nullptr);
  ASSERT_TRUE(tag->isActiveAndEnabled());
  Rect r, safe;
  float scale;
  ASSERT_TRUE(Ui::WorldCanvasOnScreen(*tag, *Camera::Main(world()), Vec2(540, 960), &r, &scale));
  std::vector<Rect> blocked;
  Ui::TagArea(world(), Vec2(540, 960), &safe, &blocked);
  EXPECT_FALSE(Inside(r, safe)) << Str(r) << ": the anchor alone keeps it whole; this test no longer shows the cut";
  EXPECT_TRUE(Inside(Ui::KeepClear(r, safe, blocked), safe));
}

// Lines of a text broken at spaces to a width, as the renderer breaks a text too wide for its rectangle.
std::vector<std::string> Wrapped(const std::string& text, float size, bool bold, float width) {
  const FontMetrics& font = FontMetrics::Default();
  std::vector<std::string> lines;
  std::istringstream paragraphs(text);
  for (std::string paragraph; std::getline(paragraphs, paragraph);) {
    std::string line;
    std::istringstream words(paragraph);
    for (std::string word; words >> word;) {
      if (!line.empty() && font.Width(line + " " + word, size, bold) > width) {
        lines.push_back(line);
        line.clear();
      }
      line += (line.empty() ? "" : " ") + word;
    }
    lines.push_back(line);
  }
  return lines;
}

class DialogLayoutTest : public HudLayoutTest {
protected:
  void SetUp() override {
    HudLayoutTest::SetUp();
    dialogs = Get<Canvas>("Dialogs");
    ASSERT_NE(dialogs, nullptr);
  }
  struct Dialog {
    const char* holder;
    std::function<void()> open;
  };
  std::vector<Dialog> All() {
    return {{"SettingsUI", [&] { hud->ShowSettingsUI(); }},
            {"SettingsUI/Panel/LanguageWindow", [&] { hud->ShowSettingsUI(), hud->SetLanguage(); }},
            {"DeleteUI", [&] { hud->DeleteAllData(); }},
            {"RateUI", [&] { Find("Dialogs/RateUI")->SetActive(true); }},
            {"RateUI/Panel/Stars", [&] { Find("Dialogs/RateUI")->SetActive(true), hud->ShowRateStars(); }},
            {"BadRateUI", [&] { hud->OpenBadRateQuestionUI(); }},
            // The largest reward and level the first level's pads pay and reach, with the bar's next stage.
            {"LevelUpUI", [&] { hud->LevelUp(3, 99999); }},
            {"SoonUI", [&] { hud->testEnd = true, hud->LevelUp_Ok(); }}};
  }
  void CloseAll() {
    for (const char* d : {"SettingsUI", "SettingsUI/Panel/LanguageWindow", "DeleteUI", "RateUI", "RateUI/Panel/Stars",
                          "BadRateUI", "LevelUpUI", "SoonUI"})
      Find(std::string("Dialogs/") + d)->SetActive(false);
    Find("Dialogs/RateUI/Panel/OkButton")->SetActive(true);
  }
  // Everything wrong with the open dialog on one window, one line each.
  std::string DialogProblems(const Window& win, const std::string& what) {
    const Vec2 screen(float(win.w), float(win.h));
    world().Service<Screen>().SetSafeInsets(screen, win.insets.x, win.insets.y, win.insets.z, win.insets.w);
    const Vec2 size = dialogs->SizeFor(screen);
    const Rect safe = dialogs->SafeRect(size);
    const float scale = dialogs->ScaleFor(screen);
    std::map<std::string, Rect> rects;
    Ui::Visit(*dialogs, size, [&](Object& o, const Rect& r) { rects[o.Path().substr(std::string("Dialogs/").size())] = r; });
    std::ostringstream out;
    const std::string at = std::to_string(win.w) + "x" + std::to_string(win.h) + " " + what + ": ";
    // The open panel: the innermost shown one (the language list covers the settings panel).
    std::string panel;
    for (auto& [path, r] : rects)
      if ((path.size() > 6 && path.substr(path.size() - 6) == "/Panel") || path.find("LanguageWindow") == path.size() - 14)
        panel = path.size() > panel.size() ? path : panel;
    if (panel.empty()) return at + "no dialog is shown\n";
    const Rect box = rects[panel];
    std::vector<std::pair<std::string, Rect>> drawn;
    for (auto& [path, r] : rects) {
      const Object* o = Find("Dialogs/" + path);
      const auto* text = o->GetComponent<UiText>();
      if (path.find("/Backdrop") != std::string::npos || path == panel) continue;
      if (!o->GetComponent<UiImage>() && !(text && !text->text.empty())) continue;
      if (path.compare(0, panel.size() + 1, panel + "/") != 0) continue;  // under the covered settings panel
      if (!Inside(r, safe)) out << at << path << " " << Str(r) << " leaves the safe area " << Str(safe) << "\n";
      // Close buttons sit on the panel's corner; everything else stays on the panel.
      const bool badge = path.find("CloseButton") != std::string::npos && rects.count(panel + "/CloseButton") &&
                         rects[panel + "/CloseButton"].size.x < 200;
      if (!badge && !Inside(r, box)) out << at << path << " " << Str(r) << " sticks out of " << panel << " " << Str(box) << "\n";
      if (text && !text->text.empty()) {
        const FontMetrics& font = FontMetrics::Default();
        const auto lines = Wrapped(text->text, text->fontSize, text->bold, r.size.x);
        float w = 0;
        for (const std::string& l : lines) w = std::max(w, font.Width(l, text->fontSize, text->bold));
        const float h = float(lines.size()) * font.LineHeight(text->fontSize, text->bold);
        if (w > r.size.x + 0.5f || h > r.size.y + 0.5f)
          out << at << path << " \"" << text->text << "\" needs " << w << "x" << h << " in " << Str(r) << "\n";
        if (text->fontSize * scale < 12.0f) out << at << path << " \"" << text->text << "\" is " << text->fontSize * scale << " px tall\n";
      }
      // Only the panel's own widgets need keep apart; a button's label lies on its button.
      const std::string parent = path.substr(0, path.rfind('/'));
      if (parent == panel || parent == panel + "/Stars") drawn.emplace_back(path, r);
    }
    for (size_t i = 0; i < drawn.size(); ++i)
      for (size_t j = i + 1; j < drawn.size(); ++j)
        if (Overlap(drawn[i].second, drawn[j].second))
          out << at << drawn[i].first << " " << Str(drawn[i].second) << " overlaps " << drawn[j].first << " "
              << Str(drawn[j].second) << "\n";
    return out.str();
  }
  Canvas* dialogs = nullptr;
};

TEST_F(DialogLayoutTest, EveryDialogFitsTheSafeAreaAndItsTextsFitTheirBoxesAtAnyWindowAndLanguage) {
  Localization& loc = world().Service<Localization>();
  std::string problems;
  for (int language : kLanguages) {
    loc.SetCurrentLanguage(language);
    for (const Dialog& d : All()) {
      CloseAll();
      d.open();
      RunFor(0.5);  // the pop has settled
      for (const Window& win : kWindows)
        problems += DialogProblems(win, std::string(Localization::EnglishName(language)) + ", " + d.holder);
    }
  }
  EXPECT_EQ(problems, "");
}

// "Next level" and the number after it read as one line in the middle of the panel, whatever the label's length.
TEST_F(DialogLayoutTest, TheNextLevelLineIsCentredOnThePanelInEveryLanguage) {
  Localization& loc = world().Service<Localization>();
  const FontMetrics& font = FontMetrics::Default();
  std::set<std::string> labels;
  for (int language : kLanguages) {
    loc.SetCurrentLanguage(language);
    Step();
    CloseAll();
    labels.insert(Get<UiText>("Dialogs/LevelUpUI/Panel/NextLevel")->text);
    for (int level : {1, 9, 99}) {
      hud->LevelUp(level, 500);
      RunFor(0.5);  // the pop has settled
      const Vec2 size = dialogs->SizeFor(Vec2(1280, 720));
      const Rect panel = Ui::RectOf(*Find("Dialogs/LevelUpUI/Panel"), size);
      const Rect l = Ui::RectOf(*Find("Dialogs/LevelUpUI/Panel/NextLevel"), size);
      const Rect n = Ui::RectOf(*Find("Dialogs/LevelUpUI/Panel/LevelUpNumBarText"), size);
      const UiText* label = Get<UiText>("Dialogs/LevelUpUI/Panel/NextLevel");
      const UiText* number = Get<UiText>("Dialogs/LevelUpUI/Panel/LevelUpNumBarText");
      const float from = l.Max().x - font.Width(label->text, label->fontSize, label->bold);  // right-aligned
      const float to = n.position.x + font.Width(number->text, number->fontSize, number->bold);  // left-aligned
      EXPECT_NEAR((from + to) * 0.5f, panel.Center().x, 1.0f) << Localization::EnglishName(language) << " " << label->text << " " << level;
      EXPECT_GT(n.position.x, l.Max().x) << Localization::EnglishName(language);
    }
  }
  EXPECT_EQ(labels.size(), std::size(kLanguages));  // every language's own label was laid out
}

}  // namespace
}  // namespace orbit::test
