// The render scale's choice: held where frames have room, down when they do not, settling without flicker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/window/RenderScaler.h"

namespace orbit::test {
namespace {

constexpr double kBudget = 1.0 / 60;

// A machine where a frame costs a fixed part plus a part that grows with the pixels, in budgets; every
// `hitchEvery` frames one costs ten budgets (a scene loading).
struct Machine {
  double fixed, pixels;
  int hitchEvery = 0;
  double Cost(float scale, int frame) const {
    if (hitchEvery > 0 && frame % hitchEvery == hitchEvery - 1) return 10 * kBudget;
    return kBudget * (fixed + pixels * double(scale) * double(scale));
  }
};

struct Scales {
  std::vector<float> scales;
  int Changes(size_t from) const {
    int n = 0;
    for (size_t i = std::max<size_t>(from, 1); i < scales.size(); ++i) n += scales[i] != scales[i - 1] ? 1 : 0;
    return n;
  }
};

Scales Play(RenderScaler& scaler, const Machine& m, int frames) {
  Scales r;
  for (int f = 0; f < frames; ++f) r.scales.push_back(scaler.Add(m.Cost(scaler.scale(), f)));
  return r;
}

TEST(RenderScalerTest, SettlesOnTheLargestScaleThatFitsAndStaysThere) {
  struct Case {
    const char* name;
    Machine machine;
    float lowest, highest;  // where it may settle
  };
  const Case cases[] = {
      {"roomy", {0.2, 0.4}, 1.0f, 1.0f},
      {"roomyWithHitches", {0.2, 0.4, 97}, 1.0f, 1.0f},
      {"justOver", {0.2, 0.85}, 0.85f, 0.95f},
      {"wayOver", {0.15, 2.6}, 0.5f, 0.6f},
      {"hopeless", {1.2, 1.0}, 0.5f, 0.5f},
      {"crawling", {2.0, 5.0}, 0.5f, 0.5f},  // every frame slower than a hitch
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderScaler scaler;
    const Scales run = Play(scaler, c.machine, 60 * 60);
    EXPECT_GE(run.scales.back(), c.lowest);
    EXPECT_LE(run.scales.back(), c.highest);
    EXPECT_LE(run.Changes(60 * 20), 0) << "still changing after 20 s";
    EXPECT_LE(run.Changes(0), 8);
    if (c.machine.fixed + c.machine.pixels * double(run.scales.back()) * run.scales.back() > 1.0) {
      EXPECT_EQ(run.scales.back(), 0.5f) << "over budget above the lowest scale";
    }
  }
}

TEST(RenderScalerTest, ComesBackUpOneStepAtATimeWhenTheLoadGoes) {
  RenderScaler scaler;
  Play(scaler, {0.3, 1.6}, 60 * 10);  // a busy machine
  const float busy = scaler.scale();
  EXPECT_LT(busy, 0.9f);
  const Scales quiet = Play(scaler, {0.2, 0.5}, 60 * 30);
  EXPECT_EQ(quiet.scales.back(), 1.0f);
  // Up one step at a time: no jump.
  for (size_t i = 1; i < quiet.scales.size(); ++i) EXPECT_LE(quiet.scales[i] - quiet.scales[i - 1], 0.0501f);
}

TEST(RenderScalerTest, APinnedScaleIgnoresTheFramesAndUnpinningStartsFromFull) {
  RenderScaler scaler;
  scaler.Pin(0.6f);
  EXPECT_EQ(Play(scaler, {0.3, 3.0}, 600).Changes(0), 0);
  EXPECT_EQ(scaler.scale(), 0.6f);
  scaler.Pin(0.1f);
  EXPECT_EQ(scaler.scale(), 0.25f);
  scaler.Pin(0);
  EXPECT_FALSE(scaler.pinned());
  EXPECT_EQ(scaler.scale(), 1.0f);
  Play(scaler, {0.3, 3.0}, 600);
  EXPECT_LT(scaler.scale(), 1.0f);
}

}  // namespace
}  // namespace orbit::test
