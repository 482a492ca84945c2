// The preference store: int values under string keys, kept in one file in the data directory.
#pragma once
#include <map>
#include <string>

#include "platform/Files.h"

namespace orbit {

class Preferences {
public:
  // An empty path keeps the store in memory only (tests, a level started on its own).
  explicit Preferences(std::string path = {});
  // The file name inside an opened data directory.
  Preferences(Files files, std::string name);
  bool HasKey(const std::string& key) const { return values_.count(key) != 0; }
  int GetInt(const std::string& key, int fallback = 0) const;
  void SetInt(const std::string& key, int value) { values_[key] = value; }
  void DeleteAll() { values_.clear(); }
  // Writes the store atomically; returns false (and logs) when it cannot.
  bool Save();
  void Load();
  const std::map<std::string, int>& values() const { return values_; }
  const std::string& path() const { return path_; }
  const std::string& fileName() const { return name_; }
  // The file's text for the current values: what Save writes, for a caller that commits it with other files.
  std::string Text() const;
  // Whether the last save failed, and why (naming the path).
  bool saveFailed() const { return !lastError_.empty(); }
  const std::string& lastError() const { return lastError_; }

private:
  Files files_;
  std::string name_;
  std::string path_;
  std::map<std::string, int> values_;
  std::string lastError_;
};

}  // namespace orbit
