// Opening web and mail links with the desktop's handler; headless runs and tests only record them.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/WorldService.h"

namespace orbit {

class World;

class UrlOpener : public WorldService {
public:
  // record: log and list the link only (headless runs, tests); system: also hand it to the desktop's handler.
  enum class Mode { record, system };
  explicit UrlOpener(World& w);

  struct Opened {
    double time;       ///< game time of the request, seconds
    std::string url;
    bool launched;     ///< the handler was started (system mode)
  };

  // Only https: and mailto: links without control characters are opened; anything else is refused with a log
  // line, so text from a file can never become an option or another program's argument. The handler runs as
  // its own process from an argument vector (no shell) and is reaped off the main thread; this never waits
  // for it. Returns whether the link was accepted.
  bool Open(const std::string& url);
  static bool Acceptable(std::string_view url, std::string* why = nullptr);

  Mode mode = Mode::record;
  // The handler program and its first arguments; the link goes last as one argument of its own.
  std::vector<std::string> handler;
  const std::vector<Opened>& opened() const { return opened_; }

private:
  bool Launch(const std::string& url);

  World& world_;
  std::vector<Opened> opened_;
};

}  // namespace orbit
