// The calendar clock of a run.
#include "platform/WallClock.h"

#include <chrono>
#include <cmath>

#include "platform/World.h"

namespace orbit {

std::optional<int64_t> WallClock::Now() const {
  if (!start_) return std::nullopt;
  // Unscaled: a slowed or paused game still lets the calendar run.
  const double played = world_.time().unscaledTime;
  return *start_ + int64_t(std::floor(std::max(0.0, played)));
}

int64_t WallClock::SystemNow() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace orbit
