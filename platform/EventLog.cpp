// The local analytics file: appending lines, rotating by size, the session id and UTC times.
#include "platform/EventLog.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/Log.h"

namespace orbit {

namespace fs = std::filesystem;

namespace {
// Not the game's generator: the session id is outside the game, and drawing it must not change a run.
std::string NewSessionId() {
  std::random_device rd;
  const uint64_t hi = (uint64_t(rd()) << 32) ^ rd();
  const uint64_t lo = uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
  return fmt::format("{:016x}", hi ^ (lo * 0x9E3779B97F4A7C15ull));
}
}  // namespace

EventLog::EventLog(std::string path, uint64_t maxBytes, int keep)
    : EventLog(Files(fs::path(path).has_parent_path() ? fs::path(path).parent_path().string() : std::string(".")),
               fs::path(path).filename().string(), maxBytes, keep) {}

EventLog::EventLog(Files dir, std::string name, uint64_t maxBytes, int keep)
    : dir_(std::move(dir)),
      name_(std::move(name)),
      path_(dir_.PathOf(name_)),
      maxBytes_(maxBytes),
      keep_(keep < 1 ? 1 : keep),
      session_(NewSessionId()) {}

std::string EventLog::UtcNow() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t secs = system_clock::to_time_t(now);
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&secs, &tm);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                     tm.tm_hour, tm.tm_min, tm.tm_sec, int(ms));
}

std::string EventLog::RotatedName(int n) const {
  const fs::path p(name_);
  return p.stem().string() + "." + std::to_string(n) + p.extension().string();
}

std::string EventLog::RotatedPath(int n) const { return dir_.PathOf(RotatedName(n)); }

bool EventLog::CanAppend(const std::string& path) {
  return EventLog(path).CanAppend();
}

bool EventLog::CanAppend() const {
  const int fd = dir_.OpenForAppend(name_);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

void EventLog::Rotate() {
  std::string error;
  const std::vector<std::string> names = dir_.Names();
  auto has = [&](const std::string& n) { return std::binary_search(names.begin(), names.end(), n); };
  if (has(RotatedName(keep_))) dir_.Remove(RotatedName(keep_), &error);
  for (int n = keep_ - 1; n >= 1; --n)
    if (has(RotatedName(n))) dir_.RenameFile(RotatedName(n), RotatedName(n + 1), &error);
  if (!dir_.RenameFile(name_, RotatedName(1), &error) || !error.empty())
    Log::Warn("analytics log {} could not be rotated: {}", path_, error);
}

bool EventLog::Append(std::string_view service, std::string_view name) {
  nlohmann::ordered_json line = {
      {"name", name}, {"service", service}, {"time", UtcNow()}, {"session", session_}};
  // Names come from the game, but a replacement character is better than a line a reader cannot parse.
  std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  std::string error;
  auto fail = [&] {
    if (!failed_) Log::Warn("analytics log {} cannot be written ({}); events are dropped", path_, error);
    failed_ = true;
    return false;
  };
  int fd = dir_.OpenForAppend(name_, &error);
  if (fd < 0) return fail();
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    error = std::strerror(errno);
    ::close(fd);
    return fail();
  }
  uint64_t size = uint64_t(st.st_size);
  if (size > 0 && size + text.size() > maxBytes_) {
    ::close(fd);
    Rotate();
    checked_ = torn_ = false;
    fd = dir_.OpenForAppend(name_, &error);
    if (fd < 0 || ::fstat(fd, &st) != 0) {
      if (fd >= 0) ::close(fd);
      return fail();
    }
    size = uint64_t(st.st_size);
  }
  // A line cut short by an earlier run (or by this one, when it could not be taken back) is ended first, so the
  // new line stays readable on its own.
  if (!checked_ && size > 0) {
    char last = '\n';
    torn_ = ::pread(fd, &last, 1, off_t(size - 1)) == 1 && last != '\n';
  }
  checked_ = true;
  if (torn_ && size > 0) text.insert(text.begin(), '\n');
  ssize_t w;
  do w = ::write(fd, text.data(), text.size());
  while (w < 0 && errno == EINTR);
  if (w != ssize_t(text.size())) {
    error = w < 0 ? std::strerror(errno) : "the disk took only part of the line";
    // Whole lines or nothing: a part that went in is taken back.
    if (w > 0 && ::ftruncate(fd, off_t(size)) != 0) torn_ = true;
    ::close(fd);
    return fail();
  }
  torn_ = false;
  if (::close(fd) != 0) {
    error = std::strerror(errno);
    return fail();
  }
  failed_ = false;
  size_ = size + text.size();
  ++written_;
  return true;
}

}  // namespace orbit
