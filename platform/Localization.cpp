// The localization component: text resources, the string table of the current language, the start-up language.
#include "platform/Localization.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/UiText.h"
#include "platform/World.h"

namespace orbit {

namespace {

// Relates language numbers, names and locale codes, and fills the string table that localized
// widgets show. EnsureStarted picks the stored or the device's number and passes it to
// SetCurrentLanguage, which saves it, reads the resource with that English name, parses it into
// table_ and has Apply refresh the active widgets. table_ holds raw texts; Text turns them into
// the shown form at lookup. The names below are indexed by the SystemLanguage numbers, so their
// order must follow the enum.
constexpr std::string_view kNames[] = {
    "Afrikaans", "Arabic", "Basque", "Belarusian", "Bulgarian", "Catalan", "Chinese", "Czech", "Danish", "Dutch",
    "English", "Estonian", "Faroese", "Finnish", "French", "German", "Greek", "Hebrew", "Hungarian", "Icelandic",
    "Indonesian", "Italian", "Japanese", "Korean", "Latvian", "Lithuanian", "Norwegian", "Polish", "Portuguese",
    "Romanian", "Russian", "SerboCroatian", "Slovak", "Slovenian", "Spanish", "Swedish", "Thai", "Turkish",
    "Ukrainian", "Vietnamese", "ChineseSimplified", "ChineseTraditional", "Unknown"};

struct Code {
  std::string_view code;
  SystemLanguage language;
};
// Several codes may share a language, such as the older iw and in beside he and id. Chinese is
// absent because FromLocaleName decides it by script or region.
constexpr Code kCodes[] = {
    {"af", SystemLanguage::afrikaans}, {"ar", SystemLanguage::arabic},     {"eu", SystemLanguage::basque},
    {"be", SystemLanguage::belarusian}, {"bg", SystemLanguage::bulgarian}, {"ca", SystemLanguage::catalan},
    {"cs", SystemLanguage::czech},     {"da", SystemLanguage::danish},     {"nl", SystemLanguage::dutch},
    {"en", SystemLanguage::english},   {"et", SystemLanguage::estonian},   {"fo", SystemLanguage::faroese},
    {"fi", SystemLanguage::finnish},   {"fr", SystemLanguage::french},     {"de", SystemLanguage::german},
    {"el", SystemLanguage::greek},     {"he", SystemLanguage::hebrew},     {"iw", SystemLanguage::hebrew},
    {"hu", SystemLanguage::hungarian}, {"is", SystemLanguage::icelandic},  {"id", SystemLanguage::indonesian},
    {"in", SystemLanguage::indonesian}, {"it", SystemLanguage::italian},   {"ja", SystemLanguage::japanese},
    {"ko", SystemLanguage::korean},    {"lv", SystemLanguage::latvian},    {"lt", SystemLanguage::lithuanian},
    {"nb", SystemLanguage::norwegian}, {"nn", SystemLanguage::norwegian},  {"no", SystemLanguage::norwegian},
    {"pl", SystemLanguage::polish},    {"pt", SystemLanguage::portuguese}, {"ro", SystemLanguage::romanian},
    {"ru", SystemLanguage::russian},   {"sr", SystemLanguage::serboCroatian}, {"hr", SystemLanguage::serboCroatian},
    {"bs", SystemLanguage::serboCroatian}, {"sh", SystemLanguage::serboCroatian}, {"sk", SystemLanguage::slovak},
    {"sl", SystemLanguage::slovenian}, {"es", SystemLanguage::spanish},    {"sv", SystemLanguage::swedish},
    {"th", SystemLanguage::thai},      {"tr", SystemLanguage::turkish},    {"uk", SystemLanguage::ukrainian},
    {"vi", SystemLanguage::vietnamese}};

std::string_view Trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  // A UTF-8 byte order mark at the start of a file belongs to no key.
  if (s.substr(0, 3) == "\xEF\xBB\xBF") s = Trim(s.substr(3));
  return s;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  // std::tolower is undefined for negative values other than EOF, which a plain char can hold for
  // non-ASCII bytes.
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

Localization::Localization(World& world) : world_(world) { resourceDir = world.options().assetDir + "/localization"; }

std::string_view Localization::EnglishName(int language) {
  // The last entry, Unknown at 42, counts as having no name, so 0 to 41 are accepted; for the rest
  // SetCurrentLanguage falls back to English.
  if (language < 0 || language >= int(std::size(kNames)) - 1) return {};
  return kNames[language];
}

int Localization::FromLocaleName(std::string_view name) {
  const std::string s = Lower(name);
  const std::string lang = s.substr(0, s.find_first_of("_-.@"));
  if (lang == "zh") {
    // "zh_TW.UTF-8" is searched as "zh_tw.utf-8", where _tw makes it traditional, 41. "zh_CN"
    // matches none of the marks and gives simplified, 40.
    const bool traditional = s.find("hant") != std::string::npos || s.find("_tw") != std::string::npos ||
                             s.find("-tw") != std::string::npos || s.find("_hk") != std::string::npos ||
                             s.find("-hk") != std::string::npos || s.find("_mo") != std::string::npos;
    return int(traditional ? SystemLanguage::chineseTraditional : SystemLanguage::chineseSimplified);
  }
  for (const Code& c : kCodes)
    if (c.code == lang) return int(c.language);
  return int(SystemLanguage::unknown);
}

int Localization::FromEnvironment() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (!v || !*v) continue;
    const std::string_view value(v);
    if (value == "C" || value == "POSIX" || value.substr(0, 2) == "C.") continue;
    // The first usable variable decides, even when its language is not listed: LC_ALL=C with
    // LANG=de_DE.UTF-8 gives German, 15, but an unlisted language in LC_ALL gives unknown without
    // a look at LANG.
    return FromLocaleName(value);
  }
  return int(SystemLanguage::english);
}

