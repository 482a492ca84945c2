// One physics step of a level-like world: walkers that are both navigation agents and trigger bodies,
// crossing volumes, at constant density from 10 to 10,000 walkers.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "WalkerWorld.h"
#include "examples/Sandbox.h"
#include "platform/World.h"

namespace orbit {
namespace {


void BM_WorldPhysicsStep(benchmark::State& state) {
  const int n = int(state.range(0));
  World w;
  w.RegisterSceneSource("Bench", bench::WalkerWorld(n));
  w.LoadSceneNow("Bench");
  w.Step(30, 0.02);  // everyone starts walking
  for (auto _ : state) w.Frame(0.02);  // one frame of 0.02 s is one physics step
  state.SetComplexityN(n);
  state.counters["walkers"] = double(n);
  state.counters["volumes"] = double(w.Service<PhysicsWorld>().volumeCount());
}
BENCHMARK(BM_WorldPhysicsStep)->RangeMultiplier(10)->Range(10, 10000)->Complexity()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orbit
