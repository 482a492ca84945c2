// The preference store: int values under string keys, kept in one file in the data directory.
#pragma once
#include <map>
#include <string>

namespace orbit {

class Preferences {
public:
  // An empty path keeps the store in memory only (tests, a level started on its own).
  explicit Preferences(std::string path = {});
  bool HasKey(const std::string& key) const { return values_.count(key) != 0; }
  int GetInt(const std::string& key, int fallback = 0) const;
  void SetInt(const std::string& key, int value) { values_[key] = value; }
  void DeleteAll() { values_.clear(); }
  // Writes the store atomically; returns false (and logs) when it cannot.
  bool Save();
  void Load();
  const std::map<std::string, int>& values() const { return values_; }
  const std::string& path() const { return path_; }
  // Whether the last save failed, and why (naming the path).
  bool saveFailed() const { return !lastError_.empty(); }
  const std::string& lastError() const { return lastError_; }

private:
  std::string path_;
  std::map<std::string, int> values_;
  std::string lastError_;
};

}  // namespace orbit
