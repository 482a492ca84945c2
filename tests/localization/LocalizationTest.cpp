// The localization component: resource lines, the shown form, language changes, fallbacks, the start-up language.
#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "platform/Localization.h"
#include "platform/UiText.h"

namespace orbit::test {
namespace {

// A mark at the start of a file, CR LF, LF CR and LF endings, empty lines, both separators, surrounding blanks.
TEST(LocalizationParse, LineEndingsSeparatorsAndTrimming) {
  // The mark stands in a literal of its own because a hex escape runs on through every hex digit
  // that follows: joined to the text, it would take the a of the first key with it.
  const auto t = Localization::Parse(
      "\xEF\xBB\xBF" "a=1\r\nb=2\n\rc=3\nd\t4\r\n\r\n\n  e  =  five words  \n"
      "no separator here\n"
      "f=g=h\n"
      "i\tj=k\n"
      " bom = ok \n"
      "last=end");
  // The first separator in a line splits it and later ones belong to the value: "f=g=h" gives f
  // and "g=h", and in "i\tj=k" the tab comes first, so the value is "j=k". A space does not
  // separate, so "five words" stays whole and the line without a separator leaves no entry.
  const Localization::Table expected{{"a", "1"},     {"b", "2"},     {"c", "3"},  {"d", "4"},    {"e", "five words"},
                                     {"f", "g=h"},   {"i", "j=k"},   {"bom", "ok"}, {"last", "end"}};
  EXPECT_EQ(t, expected);
  // A bare CR ends a line too, and LF CR counts once, so no empty key appears between lines.
  EXPECT_EQ(Localization::Parse("x=1\ry=2\n\r\n\rz=3").size(), 3u);
  EXPECT_TRUE(Localization::Parse("").empty());
  EXPECT_TRUE(Localization::Parse("\r\n\n\r").empty());
}

TEST(LocalizationParse, BackslashNBecomesALineBreak) {
  EXPECT_EQ(Localization::Display(R"(one\ntwo\n)"), "one\ntwo\n");
  // The input holds two backslashes and an n. The first backslash is followed by another, so it
  // stays; the second forms the pair with n. Doubling a backslash therefore does not protect the
  // pair.
  EXPECT_EQ(Localization::Display(R"(a\\nb)"), "a\\\nb");  // only the pair is replaced
  EXPECT_EQ(Localization::Display(R"(tail\)"), "tail\\");
  EXPECT_EQ(Localization::Display(R"(\t stays)"), "\\t stays");
}

TEST(LocalizationNames, EnglishNamesAndDeviceLocales) {
  EXPECT_EQ(Localization::EnglishName(9), "Dutch");
  EXPECT_EQ(Localization::EnglishName(15), "German");
  EXPECT_EQ(Localization::EnglishName(23), "Korean");
  EXPECT_EQ(Localization::EnglishName(38), "Ukrainian");
  // Numbers outside the known range, above or below, give an empty name instead of failing.
  EXPECT_EQ(Localization::EnglishName(42), "");
  EXPECT_EQ(Localization::EnglishName(-1), "");
  // Letter case, the "_" or "-" before the region and suffixes such as ".UTF-8" or "@latin" do not
  // affect the match. Chinese needs the part after the language too: TW gives the traditional
  // form, Hans the simplified one.
  const std::pair<const char*, SystemLanguage> cases[] = {
      {"de_DE.UTF-8", SystemLanguage::german},   {"nl_BE", SystemLanguage::dutch},
      {"uk_UA.UTF-8", SystemLanguage::ukrainian}, {"pt-BR", SystemLanguage::portuguese},
      {"nb_NO", SystemLanguage::norwegian},       {"ko_KR.UTF-8", SystemLanguage::korean},
      {"EN_us", SystemLanguage::english},         {"zh_TW", SystemLanguage::chineseTraditional},
      {"zh-Hans", SystemLanguage::chineseSimplified}, {"sr@latin", SystemLanguage::serboCroatian},
      {"xx_YY", SystemLanguage::unknown},         {"", SystemLanguage::unknown}};
  for (auto [name, lang] : cases) EXPECT_EQ(Localization::FromLocaleName(name), int(lang)) << name;
}

class LocalizationTest : public WorldTest {
protected:
  // Two texts with keys (one hidden), one without, and one world-space label.
  void LoadTexts() {
    Load(R"({"objects":[{"name":"Canvas","behaviours":[{"type":"Canvas"}],"children":[
      {"name":"Title","behaviours":[{"type":"UiText","fields":{"text":"Scene title","localizationKey":"title"}}]},
      {"name":"Missing","behaviours":[{"type":"UiText","fields":{"text":"Kept","localizationKey":"nowhere"}}]},
      {"name":"Plain","behaviours":[{"type":"UiText","fields":{"text":"Plain"}}]},
      {"name":"Hidden","active":false,"behaviours":[{"type":"UiText","fields":{"text":"H","localizationKey":"two"}}]}]},
      {"name":"Sign","behaviours":[{"type":"Canvas","fields":{"renderMode":"worldSpace"}}],"children":[
        {"name":"Label","behaviours":[{"type":"UiText","fields":{"text":"sign","localizationKey":"two"}}]}]}]})");
  }
  Localization& Loc() { return world().Service<Localization>(); }
  // Must run before the first text starts, since that is when the language is chosen and its table
  // loaded. The folder does not exist, so only the strings registered here can be found. German
  // leaves out "two" to show what a missing key does.
  void Resources() {
    Loc().resourceDir = "/nonexistent-orbit-resources";
    Loc().RegisterResource("English", "title=Hotel\ntwo=Line one\\nline two\n");
    Loc().RegisterResource("Dutch", "title=Hotel NL\r\ntwo=Twee\r\n");
    Loc().RegisterResource("German", "title=Hotel DE\n");
  }
  std::string TextOf(const std::string& path) { return Get<UiText>(path)->text; }
};

