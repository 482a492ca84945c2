// Picks the share of the window the 3D view is drawn at from what frames cost.
#pragma once
#include <array>

namespace orbit {

// A software rasteriser's frame costs what its pixels cost, so drawing the world smaller keeps the frame rate where
// the window is large or the machine busy. The scale goes down as soon as frames run over budget, and up one step
// at a time only after a while with room to spare at the next step; between the two it stays. A scale that had to
// be left is not tried again for a while, so a machine that only just misses does not see the picture pump.
class RenderScaler {
public:
  struct Settings {
    double budget = 1.0 / 60;  ///< Seconds a frame may cost. [Limit: > 0]
    float minScale = 0.5f;     ///< [Limit: 0.25..maxScale]
    float maxScale = 1.0f;     ///< [Limit: minScale..1]
    float step = 0.05f;        ///< Scales are whole steps below maxScale. [Limit: > 0]
    double high = 0.9;         ///< The slower quarter of a window's frames above this share of the budget: down.
    double low = 0.8;          ///< Up when the slowest tenth, grown to the next step's pixels, stays below this share.
    int window = 20;           ///< Frames judged together. [Limit: 10..kMaxWindow]
    int windowsBeforeUp = 3;   ///< Windows in a row with room before a step up.
    int holdWindows = 30;      ///< Windows a scale that was left stays out of reach (about 10 s).
  };
  static constexpr int kMaxWindow = 64;

  RenderScaler() : RenderScaler(Settings{}) {}
  explicit RenderScaler(Settings s);

  // One frame's cost in seconds: its work and the wait for the rasteriser, not a pacing sleep. Returns the scale
  // for the next frame.
  float Add(double cost);
  float scale() const { return scale_; }
  // A fixed scale from now on (clamped to 0.25..1); 0 lets frames choose again.
  void Pin(float scale);
  bool pinned() const { return pinned_; }

private:
  float At(int level) const;
  Settings s_;
  int level_ = 0;    // whole steps below maxScale
  int lowest_ = 0;   // the level of minScale
  float scale_;
  bool pinned_ = false;
  std::array<double, kMaxWindow> costs_{};
  int count_ = 0;
  int roomyWindows_ = 0;
  int ceiling_ = -1;  // levels at or above it (scales at or above the one left) wait out the hold
  int holdLeft_ = 0;
};

}  // namespace orbit
