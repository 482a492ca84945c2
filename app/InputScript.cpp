// Scripted joystick input.
#include "app/InputScript.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/Files.h"
#include "platform/JsonText.h"

namespace orbit {

// Turns a JSON array into two lists sorted by time: stick entries, and actions for clicks and
// keys. Load reads the file and hands its text to Parse; both throw std::runtime_error naming the
// file on bad input, so a script is accepted whole or not at all. At looks up stick entries only.
InputScript InputScript::Load(const std::string& file) {
  std::string error;
  auto text = Files::ReadAllText(file, &error, kMaxInputFile);
  if (!text) throw std::runtime_error("input file " + file + ": " + error);
  return Parse(*text, file);
}

InputScript InputScript::Parse(const std::string& text, const std::string& name) {
  std::string error;
  nlohmann::json j = ParseJsonText(text, &error);
  if (j.is_discarded()) throw std::runtime_error("input file " + name + " is " + error);
  if (!j.is_array()) throw std::runtime_error("input file " + name + " must hold a JSON array");
  InputScript s;
  for (size_t i = 0; i < j.size(); ++i) {
    const auto& e = j[i];
    // Builds the exception and leaves the throw to the caller; the entry number counts from zero.
    auto bad = [&](const std::string& why) {
      return std::runtime_error("input file " + name + ", entry " + std::to_string(i) + ": " + why);
    };
    if (!e.is_object()) throw bad("expected an object");
    for (auto& [k, v] : e.items())
      if (k != "at" && k != "horizontal" && k != "vertical" && k != "click" && k != "key")
        throw bad("unknown key \"" + k + "\"");
    if (!e.contains("at") || !e["at"].is_number()) throw bad("\"at\" must be a number of seconds");
    if (e.contains("click") || e.contains("key")) {
      if (e.contains("horizontal") || e.contains("vertical") || (e.contains("click") && e.contains("key")))
        throw bad("a click or key entry holds nothing else");
      if (e.contains("click") && (!e["click"].is_string() || e["click"].get<std::string>().empty()))
        throw bad("\"click\" must be the path of an interface object");
      if (e.contains("key") && e["key"] != "back") throw bad("\"key\" must be \"back\"");
      // An empty click path was rejected above, so an action whose path is empty stands for the
      // back key.
      s.actions_.push_back(Action{e["at"].get<double>(), e.value("click", std::string())});
      continue;
    }
    // An axis left out is 0, not carried over from the entry before.
    Entry en{e["at"].get<double>(), 0, 0};
    for (const char* axis : {"horizontal", "vertical"}) {
      if (!e.contains(axis)) continue;
      if (!e[axis].is_number()) throw bad(std::string("\"") + axis + "\" must be a number");
      float v = e[axis].get<float>();
      if (v < -1 || v > 1) throw bad(std::string("\"") + axis + "\" must lie between -1 and 1");
      (axis[0] == 'h' ? en.horizontal : en.vertical) = v;
    }
    s.entries_.push_back(en);
  }
  // The stable sort keeps file order among equal times, so At returns the later-written of two
  // such entries.
  std::stable_sort(s.entries_.begin(), s.entries_.end(), [](const Entry& a, const Entry& b) { return a.at < b.at; });
  std::stable_sort(s.actions_.begin(), s.actions_.end(), [](const Action& a, const Action& b) { return a.at < b.at; });
  return s;
}

// An entry holds until the next one starts: with entries at 0 and 2, time 1.5 gives the first. The
// result is null before the first entry, and points into this script's own list.
const InputScript::Entry* InputScript::At(double t) const {
  const Entry* found = nullptr;
  for (const Entry& e : entries_) {
    // Stopping at the first later entry relies on the sort in Parse.
    if (e.at <= t + 1e-7) found = &e;  // the engine's own tolerance for summed frame times
    else break;
  }
  return found;
}

}  // namespace orbit
