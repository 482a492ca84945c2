// The localization component: the current language by the engine's numbers, its string table, localized texts.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/WorldService.h"

namespace orbit {

class UiText;
class World;

// The engine's language numbers; saved under "locale", so the numbers never change.
enum class SystemLanguage : int {
  afrikaans = 0, arabic = 1, basque = 2, belarusian = 3, bulgarian = 4, catalan = 5, chinese = 6, czech = 7,
  danish = 8, dutch = 9, english = 10, estonian = 11, faroese = 12, finnish = 13, french = 14, german = 15,
  greek = 16, hebrew = 17, hungarian = 18, icelandic = 19, indonesian = 20, italian = 21, japanese = 22,
  korean = 23, latvian = 24, lithuanian = 25, norwegian = 26, polish = 27, portuguese = 28, romanian = 29,
  russian = 30, serboCroatian = 31, slovak = 32, slovenian = 33, spanish = 34, swedish = 35, thai = 36,
  turkish = 37, ukrainian = 38, vietnamese = 39, chineseSimplified = 40, chineseTraditional = 41, unknown = 42
};

class Localization : public WorldService {
public:
  using Table = std::map<std::string, std::string, std::less<>>;
  static constexpr const char* kLocaleKey = "locale";

  explicit Localization(World& world);

  // English name of a language number ("German" for 15), which names its text resource; empty when unknown.
  static std::string_view EnglishName(int language);
  // A POSIX or BCP 47 locale name ("de_DE.UTF-8", "pt-BR", "nb") as a language number; unknown when not listed.
  static int FromLocaleName(std::string_view name);
  // The first usable of LC_ALL, LC_MESSAGES and LANG (the C and POSIX locales count as unset); English if none.
  static int FromEnvironment();

  // Parses a text resource: one "key=text" or "key<TAB>text" per line, split at the first separator, both
  // trimmed; CR LF, LF CR and LF end lines; empty lines and lines without a separator are left out.
  static Table Parse(std::string_view text);
  // The shown form of a table text: each backslash followed by n becomes a line break.
  static std::string Display(std::string_view raw);

  // Stores the number under "locale" and saves the store, loads the language's texts (English when its resource
  // is missing; the previous table when English is missing too) and refreshes every active localized text.
  void SetCurrentLanguage(int language);
  int currentLanguage() const { return current_; }
  const Table& table() const { return table_; }
  // The shown text of a key, or nothing when the table lacks it.
  std::optional<std::string> Text(std::string_view key) const;
  // Once per run, at the first localized text's start: the stored "locale", else the device's language.
  void EnsureStarted();
  bool started() const { return started_; }

  // Shows the table's text for the widget's key; a missing key (or no key) leaves the text as it is.
  bool Apply(UiText& text) const;

  // The device's language, given by the app layer (the window asks the platform, a headless run the environment).
  int deviceLanguage = int(SystemLanguage::english);
  // Where resources are read; the asset folder's localization/ by default.
  std::string resourceDir;
  // A resource given as text, read before the folder (tests).
  void RegisterResource(const std::string& englishName, std::string text) { sources_[englishName] = std::move(text); }
  // Which resource filled the table last ("" before any).
  const std::string& loadedResource() const { return loaded_; }

private:
  std::optional<std::string> ReadResource(const std::string& englishName) const;

  World& world_;
  Table table_;
  int current_ = int(SystemLanguage::english);
  bool started_ = false;
  std::string loaded_;
  std::map<std::string, std::string> sources_;
};

}  // namespace orbit
