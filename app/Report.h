// The play report: one JSON line per game minute of what the observer saw.
#pragma once
#include <cstdio>
#include <string>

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
  static std::string Line(const Observer::Snapshot& s, bool final);

private:
  void Write(const Observer& observer, bool final);
  std::FILE* out_ = nullptr;
  std::string file_;
  double next_ = 60;
  double lastWritten_ = -1;
};

}  // namespace orbit
