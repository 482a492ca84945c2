// Opening web and mail links with the desktop's handler; headless runs and tests only record them.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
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
  static constexpr size_t kMaxLength = 4096;

  // Links the desktop could not open: the handler did not start, or ended with a failure (xdg-open with no
  // browser). A handler's end is seen on its reaper thread and handed over at the start of a main-thread frame.
  uint64_t failureCount() const { return failureCount_; }
  const std::string& lastFailure() const { return lastFailure_; }
  void FrameStart() override;

  Mode mode = Mode::record;
  // The handler program and its first arguments; the link goes last as one argument of its own.
  std::vector<std::string> handler;
  const std::vector<Opened>& opened() const { return opened_; }

private:
  bool Launch(const std::string& url);

  void Failed(const std::string& url);

  World& world_;
  std::vector<Opened> opened_;
  // Shared with reaper threads, which may outlive the world.
  struct Ended {
    std::mutex mutex;
    std::vector<std::string> failed;
  };
  std::shared_ptr<Ended> ended_ = std::make_shared<Ended>();
  uint64_t failureCount_ = 0;
  std::string lastFailure_;
};

}  // namespace orbit
