// Reading and checking the game's settings file.
#include "platform/GameConfig.h"

#include <string_view>

#include "platform/Files.h"
#include "platform/JsonText.h"
#include "platform/Log.h"
#include "platform/UrlOpener.h"
#include "platform/World.h"

namespace orbit {

namespace {
// Turns the settings file into a store page and a mail address, or into one error text. The
// constructor reads the file and hands its text to Parse, which tests both settings twice: the
// link opener must accept the link they become, and the character checks here must accept their
// form. Settings are stored only when both keys pass, so a failed load leaves them empty and fills
// error_ instead.
bool IsAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Letters, digits, dots and hyphens, at least one dot, no empty label.
bool IsHost(std::string_view h) {
  if (h.empty() || h.front() == '.' || h.back() == '.' || h.find("..") != std::string_view::npos) return false;
  if (h.find('.') == std::string_view::npos) return false;
  // IsAlnum knows ASCII only, so a host with other letters, a port or a slash is refused here.
  for (char c : h)
    if (!IsAlnum(c) && c != '.' && c != '-') return false;
  return true;
}

bool IsPackageId(std::string_view p) {
  if (p.empty() || p.front() == '.' || p.back() == '.') return false;
  for (char c : p)
    if (!IsAlnum(c) && c != '.' && c != '_') return false;
  return true;
}

bool IsStorePage(std::string_view url) {
  constexpr std::string_view scheme = "https://", path = "/store/apps/details?id=";
  if (!url.starts_with(scheme)) return false;
  // With the scheme cut off, p is also the length of the host: for a host of 12 characters the
  // path starts at 12 and, being 23 long, leaves the package id from 35 on. A further query
  // parameter fails there, as '&' is no package character.
  url.remove_prefix(scheme.size());
  const size_t p = url.find(path);
  return p != std::string_view::npos && IsHost(url.substr(0, p)) && IsPackageId(url.substr(p + path.size()));
}

// The mail link appends its own query, so the address may hold nothing that would end or change it.
bool IsMailAddress(std::string_view a) {
  const size_t at = a.find('@');
  // Exactly one '@' with something before it; an empty host after it is refused by IsHost below.
  if (at == 0 || at == std::string_view::npos || a.find('@', at + 1) != std::string_view::npos) return false;
  for (char c : a.substr(0, at))
    if (!IsAlnum(c) && c != '.' && c != '_' && c != '-' && c != '+') return false;
  return IsHost(a.substr(at + 1));
}
}  // namespace

std::string GameConfig::MailLink(const std::string& address) {
  return "mailto:" + address + "?subject=Hotel Suggestions?&body=The game is good but...";
}

std::optional<GameSettings> GameConfig::Parse(const std::string& text, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<GameSettings> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  std::string parseError;
  const auto j = ParseJsonText(text, &parseError);
  if (j.is_discarded()) return fail(parseError);
  if (!j.is_object()) return fail("expected an object");
  GameSettings s;
  bool haveStore = false, haveMail = false;
  // The default nlohmann object is sorted by key, so of two bad entries the alphabetically first
  // is reported, whatever their order in the file.
  for (auto& [key, value] : j.items()) {
    if (key == "comment") continue;
    if (key != "storePage" && key != "feedbackAddress") return fail("unknown key \"" + key + "\"");
    if (!value.is_string()) return fail("\"" + key + "\": expected a string");
    const std::string v = value.get<std::string>();
    // A link the opener would refuse at the tap makes "Rate us" do nothing: refuse it here instead.
    std::string why;
    if (!UrlOpener::Acceptable(key == "storePage" ? v : MailLink(v), &why))
      return fail("\"" + key + "\": the link would be refused (" + why + ")");
    if (key == "storePage") {
      if (!IsStorePage(v)) return fail("\"storePage\": expected https://<host>/store/apps/details?id=<package id>, got \"" + v + "\"");
      s.storePage = v;
      haveStore = true;
    } else {
      if (!IsMailAddress(v)) return fail("\"feedbackAddress\": expected a plain mail address, got \"" + v + "\"");
      s.feedbackAddress = v;
      haveMail = true;
    }
  }
  // s leaves the function only past these two checks, so no caller gets half-filled settings.
  if (!haveStore) return fail("\"storePage\" is missing");
  if (!haveMail) return fail("\"feedbackAddress\" is missing");
  return s;
}

GameConfig::GameConfig(World& w) {
  path_ = w.options().assetDir + "/" + kFileName;
  std::string why;
  const auto text = Files::ReadAllText(path_, &why);
  if (!text) {
    error_ = path_ + ": cannot be read" + (why.empty() ? "" : " (" + why + ")");
  } else if (auto s = Parse(*text, &why)) {
    settings_ = std::move(*s);
  } else {
    error_ = path_ + ": " + why;
  }
  if (!error_.empty()) Log::Warn("Game settings not loaded, no link will open: {}", error_);
}

}  // namespace orbit
