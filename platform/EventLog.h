// A local record of analytics events: one JSON line each (name, service, UTC time, session), rotated by size.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Files.h"

namespace orbit {

class EventLog {
public:
  static constexpr uint64_t kDefaultMaxBytes = 1u << 20;
  static constexpr int kDefaultKeep = 3;

  // The file at path, replaced by a fresh one once the next line would take it beyond maxBytes; the old ones are
  // kept as path's stem + ".1" ... "." + keep (newest first), older ones deleted. A new session id per log.
  explicit EventLog(std::string path, uint64_t maxBytes = kDefaultMaxBytes, int keep = kDefaultKeep);
  // The file of that name in an opened data directory.
  EventLog(Files dir, std::string name, uint64_t maxBytes = kDefaultMaxBytes, int keep = kDefaultKeep);

  // Appends a whole line or nothing: a line a full disk cut short is taken back, and one that could not be taken
  // back (or a torn line left by an earlier run) is ended before the next. Only a regular file is written, never
  // through a link and never waiting on a pipe. A file that cannot be written is reported once in the console log
  // and the line is lost.
  bool Append(std::string_view service, std::string_view name);
  // The path of the file that rotation made n-th newest (n 1..keep).
  std::string RotatedPath(int n) const;

  const std::string& path() const { return path_; }
  const std::string& session() const { return session_; }
  uint64_t linesWritten() const { return written_; }

  // Whether a file could be appended at path: the dependency check asks this on its own thread.
  static bool CanAppend(const std::string& path);
  bool CanAppend() const;
  // Now as an ISO 8601 UTC time with milliseconds ("2026-12-24T06:40:00.123Z").
  static std::string UtcNow();

private:
  void Rotate();
  std::string RotatedName(int n) const;

  Files dir_;
  std::string name_;
  std::string path_;
  uint64_t maxBytes_;
  int keep_;
  std::string session_;
  uint64_t size_ = 0;
  bool torn_ = false;  // the file may end inside a line
  bool checked_ = false;  // whether its last byte has been looked at
  bool failed_ = false;
  uint64_t written_ = 0;
};

}  // namespace orbit
