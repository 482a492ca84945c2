// File access in the app's data directory; every write is atomic, and saves of several files commit as one.
#pragma once
#include <cstddef>
#include <functional>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orbit {

class Files {
public:
  // An empty directory keeps nothing; any other is opened here, once: every later operation by name goes through
  // that handle, so re-pointing a link to the directory while the game runs changes nothing for this run.
  Files() = default;
  explicit Files(std::string dataDir);
  const std::string& dataDir() const { return dir_; }
  void SetDataDir(std::string d);
  // Whether the directory could be opened (false for an empty one).
  bool open() const { return state_ && state_->fd >= 0; }
  const std::string& openError() const;
  std::string PathOf(const std::string& name) const;  // dataDir + "/" + name

  // Writes that failed during this run, each naming the path that failed; the run ends with an error when any did.
  void NoteFailure(std::string message) { failures_.push_back(std::move(message)); }
  const std::vector<std::string>& failures() const { return failures_; }

  // Larger text files are refused: every file we read is small, and a device like /dev/zero never ends.
  static constexpr size_t kMaxTextFile = 64u << 20;

  // ---- by plain name inside the data directory. Reads see a commit that could not be finished as if it had been.
  // A regular file of that name (a link to one counts; a pipe or device never does).
  bool Has(const std::string& name) const;
  std::optional<std::string> Read(const std::string& name, std::string* error = nullptr,
                                  size_t limit = kMaxTextFile) const;
  // Atomic: a new uniquely named temporary file (never an existing file or a link), fsync, rename over the old
  // one, fsync the directory. While an unfinished commit is pending, a game file is written as part of it.
  bool Write(const std::string& name, const std::string& text, std::string* error = nullptr);
  // Several game files written or deleted (no text) so that a crash at any point leaves all of them old or all
  // new: a commit record holding every change is put in place atomically, then the changes are made. A change
  // that cannot be made leaves the record for the next start, which makes them again (Recover).
  using Change = std::pair<std::string, std::optional<std::string>>;
  bool Commit(const std::vector<Change>& changes, std::string* error = nullptr);
  // Finishes a commit that a crash or a failure interrupted, then drops temporary files of the game's that no
  // commit needs. When the commit still cannot finish, its record stays and reads see its changes.
  void Recover();
  bool commitPending() const { return state_ && state_->hasPending; }
  bool Remove(const std::string& name, std::string* error = nullptr);
  bool RenameFile(const std::string& from, const std::string& to, std::string* error = nullptr);
  // Names of the regular files, sorted; empty when the directory cannot be read.
  std::vector<std::string> Names() const;
  // Renames a file that could not be read so a person can find it; returns the new path.
  std::optional<std::string> SetAside(const std::string& name);
  // A descriptor for appending to a regular file (created if missing): never through a link, and never blocking
  // on a pipe or device; -1 with a message otherwise.
  int OpenForAppend(const std::string& name, std::string* error = nullptr) const;
  // The names the game writes in a data directory; commit records and the start-up clean-up touch no others.
  static bool IsGameFile(std::string_view name);

  // ---- by path, for files outside a data directory (assets, command-line outputs) and for tests.
  static bool Exists(const std::string& path);
  static std::optional<std::string> ReadAllText(const std::string& path, std::string* error = nullptr,
                                                size_t limit = kMaxTextFile);
  static bool WriteAllText(const std::string& path, const std::string& text, std::string* error = nullptr);
  // For outputs named on the command line: a regular file (or a new one) is replaced atomically; a device, a pipe
  // or a link to one is written in place, so /dev/null stays a device.
  static bool WriteOutput(const std::string& path, const std::string& text, std::string* error = nullptr);
  // Commit of whole files of the directory dir (see Commit), for callers without a handle.
  static bool WriteAllTogether(const std::string& dir, const std::vector<std::pair<std::string, std::string>>& files,
                               std::string* error = nullptr);
  static void RecoverCommit(const std::string& dir);
  static constexpr const char* kCommitRecord = "SaveCommit.json";
  static constexpr const char* kStagedSuffix = ".next";  // staged files of older versions' commits

  static bool Delete(const std::string& path);
  // Names of the regular files in a directory, sorted; empty when it cannot be read.
  static std::vector<std::string> List(const std::string& dir);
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
  friend class DataDirLock;
  // Shared by the copies of one opened directory (the session's, its world's, the background saver's).
  struct State {
    int fd = -1;
    int openErrno = 0;
    std::string openError;
    std::mutex mutex;  // held by commits and recovery, which a worker thread may run
    std::map<std::string, std::optional<std::string>> pending;  // an unfinished commit's changes, under mutex
    std::atomic<bool> hasPending{false};  // whether pending has any: plain reads and writes skip the mutex
    ~State();
  };
  std::optional<std::optional<std::string>> PendingChange(const std::string& name) const;
  bool CommitLocked(const std::vector<Change>& changes, std::string* error);
  bool Apply(const std::map<std::string, std::optional<std::string>>& changes, std::string* error);
  std::string dir_;
  std::shared_ptr<State> state_;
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
  // Locks the directory that files has open, the one all its operations go to.
  static std::optional<DataDirLock> Acquire(const Files& files, std::string* error);
  bool held() const { return fd_ >= 0; }

private:
  explicit DataDirLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace orbit
