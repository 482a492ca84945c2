// One physics step of a level-like world: walkers that are both navigation agents and trigger bodies,
// crossing volumes, at constant density from 10 to 10,000 walkers.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "examples/Sandbox.h"
#include "platform/World.h"

namespace orbit {
namespace {

std::string Level(int walkers) {
  // About 6 square units of floor per walker and one volume per ten walkers.
  float side = std::sqrt(float(walkers) * 6.0f) + 4.0f;
  std::string s = R"({"objects":[{"name":"Floor","behaviours":[{"type":"NavSurface","fields":{"center":[0,-0.05,0],"size":[)" +
                  std::to_string(side) + ",0.1," + std::to_string(side) + R"(]}}]})";
  int cols = int(std::ceil(std::sqrt(float(walkers))));
  float spacing = (side - 4) / float(cols);
  for (int i = 0; i < walkers; ++i) {
    float x = -side / 2 + 2 + spacing * (float(i % cols) + 0.5f);
    float z = -side / 2 + 2 + spacing * (float(i / cols) + 0.5f);
    std::string pos = "[" + std::to_string(x) + ",0," + std::to_string(z) + "]";
    std::string far = "[" + std::to_string(-x) + ",0," + std::to_string(z) + "]";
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

void BM_WorldPhysicsStep(benchmark::State& state) {
  const int n = int(state.range(0));
  World w;
  w.RegisterSceneSource("Bench", Level(n));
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
