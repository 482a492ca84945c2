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
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/Log.h"

namespace orbit {

namespace {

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

bool SyncDirectory(const std::string& dir) {
  if (Stopped("fsync", dir)) return false;
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return false;
  bool ok = ::fsync(dfd) == 0;
  ::close(dfd);
  return ok;
}

bool Unlink(const std::string& path) { return !Stopped("unlink", path) && ::unlink(path.c_str()) == 0; }

bool Rename(const std::string& from, const std::string& to) {
  return !Stopped("rename", to) && ::rename(from.c_str(), to.c_str()) == 0;
}

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Names this code gives temporary and staged files: "<name>.json[.next].tmp-XXXXXX" and "<name>.json.next".
bool IsLeftover(std::string_view name) {
  const size_t t = name.rfind(".tmp-");
  if (t != std::string_view::npos && t + 5 + 6 == name.size()) {
    std::string_view base = name.substr(0, t);
    return EndsWith(base, ".json") || EndsWith(base, std::string(".json") + Files::kStagedSuffix);
  }
  return EndsWith(name, std::string(".json") + Files::kStagedSuffix);
}

// A plain file name of the commit record: no directories, nothing hidden behind "." or "..".
bool IsPlainName(const std::string& n) {
  return !n.empty() && n != "." && n != ".." && n.find('/') == std::string::npos && n.find('\0') == std::string::npos;
}

}  // namespace

void Files::SetFaultHook(FaultHook hook) { Hook() = std::move(hook); }

std::string Files::PathOf(const std::string& name) const { return dir_ + "/" + name; }

bool Files::Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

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
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(error, "cannot read", path);
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    if (out.size() + size_t(n) > limit) {
      ::close(fd);
      if (error) *error = path + " is larger than " + std::to_string(limit >> 20) + " MiB";
      return std::nullopt;
    }
    out.append(buf, size_t(n));
  }
  ::close(fd);
  return out;
}

bool Files::WriteAllText(const std::string& path, const std::string& text, std::string* error) {
  const std::string dir = DirOf(path);
  std::string name = path + ".tmp-XXXXXX";
  if (Stopped("create", name)) return Fail(error, "cannot create temporary file", name);
  // mkostemp creates with O_EXCL: a planted file or link of that name is never opened, let alone followed.
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return Fail(error, "cannot create temporary file", name);
  auto abandon = [&](const char* what, const std::string& failed) {
    int e = errno;
    if (fd >= 0) ::close(fd);
    Unlink(name);
    errno = e;
    return Fail(error, what, failed);
  };
  ::fchmod(fd, 0644);
  if (!WriteFully(fd, text.data(), text.size(), name)) return abandon("cannot write", name);
  if (Stopped("fsync", name) || ::fsync(fd) != 0) return abandon("cannot write", name);
  const bool stopped = Stopped("close", name);
  const int closing = std::exchange(fd, -1);
  if (::close(closing) != 0 || stopped) return abandon("cannot write", name);
  if (!Rename(name, path)) return abandon("cannot replace", path);
  // The new file is in place; a failed directory sync only weakens durability against power loss.
  SyncDirectory(dir);
  return true;
}

bool Files::WriteOutput(const std::string& path, const std::string& text, std::string* error) {
  struct stat link;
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
  // A target that cannot be replaced (a directory, say) would leave the others committed alone.
  for (const auto& [path, text] : files) {
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      errno = S_ISDIR(st.st_mode) ? EISDIR : EEXIST;
      return Fail(error, "cannot replace", path);
    }
    if (DirOf(path) != dir) {
      errno = EXDEV;
      return Fail(error, "cannot commit", path);
    }
  }
  std::vector<std::string> staged;
  auto dropStaged = [&] {
    for (const std::string& s : staged) Unlink(s);
    return false;
  };
  nlohmann::json names = nlohmann::json::array();
  for (const auto& [path, text] : files) {
    std::string next = path + kStagedSuffix;
    if (!WriteAllText(next, text, error)) return dropStaged();
    staged.push_back(next);
    names.push_back(std::filesystem::path(path).filename().string());
  }
  // The commit point: once the record is in place the boot finishes the renames, whatever happens next.
  const std::string record = dir + "/" + kCommitRecord;
  if (!WriteAllText(record, nlohmann::json{{"files", names}}.dump(), error)) return dropStaged();
  bool ok = true;
  for (const auto& [path, text] : files)
    if (ok && !Rename(path + kStagedSuffix, path)) ok = Fail(error, "cannot replace", path);
  if (!ok) return false;  // the record stays; the next boot retries the renames
  SyncDirectory(dir);
  Unlink(record);
  SyncDirectory(dir);
  return true;
}

void Files::RecoverCommit(const std::string& dir) {
  if (dir.empty()) return;
  const std::string record = dir + "/" + kCommitRecord;
  struct stat st;
  if (::lstat(record.c_str(), &st) == 0) {
    std::string error;
    auto text = S_ISREG(st.st_mode) ? ReadAllText(record, &error, 1 << 16) : std::nullopt;
    nlohmann::json j = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    const nlohmann::json* list = j.is_object() && j.contains("files") && j["files"].is_array() ? &j["files"] : nullptr;
    if (list) {
      int moved = 0;
      for (const auto& n : *list) {
        if (!n.is_string() || !IsPlainName(n.get<std::string>())) continue;
        const std::string target = dir + "/" + n.get<std::string>();
        const std::string next = target + kStagedSuffix;
        struct stat s;
        if (::lstat(next.c_str(), &s) == 0 && S_ISREG(s.st_mode)) {
          if (Rename(next, target)) ++moved;
          else Log::Warn("Save commit in {}: cannot move {} into place: {}", dir, next, std::strerror(errno));
        }
      }
      if (moved) Log::Warn("Finished an interrupted save in {} ({} files moved into place)", dir, moved);
      SyncDirectory(dir);
    } else {
      Log::Warn("Save commit record {} is unreadable; the last complete save stands", record);
    }
    Unlink(record);
    SyncDirectory(dir);
  }
  // Staged or temporary files left by a save that never committed.
  if (DIR* d = ::opendir(dir.c_str())) {
    std::vector<std::string> leftovers;
    while (dirent* e = ::readdir(d))
      if (IsLeftover(e->d_name)) leftovers.push_back(dir + "/" + e->d_name);
    ::closedir(d);
    for (const std::string& p : leftovers)
      if (::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode)) Unlink(p);
  }
}

bool Files::Delete(const std::string& path) { return Unlink(path); }

std::vector<std::string> Files::List(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::string> Files::MoveAside(const std::string& path) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::string base = path + ".corrupt-" + stamp;
  std::string target = base;
  struct stat st;
  for (int i = 1; ::lstat(target.c_str(), &st) == 0 && i < 1000; ++i) target = base + "-" + std::to_string(i);
  if (!Rename(path, target)) return std::nullopt;
  return target;
}

bool Files::EnsureDirectory(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  return std::filesystem::is_directory(path, ec);
}

std::string Files::DefaultDataDir() {
  std::string base;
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
  // The directory itself carries the lock, so nothing is added to it; the kernel drops it when the process ends.
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    Fail(error, "cannot open data directory", dir);
    return std::nullopt;
  }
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
