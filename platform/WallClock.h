// The calendar clock the game may read (seconds since 1970), fixed at the start of a run so runs replay alike.
#pragma once
#include <cstdint>
#include <optional>

#include "platform/WorldService.h"

namespace orbit {

class World;

class WallClock : public WorldService {
public:
  explicit WallClock(World& w) : world_(w) {}

  // The clock as the run started. Without one (a headless run not given one, and tests) the game knows no date.
  void SetStart(std::optional<int64_t> unixSeconds) { start_ = unixSeconds; }
  std::optional<int64_t> start() const { return start_; }
  // The start plus the real seconds the run has played; none without a start.
  std::optional<int64_t> Now() const;
  // The system's clock, for a run with a window.
  static int64_t SystemNow();

private:
  World& world_;
  std::optional<int64_t> start_;
};

}  // namespace orbit
