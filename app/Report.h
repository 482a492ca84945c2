// The play report: one JSON line per game minute of what the observer saw.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/Observer.h"

namespace orbit {

// Which game minute a time falls in, counted as a whole number, so a minute is written once however far a long
// run's summed frame times drift from round values; the margin lets a time a hair short of a minute count as it.
class MinuteClock {
public:
  static int64_t MinuteOf(double time);
  // True the first time a time of a later minute than any seen before is passed.
  bool Passed(double time);

private:
  int64_t minute_ = 0;  // the last minute a line was written for; the first line comes at minute 1
};

class Report {
public:
  // Throws std::runtime_error naming the file when it cannot be opened.
  explicit Report(const std::string& file);
  ~Report();
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  // Writes a line each time game time passes a whole minute.
  void Tick(const Observer& observer);
  // The last, partial minute (marked "final"), when anything happened since the last line; then closes the file.
  void Close(const Observer& observer);
  // levelUps: the stages reached so far, each with the bar's count and goal just before its pad raised the goal.
  static std::string Line(const Observer::Snapshot& s, bool final,
                          const std::vector<Observer::LevelUp>& levelUps = {});

  // Empty while every line so far reached the file; else why not, naming the file. Nothing is written after.
  const std::string& error() const { return error_; }

private:
  void Write(const Observer& observer, bool final);
  void Fail(const char* what, int err);
  int fd_ = -1;
  std::string file_;
  MinuteClock clock_;
  double lastWritten_ = -1;
  long long whole_ = 0;  // bytes of whole lines in the file
  std::string error_;
};

}  // namespace orbit
