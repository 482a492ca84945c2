// The preference store in a small JSON file.
#include "platform/Preferences.h"

#include <nlohmann/json.hpp>

#include "platform/Files.h"
#include "platform/Log.h"

namespace orbit {

Preferences::Preferences(std::string path) : path_(std::move(path)) { Load(); }

int Preferences::GetInt(const std::string& key, int fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

void Preferences::Load() {
  values_.clear();
  if (path_.empty() || !Files::Exists(path_)) return;
  auto text = Files::ReadAllText(path_);
  nlohmann::json j = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
  bool ok = j.is_object();
  if (ok) {
    for (auto& [k, v] : j.items()) {
      if (!v.is_number_integer()) {
        ok = false;
        break;
      }
      values_[k] = v.get<int>();
    }
  }
  if (!ok) {
    values_.clear();
    auto moved = Files::MoveAside(path_);
    Log::Info("Preferences file {} could not be read; moved aside to {}; starting with defaults", path_,
              moved.value_or("(could not move)"));
  }
}

bool Preferences::Save() {
  if (path_.empty()) return true;
  nlohmann::json j = nlohmann::json::object();
  for (auto& [k, v] : values_) j[k] = v;
  std::string error;
  if (!Files::WriteAllText(path_, j.dump(), &error)) {
    Log::Info("Preferences not saved: {}", error);
    return false;
  }
  return true;
}

}  // namespace orbit
