// The console log: one line per message, to stderr, and to an optional capture for tests.
#pragma once
#include <fmt/format.h>
#include <string>
#include <vector>

namespace orbit {

class Log {
public:
  static void Write(const std::string& line);
  template <class... A>
  static void Info(fmt::format_string<A...> f, A&&... args) {
    Write(fmt::format(f, std::forward<A>(args)...));
  }
  // Tests read what was logged instead of scraping stderr.
  static void StartCapture();
  static std::vector<std::string> StopCapture();
  static const std::vector<std::string>& Captured();
  static void SetQuiet(bool quiet);
};

}  // namespace orbit
