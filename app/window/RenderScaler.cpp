// The render scale's choice from frame costs.
#include "app/window/RenderScaler.h"

#include <algorithm>
#include <cmath>

namespace orbit {

RenderScaler::RenderScaler(Settings s) : s_(s), scale_(s.maxScale) {
  s_.window = std::clamp(s_.window, 10, kMaxWindow);
  lowest_ = std::max(0, int(std::ceil((s_.maxScale - s_.minScale) / s_.step - 1e-4f)));
}

float RenderScaler::At(int level) const { return std::max(s_.maxScale - float(level) * s_.step, s_.minScale); }

void RenderScaler::Pin(float scale) {
  pinned_ = scale > 0;
  level_ = count_ = roomyWindows_ = holdLeft_ = 0;
  ceiling_ = -1;
  scale_ = pinned_ ? std::clamp(scale, 0.25f, 1.0f) : s_.maxScale;
}

float RenderScaler::Add(double cost) {
  if (pinned_) return scale_;
  // Capped, so a hitch (a scene loading, a shader compiled) weighs as one slow frame, and a machine slower than
  // that still counts as over budget.
  costs_[size_t(count_++)] = std::min(cost, 4 * s_.budget);
  if (count_ < s_.window) return scale_;
  const int n = count_;
  count_ = 0;
  std::sort(costs_.begin(), costs_.begin() + n);
  const double slowQuarter = costs_[size_t(n * 3 / 4)];
  const double slowTenth = costs_[size_t(n * 9 / 10)];
  if (holdLeft_ > 0 && --holdLeft_ == 0) ceiling_ = -1;

  if (slowQuarter > s_.high * s_.budget && level_ < lowest_) {
    // As if all of the cost were pixels, so it lands a little below the budget: at least a step, at most five.
    const double wanted = scale_ * std::sqrt(0.8 * s_.budget / slowQuarter);
    const int toWanted = int(std::ceil((s_.maxScale - wanted) / s_.step - 1e-4));
    ceiling_ = level_;
    holdLeft_ = s_.holdWindows;
    level_ = std::min(std::clamp(toWanted, level_ + 1, level_ + 5), lowest_);
    roomyWindows_ = 0;
  } else if (level_ > 0 && level_ - 1 > ceiling_) {
    const double grown = double(At(level_ - 1) / scale_) * double(At(level_ - 1) / scale_);
    roomyWindows_ = slowTenth * grown < s_.low * s_.budget ? roomyWindows_ + 1 : 0;
    if (roomyWindows_ >= s_.windowsBeforeUp) {
      --level_;
      roomyWindows_ = 0;
    }
  } else {
    roomyWindows_ = 0;
  }
  scale_ = At(level_);
  return scale_;
}

}  // namespace orbit
