// The game's log: one line per message, to stderr from the console level up, to the run's log file, and to an
// optional capture for tests.
#pragma once
#include <fmt/format.h>
#include <cstddef>
#include <string>
#include <vector>

namespace orbit {

enum class LogLevel { debug, info, warning, error };

class Log {
public:
  static void Write(LogLevel level, const std::string& line);
  // Plain lines are the game's own chatter (step names, events, the save path): debug level.
  static void Write(const std::string& line) { Write(LogLevel::debug, line); }
  template <class... A>
  static void Debug(fmt::format_string<A...> f, A&&... args) {
    Write(LogLevel::debug, fmt::format(f, std::forward<A>(args)...));
  }
  template <class... A>
  static void Info(fmt::format_string<A...> f, A&&... args) {
    Write(LogLevel::info, fmt::format(f, std::forward<A>(args)...));
  }
  template <class... A>
  static void Warn(fmt::format_string<A...> f, A&&... args) {
    Write(LogLevel::warning, fmt::format(f, std::forward<A>(args)...));
  }
  template <class... A>
  static void Error(fmt::format_string<A...> f, A&&... args) {
    Write(LogLevel::error, fmt::format(f, std::forward<A>(args)...));
  }

  // A line for the log file alone (a run's own notes, a fatal message already printed): nothing on the console.
  static void WriteFile(LogLevel level, const std::string& line);

  // Lines below this level stay off the console (they still reach the file). Default: warnings and errors.
  static void SetConsoleLevel(LogLevel level);
  static LogLevel ConsoleLevel();
  // No console output at all (fuzzers, tests; also ORBIT_LOG_QUIET=1).
  static void SetQuiet(bool quiet);

  // The run's log file, kLogFileName in dir: the earlier ones move to orbit-inn.1.log ... and the oldest is
  // dropped, so the last kLogFilesKept runs are kept. Each file stops at kLogFileLimit bytes with a last line
  // saying so. A link or anything but a regular file in the way is refused, never followed. Every level goes to
  // the file, and the first file of the process also gets the lines logged before it opened. False (and *error)
  // when it cannot be opened; the game goes on without it.
  static constexpr const char* kLogFileName = "orbit-inn.log";
  static constexpr int kLogFilesKept = 5;
  static constexpr std::size_t kLogFileLimit = 1 << 20;
  static bool OpenFile(const std::string& dir, std::string* error = nullptr);
  static void CloseFile();
  static std::string FilePath();  // empty while no file is open

  // Tests read what was logged instead of scraping stderr. Every level is captured.
  static void StartCapture();
  static std::vector<std::string> StopCapture();
  static const std::vector<std::string>& Captured();
};

}  // namespace orbit
