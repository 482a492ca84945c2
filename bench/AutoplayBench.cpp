// The whole game under the bot: how many times faster than real time a headless hour of Level 1 runs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Session.h"

namespace orbit {
namespace {

// Times a bot-played hour of game time in a headless session and reports the ratio to wall time.
// Each iteration gets its own temporary data directory, so no earlier save or other run's lock
// affects it, and deletes it afterwards.
std::string MakeTempDir() {
  std::string t = (std::filesystem::temp_directory_path() / "orbit-bench-XXXXXX").string();
  std::vector<char> buf(t.begin(), t.end());
  buf.push_back(0);
  return ::mkdtemp(buf.data());
}

void BM_AutoplayHour(benchmark::State& state) {
  const double gameSeconds = 3600;
  double factor = 0;
  for (auto _ : state) {
    const std::string dir = MakeTempDir();
    AppOptions o;
    o.headless = true;
    o.autoplay = true;
    o.dataDir = dir;
    {
      Session session(o);
      session.Start();
      // Starts after loading, so only frames are timed; 36 s of wall time gives a factor of 100.
      const auto start = std::chrono::steady_clock::now();
      while (session.world().time().time < gameSeconds) session.Frame(o.frameTime);
      const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      factor = gameSeconds / wall;
      const Observer::Snapshot& s = session.observer()->now();
      std::printf("headless autoplay hour: %.1f s of wall time, %.0fx real time; %d places built, %d guests served\n",
                  wall, factor, s.placesBuilt, s.guestsServed);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  state.counters["realTimeFactor"] = factor;
}
BENCHMARK(BM_AutoplayHour)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace orbit
