// Command-line parsing with CLI11; bad arguments give one line and status 2.
#include "app/Options.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <regex>

namespace orbit {

std::optional<int> ParseOptions(int argc, char** argv, AppOptions& o) {
  CLI::App app{"Orbit Inn: run a hotel on a space station.", "orbit-inn"};
  app.set_help_flag("-h,--help", "Show this help and exit");
  std::string window;
  app.add_flag("--headless", o.headless, "No window and no audio device; runs as fast as the CPU allows");
  app.add_option("--run-for", o.runFor, "Stop after this much game time (seconds); the game saves first")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--data-dir", o.dataDir, "Where save files and preferences live (default: the per-user data directory)");
  app.add_option("--seed", o.seed, "Seed of the game's random generator");
  app.add_option("--frame-time", o.frameTime, "Fixed frame time of a headless run, seconds (default 1/60)")
      ->check(CLI::Range(0.0001, 1.0));
  app.add_option("--input", o.inputFile, "Scripted joystick input: a JSON array of {\"at\", \"horizontal\", \"vertical\"}");
  app.add_option("--dump", o.dumpFile, "At exit, write every live object as JSON to FILE, or - for standard output");
  app.add_option("--scene", o.scene, "Start in this scene instead of the boot scene");
  app.add_option("--screenshot", o.screenshotFile, "Save a PNG of the frame shown at --screenshot-at");
  app.add_option("--screenshot-at", o.screenshotAt, "Game time of the screenshot, seconds")->check(CLI::NonNegativeNumber);
  app.add_option("--window", window, "Window size, WxH (default 1280x720)");
  app.add_flag("--fullscreen", o.fullscreen, "Start in fullscreen");
  app.add_flag("--stats", o.stats, "Print frame time, draw calls and object count once a second");
  app.add_flag("--autoplay", o.autoplay,
               "A bot plays: it works jobs, collects piles, fetches O2 and buys places through the joystick axes");
  app.add_option("--report", o.reportFile,
                 "Write one JSON line per game minute to FILE: coins, income, guests, queues, places, stuck walkers");
  try {
    app.parse(argc, argv);
    if (!window.empty()) {
      std::smatch m;
      if (!std::regex_match(window, m, std::regex(R"((\d{2,5})x(\d{2,5}))")))
        throw CLI::ValidationError("--window", "expected WxH, for example 1280x720");
      o.windowWidth = std::stoi(m[1]);
      o.windowHeight = std::stoi(m[2]);
    }
    if (!o.screenshotFile.empty() && o.headless)
      throw CLI::ValidationError("--screenshot", "needs a window; drop --headless (run under Xvfb without a display)");
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), stdout);
    return 0;
  } catch (const CLI::ParseError& e) {
    std::string msg = e.what();
    for (char& c : msg)
      if (c == '\n') c = ' ';
    std::fprintf(stderr, "orbit-inn: %s (see --help)\n", msg.c_str());
    return 2;
  }
  return std::nullopt;
}

}  // namespace orbit
