// Command-line parsing with CLI11; bad arguments give one short line and status 2.
#include "app/Options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <regex>

#include "platform/World.h"

namespace orbit {

namespace {

// Numbers are read by hand: the library's range checks print DBL_MAX in full, accept "nan", and wrap "-1" or
// 10^23 into a 64-bit seed silently.
double Seconds(const std::string& flag, const std::string& text, double lo, double hi, const char* range) {
  // from_chars ignores the locale and skips no leading blanks, so "1.5" reads alike everywhere and
  // " 1.5" is refused.
  double v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  // p must reach the end, or "10s" would pass as 10. The isfinite test is needed beside the bounds
  // because NaN compares false with both, so neither v < lo nor v > hi would stop it. Both bounds
  // are themselves allowed.
  if (text.empty() || ec != std::errc() || p != end || !std::isfinite(v) || v < lo || v > hi)
    throw CLI::ValidationError(flag, "expected " + std::string(range) + ", got \"" + text + "\"");
  return v;
}

// Takes the full unsigned 64-bit range in decimal. One past the top, 18446744073709551616, makes
// from_chars report out of range instead of wrapping to 0, and trailing characters such as the "x"
// in "12x" leave p short of the end.
uint64_t Seed(const std::string& text) {
  uint64_t v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  if (text.empty() || text[0] == '-' || text[0] == '+' || ec != std::errc() || p != end)
    throw CLI::ValidationError("--seed", "expected a whole number from 0 to 18446744073709551615, got \"" + text +
                                             "\"");
  return v;
}

}  // namespace

// Returns the exit status when the program should stop at once: 0 after help or version, 2 after
// bad arguments. No value means carry on with o. CLI11 first fills o and some local strings; the
// strings are then checked and converted in a second pass. After a status of 2, o may be partly
// filled and should not be used.
std::optional<int> ParseOptions(int argc, char** argv, AppOptions& o) {
  CLI::App app{"Orbit Inn: run a hotel on a space station.", "orbit-inn"};
  app.set_help_flag("-h,--help", "Show this help and exit");
  bool version = false;
  app.add_flag("--version", version, "Print the version and exit");
  app.add_flag("--verbose", o.verbose, "Print every log line, not only warnings and errors (the log file has them all)");
  // These arrive as text so that the checks below can word their own errors. An empty string
  // counts as not given, which leaves the value already in o standing.
  std::string window, runFor, seed, frameTime, screenshotAt, renderScale, clock;
  app.add_flag("--headless", o.headless, "No window and no audio device; runs as fast as the CPU allows");
  app.add_option("--run-for", runFor, "Stop after this much game time (seconds); the game saves first");
  // The option is kept because its count tells a directory given as empty from one not given at
  // all; the string alone looks the same in both cases.
  auto* dataDir = app.add_option("--data-dir", o.dataDir,
                                 "Where save files and preferences live (default: the per-user data directory)");
  app.add_option("--seed", seed, "Seed of the game's random generator (0 to 2^64-1)");
  app.add_option("--clock", clock,
                 "The calendar time the run starts at, seconds since 1970 (a window takes the system's; a headless "
                 "run without it earns nothing while away)");
  app.add_option("--frame-time", frameTime, "Fixed frame time of a headless run, seconds (default 1/60)");
  app.add_option("--input", o.inputFile, "Scripted joystick input: a JSON array of {\"at\", \"horizontal\", \"vertical\"}");
  app.add_option("--dump", o.dumpFile, "At exit, write every live object as JSON to FILE, or - for standard output");
  std::string dumpPart;
  app.add_option("--dump-part", dumpPart,
                 "What --dump writes: all (default), simulation (what the game decided, no looks) or presentation")
      ->type_name("PART");
  app.add_option("--scene", o.scene, "Start in this scene instead of the boot scene");
  app.add_option("--screenshot", o.screenshotFile, "Save a PNG of the frame shown at --screenshot-at");
  app.add_option("--screenshot-at", screenshotAt, "Game time of the screenshot, seconds");
  // The size may be left out, so a bare --window leaves the string empty and only the option's
  // count shows that a window was asked for.
  auto* windowOption = app.add_option("--window", window, "Play in a window (a replay too), of this size WxH (default 1280x720)")
                          ->expected(0, 1)
                          ->type_name("[WxH]");
  app.add_flag("--fullscreen", o.fullscreen, "Start in fullscreen");
  app.add_flag("--stats", o.stats, "Print frame time, draw calls and object count once a second");
  std::string antialias;
  app.add_option("--antialias", antialias,
                 "Edge smoothing: auto (multisampling on a real GPU, an edge-smoothing pass on a software one), msaa, "
                 "fxaa or off")
      ->type_name("MODE");
  app.add_option("--render-scale", renderScale,
                 "Share of the window the 3D view is drawn at, 0.25 to 1 (default: chosen each frame to hold the frame "
                 "rate; the interface is always drawn at full size)")
      ->type_name("S");
  app.add_flag("--autoplay", o.autoplay,
               "A bot plays: it works jobs, collects piles, fetches O2 and buys places through the joystick axes");
  app.add_option("--report", o.reportFile,
                 "Write one JSON line per game minute to FILE: coins, income, guests, queues, places, stuck walkers");
  app.add_option("--record", o.recordFile,
                 "Record the session to FILE: the starting files, every frame's time and input, state checksums")
      ->type_name("FILE");
  app.add_option("--replay", o.replayFile,
                 "Play a recording back (headless unless --window) from its own starting files; exits 1 where it "
                 "diverges")
      ->type_name("FILE");
  std::string recordSessions;
  app.add_option("--record-sessions", recordSessions,
                 "on: from now on every session is recorded into recordings/ in the data directory (the last 5 are "
                 "kept), until off")
      ->type_name("on|off");
  std::string replayTo;
  app.add_option("--replay-to", replayTo, "Stop the replay at this game time, seconds (with --dump: the state then)")
      ->type_name("SECONDS");
  try {
    // An option given without its value would otherwise take the next option as its value.
    for (int i = 1; i + 1 < argc; ++i) {
      const std::string flag = argv[i], next = argv[i + 1];
      // With "--dump --stats", --dump needs a value and the next word is an option, so it is
      // refused. "--window --stats" passes because the size is optional, and "--dump -" passes
      // because a single dash is no option. The "--flag=value" form carries its value with it and
      // is skipped.
      if (flag.rfind("--", 0) == 0 && flag.find('=') == std::string::npos && next.rfind("--", 0) == 0 &&
          app.get_option_no_throw(flag) && app.get_option_no_throw(flag)->get_expected_min() > 0)
        throw CLI::ValidationError(flag, "is missing its value (\"" + next + "\" is an option)");
    }
    app.parse(argc, argv);
    // Tested after the parse but before the value checks: an unknown option beside --version still
    // fails, while a malformed --seed goes unnoticed.
    if (version) {
      std::fputs("orbit-inn " ORBIT_VERSION "\n", stdout);
      return 0;
    }
    if (dataDir->count() > 0 && o.dataDir.empty())
      throw CLI::ValidationError("--data-dir", "must name a directory (an empty one would mean the real saves)");
    if (!runFor.empty()) o.runFor = Seconds("--run-for", runFor, 0, 1e9, "a number of seconds from 0 to 1e9");
    if (!frameTime.empty())
      o.frameTime = Seconds("--frame-time", frameTime, 0.0001, 1.0, "a number of seconds from 0.0001 to 1");
    if (!screenshotAt.empty())
      o.screenshotAt = Seconds("--screenshot-at", screenshotAt, 0, 1e9, "a number of seconds from 0 to 1e9");
    if (!seed.empty()) o.seed = Seed(seed);
    if (!clock.empty()) {
      int64_t v = 0;
      const char* end = clock.data() + clock.size();
      // The type is signed, so from_chars accepts "-5" and the v < 0 test has to turn it away.
      auto [p, ec] = std::from_chars(clock.data(), end, v);
      // Up to the year 9999; later would overflow sums of seconds nowhere, but no clock reads it.
      if (clock.empty() || ec != std::errc() || p != end || v < 0 || v > 253402300799)
        throw CLI::ValidationError("--clock", "expected seconds since 1970 from 0 to 253402300799, got \"" + clock + "\"");
      o.clock = v;
    }
    // A share, not a time: Seconds only checks a number against its bounds, and the range text
    // supplies the wording.
    if (!renderScale.empty()) o.renderScale = Seconds("--render-scale", renderScale, 0.25, 1, "a number from 0.25 to 1");
    if (!dumpPart.empty()) {
      // The lookup is exact, so "All" is refused.
      const std::map<std::string, DumpPart> parts{
          {"all", DumpPart::all}, {"simulation", DumpPart::simulation}, {"presentation", DumpPart::presentation}};
      auto m = parts.find(dumpPart);
      if (m == parts.end()) throw CLI::ValidationError("--dump-part", "expected all, simulation or presentation");
      o.dumpPart = m->second;
    }
    if (!antialias.empty()) {
      // The word "auto" is a C++ keyword, so its enumerator has to carry another name.
      const std::map<std::string, Antialias> modes{
          {"auto", Antialias::automatic}, {"msaa", Antialias::msaa}, {"fxaa", Antialias::fxaa}, {"off", Antialias::off}};
      auto m = modes.find(antialias);
      if (m == modes.end()) throw CLI::ValidationError("--antialias", "expected auto, msaa, fxaa or off");
      o.antialias = m->second;
    }
    // Must be set before the replay block, which decides from it whether the run is headless.
    o.windowAsked = windowOption->count() > 0;
    if (!recordSessions.empty()) {
      if (recordSessions != "on" && recordSessions != "off")
        throw CLI::ValidationError("--record-sessions", "expected on or off, got \"" + recordSessions + "\"");
      // Without the option this line is not reached, so o.recordSessions keeps its earlier value,
      // which is neither a fresh "on" nor "off".
      o.recordSessions = recordSessions == "on";
    }
    if (!replayTo.empty()) {
      // Checked before the number is read, so a missing --replay is reported first even if the
      // time is malformed too.
      if (o.replayFile.empty()) throw CLI::ValidationError("--replay-to", "needs --replay FILE");
      o.replayTo = Seconds("--replay-to", replayTo, 0, 1e9, "a number of seconds from 0 to 1e9");
    }
    // The test is on whether a flag was given, not on its value, so even one that repeats what was
    // recorded is refused.
    if (!o.replayFile.empty()) {
      // The recording holds how its session started and ran; a second say would only make the replay diverge.
      for (const char* flag : {"--seed", "--scene", "--input", "--frame-time", "--autoplay", "--run-for", "--clock",
                               "--data-dir", "--record", "--record-sessions"})
        if (app.count(flag) > 0)
          throw CLI::ValidationError(flag, std::string("cannot be given with --replay: ") +
                                               (std::string(flag) == "--data-dir"
                                                    ? "a replay restores its recorded files into a temporary directory"
                                                : std::string(flag) == "--run-for" ? "use --replay-to SECONDS"
                                                                                    : "the recording holds its own"));
      if (o.headless && o.windowAsked) throw CLI::ValidationError("--window", "cannot be given with --headless");
      // Has to come before the screenshot check below: "--replay f --screenshot s" without
      // --window becomes headless here and is then refused there.
      o.headless = !o.windowAsked;
    }
    if (!window.empty()) {
      std::smatch m;
      // The whole text must match, so "1280x720px" fails. At most five digits a side keeps stoi
      // far from overflowing.
      if (!std::regex_match(window, m, std::regex(R"((\d{2,5})x(\d{2,5}))")))
        throw CLI::ValidationError("--window", "expected WxH, for example 1280x720");
      o.windowWidth = std::stoi(m[1]);
      o.windowHeight = std::stoi(m[2]);
    }
    // Relies on o.headless being final, replay included.
    if (!o.screenshotFile.empty() && o.headless)
      throw CLI::ValidationError("--screenshot", "needs a window; drop --headless (run under Xvfb without a display)");
    // A screenshot at the very end is allowed: with --run-for 60, a time of 60 passes and 61 is
    // refused. Without --run-for there is no end to compare with.
    if (!o.screenshotFile.empty() && o.runFor && o.screenshotAt > *o.runFor)
      throw CLI::ValidationError("--screenshot-at", "lies after the end of the run (--run-for " + runFor + ")");
  } catch (const CLI::CallForHelp&) {
    // CallForHelp derives from ParseError, so it must be caught first; otherwise asking for help
    // would end as an error with status 2.
    std::fputs(app.help().c_str(), stdout);
    return 0;
  } catch (const CLI::ParseError& e) {
    // The ValidationErrors thrown by the checks above are ParseErrors too and end here, like the
    // parser's own. Line breaks become spaces to keep the message on one line.
    std::string msg = e.what();
    for (char& c : msg)
      if (c == '\n') c = ' ';
    std::fprintf(stderr, "orbit-inn: %s (see --help)\n", msg.c_str());
    return 2;
  }
  return std::nullopt;
}

}  // namespace orbit
