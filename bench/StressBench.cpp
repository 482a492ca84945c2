// Ten times the walkers: the cost of one physics step of a level-like world (navigation agents that are trigger
// bodies, crossing volumes) at the first level's agent count and at ten times it, in the same run, and the growth
// exponent log(cost ratio) / log(size ratio).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "WalkerWorld.h"
#include "examples/Sandbox.h"
#include "platform/World.h"

namespace orbit {
namespace {


struct Stepper {
  World world;
  explicit Stepper(int walkers) {
    world.RegisterSceneSource("Stress", bench::WalkerWorld(walkers));
    world.LoadSceneNow("Stress");
    world.Step(50, 0.02);  // everyone under way
  }
  double Step() {
    const auto t0 = std::chrono::steady_clock::now();
    world.Frame(0.02);  // one frame of 0.02 s is one physics step
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
};

void BM_TenTimesTheWalkers(benchmark::State& state) {
  const int base = int(state.range(0)), tenfold = base * 10;
  Stepper small(base), large(tenfold);
  double a = 0, b = 0;
  // Interleaved, so both sizes see the same load on a shared machine.
  for (auto _ : state) {
    a += small.Step();
    b += large.Step();
  }
  const double exponent = std::log(b / a) / std::log(10.0);
  state.counters["walkers"] = base;
  state.counters["smallStepUs"] = a * 1e6 / double(state.iterations());
  state.counters["tenfoldStepUs"] = b * 1e6 / double(state.iterations());
  state.counters["growthExponent"] = exponent;
  std::printf("stress: %d walkers %.1f us a step, %d walkers %.1f us; growth exponent %.2f\n", base,
              a * 1e6 / double(state.iterations()), tenfold, b * 1e6 / double(state.iterations()), exponent);
}
BENCHMARK(BM_TenTimesTheWalkers)->Arg(24)->Arg(100)->Iterations(1500)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orbit
