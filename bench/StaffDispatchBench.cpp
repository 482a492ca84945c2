// One staff dispatch event (a job starts waiting and every cleaner is asked) with many cleaners and many waiting
// jobs: its cost, and how that cost grows with cleaners x jobs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <map>
#include <vector>

#include "guests/Job.h"
#include "level/LevelManager.h"
#include "platform/World.h"
#include "staff/Helper.h"

namespace orbit {
namespace {

// Cleaners and jobs scattered over a floor, every cleaner idle and every job waiting before each event. Nothing
// steps, so only the dispatch itself runs.
struct DispatchFloor {
  World world;
  LevelManager* lm = nullptr;
  std::vector<Helper*> cleaners;
  std::vector<Ref<Job>> waiting;

  DispatchFloor(int staff, int jobs) {
    lm = world.CreateObject("Level")->AddComponent<LevelManager>();
    Random& r = world.random();
    auto spot = [&] { return Vec3(r.Range(-40.0f, 40.0f), 0, r.Range(-40.0f, 40.0f)); };
    for (int i = 0; i < jobs; ++i) {
      Object* o = world.CreateObject("Job" + std::to_string(i));
      o->transform().SetPosition(spot());
      waiting.push_back(o->AddComponent<Job>());
    }
    for (int i = 0; i < staff; ++i) {
      Object* o = world.CreateObject("Cleaner" + std::to_string(i));
      o->transform().SetPosition(spot());
      Helper* h = o->AddComponent<Helper>();
      cleaners.push_back(h);
      lm->cleaners.push_back(h);
    }
    lm->cleanSpots.reserve(waiting.size());
  }
  void Reset() {
    for (Helper* h : cleaners) h->busy = false;
    lm->cleanSpots = waiting;
  }
  // What a job that starts waiting does: every cleaner is told; idle ones take the nearest waiting job.
  void Event() {
    for (const Ref<Worker>& r : lm->cleaners)
      if (Worker* h = r.Get()) h->CallToClean();
  }
};

std::map<long, double>& PerEventNs() {
  static std::map<long, double> m;
  return m;
}

void BM_StaffDispatchEvent(benchmark::State& state) {
  const int staff = int(state.range(0)), jobs = int(state.range(1));
  DispatchFloor f(staff, jobs);
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    f.Reset();
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    f.Event();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  const double ns = total * 1e9 / double(state.iterations());
  const long n = long(staff) * jobs;
  state.counters["staff"] = staff;
  state.counters["jobs"] = jobs;
  state.counters["nsPerEvent"] = ns;
  state.counters["nsPerStaffJob"] = ns / double(n);
  PerEventNs()[n] = ns;
  // Growth of the cost against staff x jobs, from the smallest product measured so far.
  const auto& [n0, ns0] = *PerEventNs().begin();
  if (n > n0) {
    const double exponent = std::log(ns / ns0) / std::log(double(n) / double(n0));
    state.counters["growthExponent"] = exponent;
  }
}
BENCHMARK(BM_StaffDispatchEvent)
    ->Args({4, 4})
    ->Args({16, 16})
    ->Args({64, 64})
    ->Args({16, 64})
    ->Args({64, 16})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orbit
