// Ten times the walkers: the cost of one physics step of a level-like world (navigation agents that are trigger
// bodies, crossing volumes) at the first level's agent count and at ten times it, in the same run, and the growth
// exponent log(cost ratio) / log(size ratio).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "examples/Sandbox.h"
#include "platform/World.h"

namespace orbit {
namespace {

// About 6 square units of floor per walker and one volume per ten, so density stays as the count grows.
std::string Floor(int walkers) {
  const float side = std::sqrt(float(walkers) * 6.0f) + 4.0f;
  std::string s = R"({"objects":[{"name":"Floor","behaviours":[{"type":"NavSurface","fields":{"center":[0,-0.05,0],"size":[)" +
                  std::to_string(side) + ",0.1," + std::to_string(side) + R"(]}}]})";
  const int cols = int(std::ceil(std::sqrt(float(walkers))));
  const float spacing = (side - 4) / float(cols);
  for (int i = 0; i < walkers; ++i) {
    const float x = -side / 2 + 2 + spacing * (float(i % cols) + 0.5f);
    const float z = -side / 2 + 2 + spacing * (float(i / cols) + 0.5f);
    const std::string pos = "[" + std::to_string(x) + ",0," + std::to_string(z) + "]";
    const std::string far = "[" + std::to_string(-x) + ",0," + std::to_string(z) + "]";
    s += R"(,{"name":"W)" + std::to_string(i) + R"(","tag":"Client","position":)" + pos +
         R"(,"behaviours":[{"type":"NavAgent","fields":{"speed":1.5,"avoidancePriority":)" + std::to_string(10 + i % 69) +
         R"(}},{"type":"Wander","fields":{"waypoints":[)" + far + "," + pos +
         R"(]}},{"type":"Collider","fields":{"shape":"capsule","radius":0.3,"height":1.6,"center":[0,0.8,0]}}]})";
    if (i % 10 == 0)
      s += R"(,{"name":"V)" + std::to_string(i) + R"(","position":)" + pos +
           R"(,"behaviours":[{"type":"Collider","fields":{"isTrigger":true,"size":[1.5,2,1.5],"center":[0,1,0]}},{"type":"Tally"}]})";
  }
  return s + "]}";
}

struct Stepper {
  World world;
  explicit Stepper(int walkers) {
    world.RegisterSceneSource("Stress", Floor(walkers));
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
