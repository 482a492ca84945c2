// File access in the app's data directory; every write is atomic, and saves of several files commit as one.
#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orbit {

class Files {
public:
  explicit Files(std::string dataDir = {}) : dir_(std::move(dataDir)) {}
  const std::string& dataDir() const { return dir_; }
  void SetDataDir(std::string d) { dir_ = std::move(d); }
  std::string PathOf(const std::string& name) const;  // dataDir + "/" + name

  // Writes that failed during this run, each naming the path that failed; the run ends with an error when any did.
  void NoteFailure(std::string message) { failures_.push_back(std::move(message)); }
  const std::vector<std::string>& failures() const { return failures_; }

  // Larger text files are refused: every file we read is small, and a device like /dev/zero never ends.
  static constexpr size_t kMaxTextFile = 64u << 20;

  static bool Exists(const std::string& path);
  static std::optional<std::string> ReadAllText(const std::string& path, std::string* error = nullptr,
                                                size_t limit = kMaxTextFile);
  // Whole text to a new uniquely named temporary file in the same directory (never an existing file or a link),
  // fsync, rename over the old one, fsync the directory: a crash leaves the old or the new file, never a broken one.
  static bool WriteAllText(const std::string& path, const std::string& text, std::string* error = nullptr);
  // For outputs named on the command line: a regular file (or a new one) is replaced atomically; a device, a pipe
  // or a link to one is written in place, so /dev/null stays a device.
  static bool WriteOutput(const std::string& path, const std::string& text, std::string* error = nullptr);

  // Writes several files of one directory so that a crash at any point leaves all of them old or all new: each is
  // staged beside its target, a commit record naming them is written, then they are renamed into place. The boot
  // rolls an interrupted commit forward with RecoverCommit.
  static bool WriteAllTogether(const std::string& dir, const std::vector<std::pair<std::string, std::string>>& files,
                               std::string* error = nullptr);
  // Finishes a commit that a crash interrupted, or drops staged files whose commit never happened.
  static void RecoverCommit(const std::string& dir);
  static constexpr const char* kCommitRecord = "SaveCommit.json";
  static constexpr const char* kStagedSuffix = ".next";

  static bool Delete(const std::string& path);
  // Names of the regular files in a directory, sorted; empty when it cannot be read.
  static std::vector<std::string> List(const std::string& dir);
  // Renames a file that could not be read so a person can find it; returns the new path.
  static std::optional<std::string> MoveAside(const std::string& path);
  static bool EnsureDirectory(const std::string& path);
  // The per-user data directory (XDG data home), created if missing.
  static std::string DefaultDataDir();
  static std::string AppVersion();

  // Tests stop file operations part-way: before each step (create, write, fsync, close, rename, unlink) the hook is
  // asked, and a true answer makes that step fail with EIO as if the process had died there.
  using FaultHook = std::function<bool(std::string_view step, const std::string& path)>;
  static void SetFaultHook(FaultHook hook);

private:
  std::string dir_;
  std::vector<std::string> failures_;
};

// An exclusive lock on a data directory, held for the life of the object (and so of the process that holds it).
class DataDirLock {
public:
  DataDirLock() = default;
  DataDirLock(DataDirLock&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  DataDirLock& operator=(DataDirLock&& o) noexcept;
  ~DataDirLock();
  // Fails with a message when another process holds the directory.
  static std::optional<DataDirLock> Acquire(const std::string& dir, std::string* error);
  bool held() const { return fd_ >= 0; }

private:
  explicit DataDirLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace orbit
