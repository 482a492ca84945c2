// The preference store in a small JSON file.
#include "platform/Preferences.h"

#include <climits>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/Files.h"
#include "platform/JsonText.h"
#include "platform/Log.h"

namespace orbit {

// Splits the path into a directory for Files and a name inside it: "data/p.json" gives "data" and
// "p.json", while a bare "p.json" has no parent and falls back to ".".
Preferences::Preferences(std::string path) : path_(std::move(path)) {
  if (!path_.empty()) {
    const std::filesystem::path p(path_);
    files_ = Files(p.has_parent_path() ? p.parent_path().string() : std::string("."));
    name_ = p.filename().string();
  }
  Load();
}

Preferences::Preferences(Files files, std::string name)
    : files_(std::move(files)), name_(std::move(name)), path_(files_.PathOf(name_)) {
  Load();
}

int Preferences::GetInt(const std::string& key, int fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

void Preferences::Load() {
  values_.clear();
  // A missing file is no error: the store stays empty and GetInt answers with its fallbacks.
  if (path_.empty() || !files_.Has(name_)) return;
  std::string error;
  auto text = files_.Read(name_, &error);
  // A discarded value sets no error in this function, so the recovery below relies on Read or
  // ParseJsonText having filled it in.
  nlohmann::json j = text ? ParseJsonText(*text, &error) : nlohmann::json(nlohmann::json::value_t::discarded);
  if (!j.is_discarded() && !j.is_object()) error = "not a JSON object";
  if (j.is_object()) {
    for (auto& [k, v] : j.items()) {
      // The same rule as the save files: a value that is not an int (also one beyond an int's range) spoils the file.
      const bool fits = (v.is_number_unsigned() && v.get<uint64_t>() <= uint64_t(INT_MAX)) ||
                        (v.is_number_integer() && !v.is_number_unsigned() && v.get<int64_t>() >= INT_MIN &&
                         v.get<int64_t>() <= INT_MAX);
      // 2147483647 passes; 2147483648, 1.5 and true do not, and the first misfit ends the loop.
      if (!fits) {
        error = "\"" + k + "\" is not an int";
        break;
      }
      values_[k] = v.get<int>();
    }
  }
  if (!error.empty()) {
    // Drops the entries read before the bad one, so a spoiled file never loads in part.
    values_.clear();
    auto moved = files_.SetAside(name_);
    Log::Warn("Preferences file {} is unusable ({}); moved aside to {}; starting with defaults", path_, error,
              moved.value_or("(could not move)"));
  }
}

// The map iterates in key order, so equal values give equal text; an empty store gives "{}".
std::string Preferences::Text() const {
  nlohmann::json j = nlohmann::json::object();
  for (auto& [k, v] : values_) j[k] = v;
  return j.dump();
}

bool Preferences::Save() {
  if (path_.empty()) return true;
  // Cleared before the write so that saveFailed() reflects this attempt, not an earlier one.
  lastError_.clear();
  if (!files_.Write(name_, Text(), &lastError_)) {
    Log::Error("Preferences not saved: {}", lastError_);
    return false;
  }
  return true;
}

}  // namespace orbit
