// The local analytics file: appending lines, rotating by size, the session id and UTC times.
#include "platform/EventLog.h"

#include <fmt/format.h>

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
    : path_(std::move(path)), maxBytes_(maxBytes), keep_(keep < 1 ? 1 : keep), session_(NewSessionId()) {}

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

std::string EventLog::RotatedPath(int n) const {
  const fs::path p(path_);
  return (p.parent_path() / (p.stem().string() + "." + std::to_string(n) + p.extension().string())).string();
}

bool EventLog::CanAppend(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "ab");
  if (!f) return false;
  std::fclose(f);
  return true;
}

void EventLog::Rotate() {
  std::error_code ec;
  fs::remove(RotatedPath(keep_), ec);
  for (int n = keep_ - 1; n >= 1; --n)
    if (fs::exists(RotatedPath(n), ec)) fs::rename(RotatedPath(n), RotatedPath(n + 1), ec);
  fs::rename(path_, RotatedPath(1), ec);
  if (ec) Log::Warn("analytics log {} could not be rotated: {}", path_, ec.message());
  size_ = 0;
}

bool EventLog::Append(std::string_view service, std::string_view name) {
  nlohmann::ordered_json line = {
      {"name", name}, {"service", service}, {"time", UtcNow()}, {"session", session_}};
  // Names come from the game, but a replacement character is better than a line a reader cannot parse.
  std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  if (!sized_) {
    std::error_code ec;
    const auto n = fs::file_size(path_, ec);
    size_ = ec ? 0 : uint64_t(n);
    sized_ = true;
  }
  if (size_ > 0 && size_ + text.size() > maxBytes_) Rotate();
  std::FILE* f = std::fopen(path_.c_str(), "ab");
  bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) {
    if (!failed_) Log::Warn("analytics log {} cannot be written; events are dropped", path_);
    failed_ = true;
    return false;
  }
  failed_ = false;
  size_ += text.size();
  ++written_;
  return true;
}

}  // namespace orbit
