// One frame of the loop (lifecycle dispatch and running sequences) for 10 to 10,000 behaviours.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/Types.h"
#include "platform/World.h"

namespace orbit {
namespace {

// Measures World::Frame on a scene of n identical behaviours, each with update callbacks and one
// endless coroutine. BM_Frame writes the scene as JSON, registers and loads it, steps the world,
// then times frames of a fixed 1/60 s.
class BenchWorker : public Behaviour {
  ORBIT_TYPE(BenchWorker)
  float acc = 0;
  void Start() override { StartCoroutine(Pulse()); }
  void FixedUpdate() override { acc += world().DeltaTime(); }
  void Update() override { transform().Translate(Vec3(0, 0, world().DeltaTime() * 0.01f)); }
  void LateUpdate() override { acc *= 0.999f; }
  Coroutine Pulse() {
    // The loop never finishes, so a worker keeps its sequence for the whole run; at 60 frames a
    // second it wakes about every 15 frames.
    for (;;) {
      co_await WaitForSeconds(0.25f);
      acc += 1;
    }
  }
};
void BenchWorker::Describe(TypeBuilder<BenchWorker>& t) { t.Field("acc", &BenchWorker::acc); }
ORBIT_REGISTER(BenchWorker);

void BM_Frame(benchmark::State& state) {
  const int n = int(state.range(0));
  std::string s = R"({"objects":[)";
  for (int i = 0; i < n; ++i) {
    // The comma goes before every object but the first, which keeps the JSON valid.
    if (i) s += ",";
    s += R"({"name":"W)" + std::to_string(i) + R"(","behaviours":[{"type":"BenchWorker"}]})";
  }
  s += "]}";
  World w;
  w.RegisterSceneSource("Bench", s);
  w.LoadSceneNow("Bench");
  w.Step(10);
  for (auto _ : state) w.Frame(1.0 / 60.0);
  state.SetComplexityN(n);
  state.counters["behaviours"] = double(n);
  state.counters["sequences"] = double(w.runningSequences());
}
// Runs n = 10, 100, 1000 and 10000 and fits the times to a linear cost.
BENCHMARK(BM_Frame)->RangeMultiplier(10)->Range(10, 10000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orbit
