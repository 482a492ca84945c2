// File access in the app's data directory; every write is atomic.
#pragma once
#include <optional>
#include <string>

namespace orbit {

class Files {
public:
  explicit Files(std::string dataDir = {}) : dir_(std::move(dataDir)) {}
  const std::string& dataDir() const { return dir_; }
  void SetDataDir(std::string d) { dir_ = std::move(d); }
  std::string PathOf(const std::string& name) const;  // dataDir + "/" + name

  static bool Exists(const std::string& path);
  static std::optional<std::string> ReadAllText(const std::string& path);
  // Whole text to a temporary file in the same directory, fsync, rename over the old one, fsync the directory:
  // a crash leaves the old or the new file, never a broken one.
  static bool WriteAllText(const std::string& path, const std::string& text, std::string* error = nullptr);
  static bool Delete(const std::string& path);
  // Renames a file that could not be read so a person can find it; returns the new path.
  static std::optional<std::string> MoveAside(const std::string& path);
  static bool EnsureDirectory(const std::string& path);
  // The per-user data directory (XDG data home), created if missing.
  static std::string DefaultDataDir();
  static std::string AppVersion();

private:
  std::string dir_;
};

}  // namespace orbit
