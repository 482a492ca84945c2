// Cost of presenting the first level through the scene adapter: walking the world, batching, submitting.
#include "render/GlTestContext.h"
#include "FrameTarget.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/window/SceneRenderer.h"
#include "platform/Files.h"
#include "platform/backends/gl/Screenshot.h"
#include "platform/Types.h"
#include "platform/World.h"

namespace {

using orbit::Json;

using orbit::bench::FrameTarget;

// Copies leave navigation out (the mesh has one tile for one level) and point their poses and bone sources at their
// own parts.
void Adapt(Json& o, const std::string& prefix) {
  if (auto b = o.find("behaviours"); b != o.end()) {
    Json kept = Json::array();
    for (Json& beh : *b) {
      if (beh["type"] == "NavSurface") continue;
      if (auto f = beh.find("fields"); f != beh.end()) {
        if (auto poses = f->find("poses"); poses != f->end())
          for (Json& p : *poses) p["target"] = prefix + p["target"].get<std::string>();
        if (auto source = f->find("boneSource"); source != f->end() && source->is_string())
          *source = prefix + source->get<std::string>();
      }
      kept.push_back(beh);
    }
    o["behaviours"] = kept;
  }
  if (auto c = o.find("children"); c != o.end())
    for (Json& child : *c) Adapt(child, prefix);
}

// What the level will hold once every place is built: stations, guests, staff, piles, tags and bars.
const std::pair<const char*, int> kFullLevel[] = {
    {"Look_Desk", 3},       {"Look_Pod", 12},     {"Look_O2Pod", 3},       {"Look_Guest", 14},
    {"Look_Receptionist", 3}, {"Look_Cleaner", 3}, {"Look_Loader", 2},     {"Look_MoneyPack", 40},
    {"Look_PlaceMarker", 8}, {"Look_JobBar", 6},   {"Look_UpgradePad", 3}};

// The shipped level (every fragment it includes) once, plus copies of the station beside it; `furnished` adds the looks of a built level to
// every copy. The camera is the level's own, over the player.
std::unique_ptr<orbit::World> MakeLevel(int copies, bool furnished) {
  auto world = std::make_unique<orbit::World>();
  const auto text = orbit::Files::ReadAllText(std::string(ORBIT_ASSET_DIR) + "/scenes/Level_1/station.json");
  if (!text) return nullptr;
  const Json station = Json::parse(*text);
  Json objects = Json::array();
  for (int c = 0; c < copies; ++c) {
    const std::string name = "Copy_" + std::to_string(c);
    Json root = {{"name", name}, {"position", {(c % 4) * 44.0 - 66.0, 0.0, (c / 4) * 34.0 + 34.0}}, {"children", Json::array()}};
    if (c == 0) root["position"] = {0.0, 0.0, 0.0};
    if (c > 0)
      for (Json o : station["objects"]) {
        Adapt(o, name + "/");
        root["children"].push_back(o);
      }
    if (furnished) {
      int n = 0;
      for (auto [look, count] : kFullLevel)
        for (const Json& t : station["templates"])
          if (t["name"] == look)
            for (int i = 0; i < count; ++i, ++n) {
              Json o = t;
              o["name"] = std::string(look) + "_" + std::to_string(i);
              o["position"] = {-16.0 + (n % 14) * 2.5, 0.0, -12.0 + (n / 14) * 3.0};
              Adapt(o, name + "/" + o["name"].get<std::string>() + "/");
              root["children"].push_back(o);
            }
    }
    objects.push_back(root);
  }
  const auto level = orbit::Files::ReadAllText(std::string(ORBIT_ASSET_DIR) + "/scenes/Level_1.json");
  if (!level) return nullptr;
  Json scene = {{"include", Json::parse(*level)["include"]}, {"objects", objects}};
  world->RegisterSceneSource("Bench", scene.dump());
  world->LoadSceneNow("Bench");
  world->Step(2);
  return world;
}

enum class Measure { collect, submit, frame };

void SceneFrame(benchmark::State& state, Measure measure) {
  auto targetHolder = orbit::bench::OpenFrameTarget(state);
  if (!targetHolder) return;
  FrameTarget& target = *targetHolder;
  auto& context = orbit::gl::testing::GlTestContext::Get();
  std::unique_ptr<orbit::World> world = MakeLevel(int(state.range(0)), state.range(1) != 0);
  if (!world) {
    state.SkipWithError("the level's station fragment cannot be read");
    return;
  }
  orbit::SceneRenderer scene(context.renderer, context.ui);
  context.renderer.postAntialias = measure == Measure::frame && state.range(2) != 0;
  context.renderer.renderScale = measure == Measure::frame ? float(state.range(3)) / 100.0f : 1.0f;
  // The first frames compile llvmpipe's shader variants; keep that out of the figures.
  for (int i = 0; i < 3; ++i) {
    scene.Render(*world, target.Size(), 1.0f);
    glFinish();
  }
  for (auto _ : state) {
    if (measure == Measure::frame) {
      scene.Render(*world, target.Size(), 1.0f);
      glFinish();
    } else if (measure == Measure::submit) {
      scene.Render(*world, target.Size(), 1.0f);
      // The rasterizer's time is the driver's, not ours.
      state.PauseTiming();
      glFinish();
      state.ResumeTiming();
    } else {
      scene.Collect(*world, target.Size());
      benchmark::DoNotOptimize(scene.instances().data());
    }
  }
  // ORBIT_BENCH_SHOT=prefix keeps the last frame as prefix-<args>.png, to compare pictures across a change.
  if (const char* shot = std::getenv("ORBIT_BENCH_SHOT"); shot && measure == Measure::frame)
    orbit::gl::SaveScreenshot(std::string(shot) + "-" + std::to_string(state.range(0)) + std::to_string(state.range(1)) +
                                  std::to_string(state.range(2)) + "-" + std::to_string(state.range(3)) + ".png",
                              target.Size());
  context.renderer.postAntialias = false;
  context.renderer.renderScale = 1.0f;
  const orbit::SceneFrameStats& s = scene.stats();
  state.counters["objects"] = double(world->objectCount());
  state.counters["instances"] = double(scene.instances().size());
  state.counters["drawCalls"] = s.drawCalls;
  state.counters["triangles"] = double(s.triangles);
  state.counters["worldCanvases"] = s.worldCanvases;
  state.counters["culled"] = s.culled;
}

// The adapter's own share: walking the objects into instances and canvases.
void BM_SceneCollect(benchmark::State& state) { SceneFrame(state, Measure::collect); }
// Collecting plus batching, uploading and issuing the calls of the scene and the interface.
void BM_SceneSubmit(benchmark::State& state) { SceneFrame(state, Measure::submit); }
// A whole frame as the player waits for it: submitting and the rasteriser finishing it (llvmpipe here: run with
// LP_NUM_THREADS=1, or under callgrind with LP_NUM_THREADS=0, for figures the shared machine does not blur).
// Third arg: the edge-smoothing post pass; fourth: the share of the target the scene is drawn at, in percent.
void BM_SceneFrame(benchmark::State& state) { SceneFrame(state, Measure::frame); }

// Opaque fragments rasterised, shaded (passing the depth test) and left in the picture, in screens of the target (one frame; the figures do not vary).
void BM_SceneOverdraw(benchmark::State& state) {
  auto targetHolder = orbit::bench::OpenFrameTarget(state);
  if (!targetHolder) return;
  auto& context = orbit::gl::testing::GlTestContext::Get();
  std::unique_ptr<orbit::World> world = MakeLevel(1, true);
  if (!world) {
    state.SkipWithError("the level's station fragment cannot be read");
    return;
  }
  orbit::SceneRenderer scene(context.renderer, context.ui);
  context.renderer.countOpaqueFragments = true;
  for (auto _ : state) {
    scene.Render(*world, targetHolder->Size(), 1.0f);
    glFinish();
  }
  context.renderer.countOpaqueFragments = false;
  const orbit::gl::Stats& s = context.renderer.LastStats();
  const double screen = double(targetHolder->Size().x) * targetHolder->Size().y;
  state.counters["rasterisedScreens"] = double(s.opaqueRasterised) / screen;
  state.counters["shadedScreens"] = double(s.opaqueShaded) / screen;
  state.counters["visibleScreens"] = double(s.opaqueVisible) / screen;
}

// Args: copies of the level, furnished (0: the level as it stands; 1: with the looks of a built level).
BENCHMARK(BM_SceneCollect)->Args({1, 0})->Args({1, 1})->Args({10, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneSubmit)->Args({1, 0})->Args({1, 1})->Args({10, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneOverdraw)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneFrame)->Args({1, 1, 0, 100})->Args({1, 1, 1, 100})->Args({1, 1, 1, 75})->Args({1, 1, 1, 50})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
