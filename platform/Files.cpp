// File access with atomic writes, multi-file commits and the data-directory lock.
#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cctype>
#include <chrono>
#include <ctime>
#include <random>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/Log.h"

namespace orbit {

namespace {

// Reads, writes and deletes files relative to an open directory descriptor, and makes several
// changes take effect together. A single write goes to a temporary file, which is synced and
// renamed over its target. A commit first writes all its changes into one record, then applies
// them and deletes the record; until that deletion succeeds they stay in state_->pending, where
// Has and Read look first and to which Write and Remove add changes of game files. Recover replays
// a record left by an earlier run. Writes, syncs, renames and deletions ask the fault hook first,
// so a test can stop them.
Files::FaultHook& Hook() {
  static Files::FaultHook hook;
  return hook;
}

// True when a test has stopped file operations at this step; errno then reads as an I/O error.
bool Stopped(std::string_view step, const std::string& path) {
  const Files::FaultHook& h = Hook();
  if (h && h(step, path)) {
    errno = EIO;
    return true;
  }
  return false;
}

bool Fail(std::string* error, const char* what, const std::string& path) {
  if (error) *error = std::string(what) + " " + path + ": " + std::strerror(errno);
  return false;
}

bool WriteFully(int fd, const char* p, size_t n, const std::string& path) {
  // write may take only part of the buffer, so p and n move on by what went in. EINTR means
  // nothing was written, and the call is repeated.
  while (n > 0) {
    if (Stopped("write", path)) return false;
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= size_t(w);
  }
  return true;
}

std::string DirOf(const std::string& path) {
  std::string dir = std::filesystem::path(path).parent_path().string();
  return dir.empty() ? std::string(".") : dir;
}

std::string NameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// A plain file name: no directories, nothing hidden behind "." or "..".
bool IsPlainName(std::string_view n) {
  return !n.empty() && n != "." && n != ".." && n.find('/') == std::string_view::npos &&
         n.find('\0') == std::string_view::npos;
}

// The suffix of a temporary file: ".tmp-" and six letters or digits.
bool IsTempSuffix(std::string_view s) {
  // Eleven is the five characters of ".tmp-" plus the six that TempSuffix draws; change both
  // together, or Recover no longer finds the temporary files.
  if (s.size() != 11 || s.substr(0, 5) != ".tmp-") return false;
  for (char c : s.substr(5))
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

// What a save of ours may leave behind: "<game file>.tmp-XXXXXX", and an older version's "<game file>.next" and
// "<game file>.next.tmp-XXXXXX". Files of the same shape around other names belong to someone else.
bool IsLeftover(std::string_view name) {
  // Strips from the right: "LevelData3.json.next.tmp-Ab12Cd" loses eleven characters, then the
  // staged suffix, and "LevelData3.json" is left for IsGameFile. A bare game file has neither
  // ending and returns false, so the clean-up does not delete a real save.
  if (name.size() > 11 && IsTempSuffix(name.substr(name.size() - 11))) name.remove_suffix(11);
  else if (!EndsWith(name, Files::kStagedSuffix)) return false;
  if (EndsWith(name, Files::kStagedSuffix)) name.remove_suffix(std::strlen(Files::kStagedSuffix));
  return Files::IsGameFile(name) || name == Files::kCommitRecord;
}

// Not the game's generator: names of temporary files are outside the game, and drawing them must not change a run.
std::string TempSuffix() {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 gen(std::random_device{}() ^
                                   uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::string s = ".tmp-";
  for (int i = 0; i < 6; ++i) s += kChars[gen() % (sizeof kChars - 1)];
  return s;
}

bool SyncDirectory(int dfd, const std::string& dir) { return !Stopped("fsync", dir) && ::fsync(dfd) == 0; }

bool UnlinkAt(int dfd, const std::string& name, const std::string& path) {
  return !Stopped("unlink", path) && ::unlinkat(dfd, name.c_str(), 0) == 0;
}

bool RenameAt(int dfd, const std::string& from, const std::string& to, const std::string& toPath) {
  return !Stopped("rename", toPath) && ::renameat(dfd, from.c_str(), dfd, to.c_str()) == 0;
}

// Opens name under dfd only if it is a regular file: O_NONBLOCK keeps a pipe from holding the open until a writer
// or reader comes, and is cleared again once the file is known to be regular.
int OpenRegularAt(int dfd, const std::string& name, int flags, std::string* error, const std::string& path) {
  int fd = ::openat(dfd, name.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) {
    if (errno == ELOOP && (flags & O_NOFOLLOW)) {
      if (error) *error = "cannot open " + path + ": it is a symbolic link, which the game does not follow";
      return -1;
    }
    Fail(error, "cannot open", path);
    return -1;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    if (error) *error = "cannot open " + path + ": not a regular file";
    errno = EINVAL;
    return -1;
  }
  const int fl = ::fcntl(fd, F_GETFL);
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  return fd;
}

std::optional<std::string> ReadFd(int fd, const std::string& path, std::string* error, size_t limit) {
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(error, "cannot read", path);
      return std::nullopt;
    }
    if (n == 0) break;
    // Tested before appending, so out never grows past limit; a text of exactly limit bytes still
    // passes. The shift turns bytes into MiB for the message: 67108864 >> 20 is 64.
    if (out.size() + size_t(n) > limit) {
      if (error) *error = path + " is larger than " + std::to_string(limit >> 20) + " MiB";
      return std::nullopt;
    }
    out.append(buf, size_t(n));
  }
  return out;
}

// The atomic write under dfd; syncDir false leaves the directory's fsync to a caller that writes several files.
bool WriteAtomicAt(int dfd, const std::string& dir, const std::string& name, const std::string& text,
                   std::string* error, bool syncDir) {
  const std::string path = dir + "/" + name;
  std::string temp;
  int fd = -1;
  // A name already taken gives EEXIST and a new suffix is drawn, up to 100 times; any other error
  // ends the write at once.
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temp = name + TempSuffix();
    if (Stopped("create", dir + "/" + temp)) return Fail(error, "cannot create temporary file", dir + "/" + temp);
    // O_EXCL: a planted file or link of that name is never opened, let alone followed.
    fd = ::openat(dfd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) return Fail(error, "cannot create temporary file", dir + "/" + temp);
  }
  if (fd < 0) return Fail(error, "cannot create temporary file", dir + "/" + temp);
  const std::string tempPath = dir + "/" + temp;
  // Closes and removes the temporary file, so a write that failed leaves the target as it was.
  // errno is saved around that because close and unlink may overwrite the cause that Fail prints.
  auto abandon = [&](const char* what, const std::string& failed) {
    int e = errno;
    if (fd >= 0) ::close(fd);
    UnlinkAt(dfd, temp, tempPath);
    errno = e;
    return Fail(error, what, failed);
  };
  ::fchmod(fd, 0644);
  if (!WriteFully(fd, text.data(), text.size(), tempPath)) return abandon("cannot write", tempPath);
  // The text must reach the disk before the rename does; otherwise a power cut could leave the
  // target's name on an empty or partial file.
  if (Stopped("fsync", tempPath) || ::fsync(fd) != 0) return abandon("cannot write", tempPath);
  const bool stopped = Stopped("close", tempPath);
  // fd becomes -1 before the close, so abandon does not close the same number again, when another
  // thread may already have been given it.
  const int closing = std::exchange(fd, -1);
  if (::close(closing) != 0 || stopped) return abandon("cannot write", tempPath);
  if (!RenameAt(dfd, temp, name, path)) return abandon("cannot replace", path);
  // The new file is in place; a failed directory sync only weakens durability against power loss.
  if (syncDir) SyncDirectory(dfd, dir);
  return true;
}

bool IsDecimal(std::string_view s) {
  // Ten digits are enough for INT_MAX, 2147483647, and cannot overflow stoll. "0" and "12" pass
  // but "007" fails, so each number has one spelling.
  if (s.empty() || s.size() > 10 || (s.size() > 1 && s[0] == '0')) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return std::stoll(std::string(s)) <= INT_MAX;
}

}  // namespace