Localization::Table Localization::Parse(std::string_view text) {
  Table table;
  size_t pos = 0;
  while (pos < text.size()) {
    // A line ends at LF or CR; the pair that follows (CR LF or LF CR) counts as one ending.
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end;
    if (pos < text.size()) {
      const char first = text[pos++];
      // CR LF is passed as a pair because its second character differs from the first; LF LF stays
      // two endings with an empty line between.
      if (pos < text.size() && (text[pos] == '\r' || text[pos] == '\n') && text[pos] != first) ++pos;
    }
    // Only the first separator splits: "a=b=c" gives the key a and the text b=c.
    const size_t sep = line.find_first_of("=\t");
    if (sep == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, sep));
    if (key.empty() && Trim(line).empty()) continue;
    // A key that occurs twice keeps its last text.
    table.insert_or_assign(std::string(key), std::string(Trim(line.substr(sep + 1))));
  }
  return table;
}

std::string Localization::Display(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    // A backslash before another character, or at the very end, is copied as it is. Two characters
    // become one here, so the reserved size is enough.
    if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += raw[i];
    }
  }
  return out;
}

std::optional<std::string> Localization::ReadResource(const std::string& englishName) const {
  if (englishName.empty()) return std::nullopt;
  if (auto it = sources_.find(englishName); it != sources_.end()) return it->second;
  return Files::ReadAllText(resourceDir + "/" + englishName);
}

void Localization::SetCurrentLanguage(int language) {
  current_ = language;
  Preferences& prefs = world_.preferences();
  // Saved before loading, so the choice is kept even when its resource is missing and English is
  // shown. current_ likewise keeps the number asked for, while loaded_ names the resource read.
  prefs.SetInt(kLocaleKey, language);
  prefs.Save();
  std::string name(EnglishName(language));
  std::optional<std::string> text = ReadResource(name);
  if (!text && name != "English") {
    name = "English";
    text = ReadResource(name);
  }
  if (text) {
    table_ = Parse(*text);
    loaded_ = name;
  } else {
    Log::Warn("No text resource for language {} nor English; the texts stay as they were", language);
  }
  // Comes after the table is replaced, because Apply reads it. A widget whose key the new table
  // lacks keeps its old text.
  world_.ForEach<UiText>([this](UiText& t) {
    if (t.isActiveAndEnabled()) Apply(t);
  });
}

std::optional<std::string> Localization::Text(std::string_view key) const {
  auto it = table_.find(key);
  if (it == table_.end()) return std::nullopt;
  return Display(it->second);
}

void Localization::EnsureStarted() {
  if (started_) return;
  // Set first, so a call made while the widgets refresh returns at once instead of loading again.
  started_ = true;
  const Preferences& prefs = world_.preferences();
  // The call also stores the device's number, so from then on the saved value decides.
  SetCurrentLanguage(prefs.HasKey(kLocaleKey) ? prefs.GetInt(kLocaleKey) : deviceLanguage);
}

bool Localization::Apply(UiText& text) const {
  if (text.localizationKey.empty()) return false;
  auto shown = Text(text.localizationKey);
  if (!shown) return false;
  text.SetText(*shown);
  return true;
}

}  // namespace orbit
