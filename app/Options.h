// The command line of orbit-inn.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace orbit {

// How edges are smoothed in a window: multisampling where the GPU is real, else the post pass.
enum class DumpPart;  // platform/World.h: all (0), simulation, presentation

enum class Antialias { automatic, msaa, fxaa, off };

struct AppOptions {
  bool headless = false;
  std::optional<double> runFor;
  std::string dataDir;
  uint64_t seed = 1;
  std::optional<int64_t> clock;  ///< --clock: the calendar at start, seconds since 1970
  double frameTime = 1.0 / 60.0;
  std::string inputFile;
  std::string dumpFile;
  DumpPart dumpPart{};  // all
  std::string scene;
  std::string screenshotFile;
  double screenshotAt = 0;
  int windowWidth = 1280;
  int windowHeight = 720;
  bool fullscreen = false;
  bool stats = false;
  Antialias antialias = Antialias::automatic;
  double renderScale = 0;  ///< Share of the window the 3D view is drawn at; 0 picks it each frame.
  bool autoplay = false;
  std::string reportFile;
  bool verbose = false;  // every log line on the console, not only warnings and errors
  // Keep the run's log file in the data directory. main turns it on; sessions that tests make in-process leave
  // the process's log alone.
  bool logFile = false;
  std::string recordFile;            ///< --record: everything the game takes from outside goes here
  std::string replayFile;            ///< --replay: a recording to play back
  std::optional<double> replayTo;    ///< --replay-to: stop the replay at this game time
  bool windowAsked = false;          ///< --window was given (with or without a size)
  std::optional<bool> recordSessions;  ///< --record-sessions on|off: the kept setting to record every session
};

// Returns the exit status to end with when the program should stop now (help shown: 0, bad arguments: 2).
std::optional<int> ParseOptions(int argc, char** argv, AppOptions& out);

}  // namespace orbit
