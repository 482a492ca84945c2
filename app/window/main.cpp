// orbit-inn: play in a window, or run the same game headless.
#include <cstdio>
#include <exception>

#include "app/Options.h"
#include "app/Replay.h"
#include "app/Session.h"
#include "app/window/WindowRunner.h"
#include "platform/Log.h"
#include "platform/Types.h"

// Parses the options, hands them to one of three runners and returns its result as the exit
// status, unless parsing already yields a status to exit with.
int main(int argc, char** argv) {
  orbit::AppOptions options;
  if (auto status = orbit::ParseOptions(argc, argv, options)) return *status;
  orbit::Log::SetConsoleLevel(options.verbose ? orbit::LogLevel::debug : orbit::LogLevel::warning);
  options.logFile = true;
  // Stays 1 when a runner throws, because the assignment is then never completed.
  int status = 1;
  try {
    // A replay file given without headless falls through to RunWindowed, which receives the same
    // options.
    if (!options.replayFile.empty() && options.headless) status = orbit::RunReplay(options);
    else status = options.headless ? orbit::RunHeadless(options) : orbit::RunWindowed(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orbit-inn: %s\n", e.what());
    orbit::Log::WriteFile(orbit::LogLevel::error, e.what());
  }
  orbit::Log::WriteFile(orbit::LogLevel::info, "exit status " + std::to_string(status));
  orbit::Log::CloseFile();
  return status;
}