Files::State::~State() {
  if (fd >= 0) ::close(fd);
}

void Files::SetFaultHook(FaultHook hook) { Hook() = std::move(hook); }

Files::Files(std::string dataDir) { SetDataDir(std::move(dataDir)); }

// Makes a new State instead of changing the old one, so other holders of the old one keep their
// directory and pending changes. The descriptor stays bound to the directory opened here, even if
// the path is later renamed or re-pointed. A failed open is not reported here but kept for
// openError.
void Files::SetDataDir(std::string d) {
  dir_ = std::move(d);
  state_ = std::make_shared<State>();
  if (dir_.empty()) return;
  state_->fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (state_->fd < 0) {
    state_->openErrno = errno;
    state_->openError = "cannot open data directory " + dir_ + ": " + std::strerror(errno);
  }
}

const std::string& Files::openError() const {
  static const std::string none = "no data directory";
  return state_ && !state_->openError.empty() ? state_->openError : none;
}

std::string Files::PathOf(const std::string& name) const { return dir_ + "/" + name; }

bool Files::IsGameFile(std::string_view n) {
  if (n == "PlayerData.json" || n == "preferences.json") return true;
  // "LevelData" has nine characters and ".json" five, so a size above 14 leaves at least one
  // between them: "LevelData12.json" has 16 and passes "12" to IsDecimal.
  return n.size() > 14 && n.substr(0, 9) == "LevelData" && EndsWith(n, ".json") &&
         IsDecimal(n.substr(9, n.size() - 14));
}

