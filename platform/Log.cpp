// The game's log: console, log file and test capture.
#include "platform/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

namespace orbit {
namespace {
std::mutex mutex;  // the analytics worker's answer may log off the main thread
bool capturing = false;
std::vector<std::string> captured;
// SetQuiet can settle this before the environment is read; from then on ORBIT_LOG_QUIET has no
// effect.
int quietState = -1;  // -1: not decided yet; read from the environment once
LogLevel consoleLevel = LogLevel::warning;
int fileFd = -1;
std::string filePath;
// Bytes written since the file was opened. Opening truncates the file, so the count starts at
// zero.
std::size_t fileBytes = 0;
bool fileFull = false;
// Lines from before the file opens (the command line's and the environment's warnings) wait for it, a few.
// Never destroyed: a static destructor may still log at exit.
bool fileEverOpened = false;
std::vector<std::string>* early = new std::vector<std::string>;
// Once this many lines wait, later ones are dropped, so the earliest are the ones kept.
constexpr std::size_t kEarlyLines = 64;

// Call with the mutex held, since the first call stores its answer in quietState. An unset or
// empty variable, or one starting with '0', leaves the console on.
bool Quiet() {
  if (quietState < 0) {
    const char* q = std::getenv("ORBIT_LOG_QUIET");
    quietState = (q && *q && *q != '0') ? 1 : 0;
  }
  return quietState == 1;
}

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::debug: return "debug";
    case LogLevel::info: return "info";
    case LogLevel::warning: return "warning";
    case LogLevel::error: return "error";
  }
  return "?";
}

// One write may take only part of the text, so the loop goes on from where the last one stopped; a
// call interrupted by a signal is tried again.
void WriteAll(int fd, const std::string& s) {
  const char* p = s.data();
  std::size_t left = s.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a full disk loses log lines, never the game
    p += n;
    left -= std::size_t(n);
  }
}

std::string Stamp() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[40];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  // strftime stops at whole seconds, so the milliseconds are added from the same instant:
  // 1700000000123 ms since the epoch ends in ".123Z".
  return fmt::format("{}.{:03d}Z", buf, int(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000));
}

// The running log is number 0 and has no number in its name; 2 gives dir/orbit-inn.2.log.
std::string Numbered(const std::string& dir, int n) {
  return n == 0 ? dir + "/" + Log::kLogFileName : fmt::format("{}/orbit-inn.{}.log", dir, n);
}

// The caller holds the mutex. It is not recursive, so nothing in here may log through Log::Write.
void ToFile(LogLevel level, const std::string& line) {
  // Lines wait only until the first file opens. After a later CloseFile they are not kept for the
  // next file.
  if (fileFd < 0 && !fileEverOpened && early->size() < kEarlyLines)
    early->push_back(fmt::format("{} {}: {}\n", Stamp(), LevelName(level), line));
  if (fileFd < 0 || fileFull) return;
  std::string text = fmt::format("{} {}: {}\n", Stamp(), LevelName(level), line);
  // The notice replaces the line that would not fit, and fileFull then stops all file output until
  // OpenFile resets it.
  if (fileBytes + text.size() > Log::kLogFileLimit) {
    fileFull = true;
    text = fmt::format("{} warning: log file full at {} bytes; later lines only go to the console\n", Stamp(),
                       fileBytes);
  }
  WriteAll(fileFd, text);
  fileBytes += text.size();
}
}  // namespace

// The capture gets the bare line without stamp or level, whatever the console level or quiet
// setting.
void Log::Write(LogLevel level, const std::string& line) {
  std::lock_guard lock(mutex);
  if (capturing) captured.push_back(line);
  ToFile(level, line);
  if (!Quiet() && level >= consoleLevel) {
    std::string text = level >= LogLevel::warning ? std::string(LevelName(level)) + ": " + line + "\n" : line + "\n";
    std::fputs(text.c_str(), stderr);
  }
}

void Log::WriteFile(LogLevel level, const std::string& line) {
  std::lock_guard lock(mutex);
  ToFile(level, line);
}

void Log::SetConsoleLevel(LogLevel level) {
  std::lock_guard lock(mutex);
  consoleLevel = level;
}
LogLevel Log::ConsoleLevel() {
  std::lock_guard lock(mutex);
  return consoleLevel;
}
void Log::SetQuiet(bool quiet) {
  std::lock_guard lock(mutex);
  quietState = quiet ? 1 : 0;
}

// CloseFile takes the mutex itself, so it has to run before this function locks.
bool Log::OpenFile(const std::string& dir, std::string* error) {
  CloseFile();
  // Oldest out first; rename moves a link itself, never what it points to.
  std::remove(Numbered(dir, kLogFilesKept - 1).c_str());
  // Counting down frees each name before it is needed: with five kept, 3 becomes 4, then 2 becomes
  // 3, and 0 becomes 1 last. Counting up would overwrite the next older log. A missing file only
  // makes its rename fail.
  for (int n = kLogFilesKept - 2; n >= 0; --n) std::rename(Numbered(dir, n).c_str(), Numbered(dir, n + 1).c_str());
  std::string path = Numbered(dir, 0);
  // O_NONBLOCK: a FIFO left in the way must not hang the start; it is refused below.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
  std::string why;
  struct stat st {};
  if (fd < 0) {
    // With O_NOFOLLOW, open reports a link at the end of the path as ELOOP.
    why = errno == ELOOP ? "it is a symbolic link" : std::strerror(errno);
  } else if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "it is not a regular file";
    ::close(fd);
    // Marks the refused file as not opened, so both kinds of failure leave through the return
    // below.
    fd = -1;
  }
  if (fd < 0) {
    if (error) *error = "log file " + path + " not opened: " + why;
    return false;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::lock_guard lock(mutex);
  fileFd = fd;
  filePath = path;
  fileBytes = 0;
  fileFull = false;
  if (!fileEverOpened) {
    fileEverOpened = true;
    // The waiting lines already carry their own stamps, so they go out as they are and count
    // towards the limit.
    for (const std::string& text : *early) {
      WriteAll(fileFd, text);
      fileBytes += text.size();
    }
    early->clear();
    early->shrink_to_fit();
  }
  return true;
}

void Log::CloseFile() {
  std::lock_guard lock(mutex);
  if (fileFd >= 0) ::close(fileFd);
  fileFd = -1;
  filePath.clear();
}

std::string Log::FilePath() {
  std::lock_guard lock(mutex);
  return filePath;
}

void Log::StartCapture() {
  std::lock_guard lock(mutex);
  capturing = true;
  captured.clear();
}
std::vector<std::string> Log::StopCapture() {
  std::lock_guard lock(mutex);
  capturing = false;
  return std::move(captured);
}
const std::vector<std::string>& Log::Captured() { return captured; }

}  // namespace orbit