TEST_F(LocalizationTest, FirstTextStartsTheDeviceLanguageAndStoresIt) {
  Resources();
  Loc().deviceLanguage = int(SystemLanguage::dutch);
  LoadTexts();
  Step();
  EXPECT_TRUE(Loc().started());
  EXPECT_EQ(Loc().currentLanguage(), 9);
  // The default of -1 is no language used here, so a locale that was never stored cannot pass for
  // 9.
  EXPECT_EQ(world().preferences().GetInt("locale", -1), 9);
  EXPECT_EQ(TextOf("Canvas/Title"), "Hotel NL");
  EXPECT_EQ(TextOf("Sign/Label"), "Twee");
  EXPECT_EQ(TextOf("Canvas/Missing"), "Kept");
  EXPECT_EQ(TextOf("Canvas/Plain"), "Plain");
}

TEST_F(LocalizationTest, StoredLocaleWinsOverTheDeviceAndStartsOncePerRun) {
  Resources();
  world().preferences().SetInt("locale", 15);
  Loc().deviceLanguage = int(SystemLanguage::dutch);
  LoadTexts();
  Step();
  EXPECT_EQ(Loc().currentLanguage(), 15);
  EXPECT_EQ(TextOf("Canvas/Title"), "Hotel DE");
  // German lacks "two": the labels keep their scene texts.
  EXPECT_EQ(TextOf("Sign/Label"), "sign");
  // A later scene's texts do not run the start-up rule again.
  world().preferences().SetInt("locale", 10);
  // The stored locale is now 10, so if loading new texts chose the language again, the current one
  // would change from 15 to 10.
  LoadTexts();
  Step();
  EXPECT_EQ(Loc().currentLanguage(), 15);
}

TEST_F(LocalizationTest, ChangeRefreshesShownTextsAndHiddenOnesCatchUpWhenShown) {
  Resources();
  LoadTexts();
  Step();
  EXPECT_EQ(Loc().currentLanguage(), 10);
  EXPECT_EQ(TextOf("Sign/Label"), "Line one\nline two");
  // No step follows this call before the checks, so active texts have to be refreshed within the
  // call itself. The inactive one still shows its scene text "H" and looks its key up only once it
  // is active and a step has run.
  Loc().SetCurrentLanguage(9);
  EXPECT_EQ(TextOf("Canvas/Title"), "Hotel NL");
  EXPECT_EQ(TextOf("Sign/Label"), "Twee");
  EXPECT_EQ(TextOf("Canvas/Hidden"), "H");
  Find("Canvas/Hidden")->SetActive(true);
  Step();
  EXPECT_EQ(TextOf("Canvas/Hidden"), "Twee");
}

TEST_F(LocalizationTest, MissingResourceShowsEnglishAndKeepsTheNumber) {
  Resources();
  LoadTexts();
  Step();
  Loc().SetCurrentLanguage(int(SystemLanguage::swedish));
  EXPECT_EQ(Loc().currentLanguage(), 35);
  // The number asked for is stored even though the table shown is English, so the stored locale
  // does not tell which resource is loaded.
  EXPECT_EQ(world().preferences().GetInt("locale"), 35);
  EXPECT_EQ(Loc().loadedResource(), "English");
  EXPECT_EQ(TextOf("Canvas/Title"), "Hotel");
}

TEST_F(LocalizationTest, NoEnglishEitherKeepsThePreviousTable) {
  Loc().resourceDir = "/nonexistent-orbit-resources";
  Loc().RegisterResource("Dutch", "title=Hotel NL\n");
  Loc().SetCurrentLanguage(9);
  // Neither French nor English is registered here, so both the request and its fallback fail. The
  // number still moves to 14 while the Dutch table stays in use.
  Loc().SetCurrentLanguage(int(SystemLanguage::french));
  EXPECT_EQ(Loc().currentLanguage(), 14);
  EXPECT_EQ(Loc().loadedResource(), "Dutch");
  EXPECT_EQ(Loc().Text("title").value_or(""), "Hotel NL");
}

TEST_F(LocalizationTest, EveryShippedResourceParsesWithTheEnglishKeys) {
  // The folder of the build: every language the settings offer has a resource with every English key.
  Localization& loc = Loc();
  loc.SetCurrentLanguage(10);
  // This has to be a copy: each language change in the loop below replaces the contents of the
  // component's table, and a reference would end up comparing a language with itself.
  const Localization::Table english = loc.table();
  // With an empty English table the inner loop would check nothing and the test would pass.
  ASSERT_FALSE(english.empty());
  for (int lang : {10, 38, 34, 28, 9, 14, 37, 27, 26, 15, 21, 30, 35, 23}) {
    loc.SetCurrentLanguage(lang);
    // A language without a resource falls back to English, which has every English key, so the key
    // checks alone would not notice it. Comparing the resource name does.
    EXPECT_EQ(loc.loadedResource(), Localization::EnglishName(lang));
    for (const auto& [key, text] : english) {
      auto it = loc.table().find(key);
      // An empty text counts as lacking. The check runs one way: keys that only the other language
      // has go unnoticed.
      EXPECT_TRUE(it != loc.table().end() && !it->second.empty())
          << Localization::EnglishName(lang) << " lacks " << key;
    }
  }
}

}  // namespace
}  // namespace orbit::test