// The outer optional says whether a pending commit touches name; the inner one holds the new text,
// or nothing for a deletion. Because it takes the mutex, a caller waits while a commit is being
// applied and must not hold the mutex itself.
std::optional<std::optional<std::string>> Files::PendingChange(const std::string& name) const {
  if (!commitPending()) return std::nullopt;
  std::lock_guard<std::mutex> lock(state_->mutex);
  auto it = state_->pending.find(name);
  if (it == state_->pending.end()) return std::nullopt;
  return it->second;
}

bool Files::Has(const std::string& name) const {
  if (!open() || !IsPlainName(name)) return false;
  // A pending change outranks the disk, which may still show the old state: a pending text counts
  // as present, a pending deletion as absent.
  if (auto change = PendingChange(name)) return change->has_value();
  struct stat st;
  return ::fstatat(state_->fd, name.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> Files::Read(const std::string& name, std::string* error, size_t limit) const {
  const std::string path = PathOf(name);
  if (!open() || !IsPlainName(name)) {
    if (error) *error = "cannot open " + path + ": " + (open() ? "not a plain file name" : openError());
    return std::nullopt;
  }
  if (auto change = PendingChange(name)) {
    if (!*change && error) *error = "cannot open " + path + ": deleted by a save not yet finished";
    return *change;
  }
  const int fd = OpenRegularAt(state_->fd, name, O_RDONLY, error, path);
  if (fd < 0) return std::nullopt;
  auto text = ReadFd(fd, path, error, limit);
  ::close(fd);
  return text;
}

bool Files::Write(const std::string& name, const std::string& text, std::string* error) {
  if (!open()) {
    if (error) *error = "cannot write " + PathOf(name) + ": " + openError();
    return false;
  }
  if (!IsPlainName(name)) {
    errno = EINVAL;
    return Fail(error, "cannot write", PathOf(name));
  }
  // While a record is pending, a plain write would be undone when the next start replays that
  // record. Going through Commit puts the new text into the record as well.
  if (commitPending() && IsGameFile(name)) return Commit({{name, text}}, error);
  return WriteAtomicAt(state_->fd, dir_, name, text, error, true);
}

// Can be repeated after a partial run: texts are written whole again, and deleting a file that is
// already gone (ENOENT) counts as done. It stops at the first failure with earlier changes in
// place and relies on the record to finish the rest. The single directory sync at the end covers
// all the renames and deletions.
bool Files::Apply(const std::map<std::string, std::optional<std::string>>& changes, std::string* error) {
  for (const auto& [name, text] : changes) {
    if (text) {
      if (!WriteAtomicAt(state_->fd, dir_, name, *text, error, false)) return false;
    } else if (!UnlinkAt(state_->fd, name, PathOf(name)) && errno != ENOENT) {
      return Fail(error, "cannot delete", PathOf(name));
    }
  }
  // The record may only go once the changes are durable.
  if (!SyncDirectory(state_->fd, dir_)) return Fail(error, "cannot sync", dir_);
  return true;
}

bool Files::Commit(const std::vector<Change>& changes, std::string* error) {
  if (!open()) {
    if (error) *error = openError();
    return false;
  }
  // Held for the whole commit, so commits through the same State follow one another and do not mix
  // their records. std::mutex is not recursive: CommitLocked and Apply must not call Commit, Has
  // or Read.
  std::lock_guard<std::mutex> lock(state_->mutex);
  return CommitLocked(changes, error);
}

bool Files::CommitLocked(const std::vector<Change>& changes, std::string* error) {
  // Starts from the changes still pending, because the new record replaces the old one and would
  // otherwise lose them. A name in both takes the newer text: pending A=1, B=2 and a commit of B=3
  // give a record of A=1, B=3.
  std::map<std::string, std::optional<std::string>> merged = state_->pending;
  for (const auto& [name, text] : changes) {
    const std::string path = PathOf(name);
    if (!IsGameFile(name)) {
      errno = EINVAL;
      return Fail(error, "cannot commit", path);
    }
    // A target that cannot be replaced (a directory, say) would leave the others committed alone.
    struct stat st;
    if (::fstatat(state_->fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode)) {
      errno = S_ISDIR(st.st_mode) ? EISDIR : EEXIST;
      return Fail(error, "cannot replace", path);
    }
    merged[name] = text;
  }
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& [name, text] : merged)
    list.push_back(text ? nlohmann::ordered_json{{"name", name}, {"text", *text}}
                        : nlohmann::ordered_json{{"name", name}, {"delete", true}});
  const std::string record =
      nlohmann::ordered_json{{"changes", list}}.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  // The commit point: once the record is in place the next start makes these changes, whatever happens here.
  if (!WriteAtomicAt(state_->fd, dir_, kCommitRecord, record, error, true)) return false;
  // Set before Apply, so if that fails halfway, Has and Read still answer with the committed state
  // and not with a mix of old and new files.
  state_->pending = std::move(merged);
  state_->hasPending = !state_->pending.empty();
  if (!Apply(state_->pending, error)) return false;  // the record stays; the next start makes the changes again
  // Only deleting the record ends the commit. If that fails the result is still true, since the
  // files are in place; the changes stay pending so that a later commit carries them into its own
  // record.
  if (UnlinkAt(state_->fd, kCommitRecord, PathOf(kCommitRecord))) {
    state_->pending.clear();
    state_->hasPending = false;
    SyncDirectory(state_->fd, dir_);
  }
  return true;
}

void Files::Recover() {
  if (!open()) return;
  // Also keeps a background commit from writing while the clean-up below looks for temporary files.
  std::lock_guard<std::mutex> lock(state_->mutex);
  const int dfd = state_->fd;
  const std::string recordPath = PathOf(kCommitRecord);
  struct stat st;
  if (::fstatat(dfd, kCommitRecord, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    std::map<std::string, std::optional<std::string>> changes;
    bool readable = false;
    std::string why;
    if (S_ISREG(st.st_mode))
      if (int fd = OpenRegularAt(dfd, kCommitRecord, O_RDONLY | O_NOFOLLOW, &why, recordPath); fd >= 0) {
        auto text = ReadFd(fd, recordPath, &why, kMaxTextFile);
        ::close(fd);
        // Parsing with exceptions off gives a discarded value for broken text, which fails
        // is_object below and so leaves readable false.
        const nlohmann::json j = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
        // Names are checked with IsGameFile here too, so a record cannot make Apply write or
        // delete other files in the directory.
        auto take = [&](const nlohmann::json& name, std::optional<std::string> text) {
          const std::string n = name.is_string() ? name.get<std::string>() : name.dump();
          if (IsGameFile(n)) changes[n] = std::move(text);
          else Log::Warn("Save commit record {} names {}, which is no file of the game's; left alone", recordPath, n);
        };
        if (j.is_object() && j.contains("changes") && j["changes"].is_array()) {
          readable = true;
          for (const auto& c : j["changes"]) {
            if (!c.is_object() || !c.contains("name")) continue;
            if (c.contains("text") && c["text"].is_string()) take(c["name"], c["text"].get<std::string>());
            else if (c.value("delete", false) == true) take(c["name"], std::nullopt);
          }
        } else if (j.is_object() && j.contains("files") && j["files"].is_array()) {
          // An older version's record: the names only, each staged beside its target.
          readable = true;
          for (const auto& n : j["files"]) {
            const std::string name = n.is_string() ? n.get<std::string>() : std::string();
            if (!IsGameFile(name)) {
              take(n, std::nullopt);
              continue;
            }
            const std::string staged = name + kStagedSuffix;
            if (int sfd = OpenRegularAt(dfd, staged, O_RDONLY | O_NOFOLLOW, nullptr, PathOf(staged)); sfd >= 0) {
              auto t = ReadFd(sfd, PathOf(staged), nullptr, kMaxTextFile);
              ::close(sfd);
              // A name whose staged file cannot be read gets no entry, so its target is left as it
              // is and not deleted.
              if (t) changes[name] = std::move(*t);
            }
          }
        }
      }
    if (!readable) {
      Log::Warn("Save commit record {} is unreadable; the last complete save stands", recordPath);
      if (UnlinkAt(dfd, kCommitRecord, recordPath)) SyncDirectory(dfd, dir_);
    } else {
      // Set before Apply, so if that fails, this run reads the committed texts through Has and
      // Read, and later commits include them.
      state_->pending = changes;
      state_->hasPending = !changes.empty();
      std::string error;
      if (Apply(changes, &error) && UnlinkAt(dfd, kCommitRecord, recordPath)) {
        state_->pending.clear();
        state_->hasPending = false;
        SyncDirectory(dfd, dir_);
        if (!changes.empty())
          Log::Warn("Finished an interrupted save in {} ({} files written or deleted)", dir_, changes.size());
      } else {
        if (error.empty()) error = std::string("cannot delete ") + recordPath + ": " + std::strerror(errno);
        Log::Error("Could not finish an interrupted save in {} ({}); it is kept and tried again at the next start, "
                  "and this run goes on from it",
                  dir_, error);
      }
    }
  }
  // Temporary files of saves that never committed; while a commit is pending its older staged files may be needed.
  if (commitPending()) return;
  std::vector<std::string> leftovers;
  for (const std::string& n : Names())
    if (IsLeftover(n)) leftovers.push_back(n);
  for (const std::string& n : leftovers)
    if (::fstatat(dfd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) UnlinkAt(dfd, n, PathOf(n));
}

bool Files::Remove(const std::string& name, std::string* error) {
  if (!open() || !IsPlainName(name)) {
    errno = open() ? EINVAL : EBADF;
    return Fail(error, "cannot delete", PathOf(name));
  }
  // As in Write: a plain deletion would let the pending record bring the file back at the next
  // start.
  if (commitPending() && IsGameFile(name)) return Commit({{name, std::nullopt}}, error);
  if (!UnlinkAt(state_->fd, name, PathOf(name))) return Fail(error, "cannot delete", PathOf(name));
  return true;
}

// Replaces an existing file called to, as renameat does; this is why EventLog::Rotate moves the
// highest number first.
bool Files::RenameFile(const std::string& from, const std::string& to, std::string* error) {
  if (!open() || !IsPlainName(from) || !IsPlainName(to)) {
    errno = open() ? EINVAL : EBADF;
    return Fail(error, "cannot rename", PathOf(from));
  }
  if (!RenameAt(state_->fd, from, to, PathOf(to))) {
    if (error) *error = "cannot rename " + PathOf(from) + " to " + PathOf(to) + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

std::vector<std::string> Files::Names() const {
  std::vector<std::string> names;
  if (!open()) return names;
  // Opens the directory anew because closedir closes the descriptor it was given, and because a
  // duplicate would share its read position with state_->fd.
  const int fd = ::openat(state_->fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return names;
  DIR* d = ::fdopendir(fd);
  if (!d) {
    ::close(fd);
    return names;
  }
  while (dirent* e = ::readdir(d)) {
    struct stat st;
    if (IsPlainName(e->d_name) && ::fstatat(state_->fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(st.st_mode))
      names.push_back(e->d_name);
  }
  ::closedir(d);
  // EventLog::Rotate looks names up with binary_search, which needs this order.
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::string> Files::SetAside(const std::string& name) {
  if (!open() || !IsPlainName(name)) return std::nullopt;
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  const std::string base = name + ".corrupt-" + stamp;
  std::string target = base;
  struct stat st;
  // Two files set aside within one second would get the same stamp, and the rename would replace
  // the first. A counter keeps them apart: "PlayerData.json.corrupt-20260102-030405", then the
  // same with "-1" added.
  for (int i = 1; ::fstatat(state_->fd, target.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && i < 1000; ++i)
    target = base + "-" + std::to_string(i);
  if (!RenameAt(state_->fd, name, target, PathOf(target))) return std::nullopt;
  return PathOf(target);
}

int Files::OpenForAppend(const std::string& name, std::string* error) const {
  if (!open() || !IsPlainName(name)) {
    if (error) *error = "cannot open " + PathOf(name) + ": " + (open() ? "not a plain file name" : openError());
    return -1;
  }
  // Opened for reading too, since EventLog looks at the file's last byte through this descriptor.
  // O_APPEND puts each write at the current end, and O_CREAT makes a missing file. The caller
  // closes the descriptor.
  return OpenRegularAt(state_->fd, name, O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW, error, PathOf(name));
}

bool Files::Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Unlike Read, this takes a full path and accepts pipes and devices; only directories are refused.
// Without O_NONBLOCK, opening a pipe waits until a writer comes.
std::optional<std::string> Files::ReadAllText(const std::string& path, std::string* error, size_t limit) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    Fail(error, "cannot open", path);
    return std::nullopt;
  }
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    Fail(error, "cannot read", path);
    return std::nullopt;
  }
  auto out = ReadFd(fd, path, error, limit);
  ::close(fd);
  return out;
}

bool Files::WriteAllText(const std::string& path, const std::string& text, std::string* error) {
  Files dir(DirOf(path));
  if (!dir.open()) {
    errno = dir.state_->openErrno;
    return Fail(error, "cannot write", path);
  }
  return dir.Write(NameOf(path), text, error);
}

bool Files::WriteOutput(const std::string& path, const std::string& text, std::string* error) {
  struct stat link;
  // A new or regular file gets the atomic write. A device or pipe has to be written in place
  // further down, because renaming a temporary file over it would put a regular file where it was.
  if (::lstat(path.c_str(), &link) != 0 || S_ISREG(link.st_mode)) return WriteAllText(path, text, error);
  struct stat target;
  if (::stat(path.c_str(), &target) != 0) return Fail(error, "cannot write", path);
  if (S_ISDIR(target.st_mode)) {
    errno = EISDIR;
    return Fail(error, "cannot write", path);
  }
  if (S_ISREG(target.st_mode)) {
    // A link to a regular file: the file it names is replaced, the link stays.
    std::error_code ec;
    auto real = std::filesystem::canonical(path, ec);
    if (ec) return Fail(error, "cannot resolve", path);
    return WriteAllText(real.string(), text, error);
  }
  int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return Fail(error, "cannot open", path);
  if (!WriteFully(fd, text.data(), text.size(), path)) {
    int e = errno;
    ::close(fd);
    errno = e;
    return Fail(error, "cannot write", path);
  }
  if (::close(fd) != 0) return Fail(error, "cannot write", path);
  return true;
}

bool Files::WriteAllTogether(const std::string& dir, const std::vector<std::pair<std::string, std::string>>& files,
                             std::string* error) {
  Files d(dir);
  std::vector<Change> changes;
  for (const auto& [path, text] : files) {
    // Compared as text, so each path must spell the directory just as dir does: with dir "save",
    // "save/PlayerData.json" passes and "./save/PlayerData.json" does not. One record in one
    // directory covers the whole commit, so a path elsewhere is refused before anything is
    // written.
    if (DirOf(path) != dir) {
      errno = EXDEV;
      return Fail(error, "cannot commit", path);
    }
    changes.emplace_back(NameOf(path), text);
  }
  return d.Commit(changes, error);
}

void Files::RecoverCommit(const std::string& dir) {
  if (!dir.empty()) Files(dir).Recover();
}

bool Files::Delete(const std::string& path) { return Files(DirOf(path)).Remove(NameOf(path)); }

std::vector<std::string> Files::List(const std::string& dir) { return Files(dir).Names(); }

std::optional<std::string> Files::MoveAside(const std::string& path) { return Files(DirOf(path)).SetAside(NameOf(path)); }

bool Files::EnsureDirectory(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  // create_directories also returns false for a directory that already exists, so the answer comes
  // from looking at the path afterwards.
  return std::filesystem::is_directory(path, ec);
}

std::string Files::DefaultDataDir() {
  std::string base;
  // A relative XDG_DATA_HOME is ignored, as the base directory specification asks. HOME comes
  // next, and with neither set the data goes below the current directory.
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') base = x;
  else if (const char* h = std::getenv("HOME"); h && *h) base = std::string(h) + "/.local/share";
  else base = ".";
  std::string dir = base + "/orbit-inn";
  EnsureDirectory(dir);
  return dir;
}

std::string Files::AppVersion() {
#ifdef ORBIT_VERSION
  return ORBIT_VERSION;
#else
  return "0.0.0";
#endif
}

DataDirLock& DataDirLock::operator=(DataDirLock&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(o.fd_, -1);
  }
  return *this;
}

DataDirLock::~DataDirLock() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<DataDirLock> DataDirLock::Acquire(const std::string& dir, std::string* error) {
  // The temporary Files closes its own descriptor on return; the duplicate made by the other
  // overload keeps the directory open and the lock held.
  return Acquire(Files(dir), error);
}

std::optional<DataDirLock> DataDirLock::Acquire(const Files& files, std::string* error) {
  const std::string& dir = files.dataDir();
  // The directory itself carries the lock, so nothing is added to it; the kernel drops it when the process ends.
  if (!files.open()) {
    if (error) *error = files.openError();
    return std::nullopt;
  }
  // A descriptor of the same open directory: the lock sits on the very directory the game writes to.
  int fd = ::fcntl(files.state_->fd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    Fail(error, "cannot lock data directory", dir);
    return std::nullopt;
  }
  // LOCK_NB turns a lock held elsewhere into an immediate EWOULDBLOCK instead of a wait. The lock
  // belongs to the open directory that fd shares with files, so closing just one of the two
  // descriptors does not drop it.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int e = errno;
    ::close(fd);
    if (error)
      *error = e == EWOULDBLOCK ? "data directory " + dir + " is in use by another running orbit-inn"
                                : "cannot lock data directory " + dir + ": " + std::strerror(e);
    return std::nullopt;
  }
  return DataDirLock(fd);
}

}  // namespace orbit
