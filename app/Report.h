// The play report: one JSON line per game minute of what the observer saw.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "app/Observer.h"

namespace orbit {

class Report {
public:
  // Throws std::runtime_error naming the file when it cannot be written.
  explicit Report(const std::string& file);
  ~Report();
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  // Writes a line each time game time passes a whole minute.
  void Tick(const Observer& observer);
  // The last, partial minute (marked "final"), when anything happened since the last line.
  void Close(const Observer& observer);
  // levelUps: the stages reached so far, each with the bar's count and goal just before its pad raised the goal.
  static std::string Line(const Observer::Snapshot& s, bool final,
                          const std::vector<Observer::LevelUp>& levelUps = {});

private:
  void Write(const Observer& observer, bool final);
  std::FILE* out_ = nullptr;
  std::string file_;
  double next_ = 60;
  double lastWritten_ = -1;
};

}  // namespace orbit
