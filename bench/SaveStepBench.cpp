// What a save costs the frame on the full first level: the periodic save, whose disk work runs on a worker thread,
// against the save of a pause, which commits on the main thread.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/Session.h"
#include "core/GlobalControl.h"
#include "economy/ObjectsToCreate.h"
#include "level/LevelManager.h"

namespace orbit {
namespace {

void BM_SaveStep(benchmark::State& state) {
  const bool background = state.range(0) == 1;
  std::string dir = (std::filesystem::temp_directory_path() / "orbit-bench-XXXXXX").string();
  std::vector<char> buf(dir.begin(), dir.end());
  buf.push_back(0);
  dir = ::mkdtemp(buf.data());
  // The bot with a balance that buys every place: the largest level file there is.
  std::ofstream(dir + "/PlayerData.json") << R"({"coins":1000000,"playedGamesCount":0,"openedLevels":1})";
  AppOptions options;
  options.headless = true;
  options.autoplay = true;
  options.dataDir = dir;
  auto session = std::make_unique<Session>(options);
  session->Start();
  World& w = session->world();
  int places = 0;
  for (double t = 0; t < 1800; t += options.frameTime) {
    session->Frame(options.frameTime);
    places = 0;
    w.ForEach<ObjectsToCreate>([&](ObjectsToCreate&) { ++places; });
    if (places > 0 && session->observer()->now().placesBuilt == places && w.time().time > 60) break;
  }
  LevelManager* lm = LevelManager::instance.Get();
  GlobalControl* gc = GlobalControl::instance.Get();
  if (!lm || !gc) {
    state.SkipWithError("no level");
    return;
  }
  for (auto _ : state) {
    if (background)
      lm->SaveLevelInBackground();
    else
      lm->SaveLevel();
  }
  gc->WaitForSaves();
  state.counters["places"] = places;
  session.reset();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_SaveStep)->ArgName("background")->Arg(0)->Arg(1)->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orbit
