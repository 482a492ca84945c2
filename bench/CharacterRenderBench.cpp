// Drawing the first level with its characters as rigged models: at the guest cap and at ten times as many.
#include "render/GlTestContext.h"
#include "FrameTarget.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/window/SceneRenderer.h"
#include "platform/Animator.h"
#include "platform/Files.h"
#include "platform/Types.h"
#include "platform/World.h"

namespace {

using orbit::Json;

// The looks of everyone a full hotel holds: the guest pool's cap of 21 (four kinds of traveller), three
// receptionists, three cleaners and two loaders.
const std::pair<const char*, int> kCast[] = {
    {"Look_Guest", 21}, {"Look_Receptionist", 3}, {"Look_Cleaner", 3}, {"Look_Loader", 2}};
const char* kSpecies[] = {"guest", "guest_alien", "guest_hair", "guest_robot"};

// Pose targets and a model's bone source are written relative to the look; a copy placed under a new name points
// them at itself.
void Retarget(Json& o, const std::string& prefix) {
  if (auto b = o.find("behaviours"); b != o.end())
    for (Json& beh : *b)
      if (auto f = beh.find("fields"); f != beh.end()) {
        if (auto poses = f->find("poses"); poses != f->end())
          for (Json& p : *poses) p["target"] = prefix + p["target"].get<std::string>();
        if (auto source = f->find("boneSource"); source != f->end() && source->is_string())
          *source = prefix + source->get<std::string>();
      }
  if (auto c = o.find("children"); c != o.end())
    for (Json& child : *c) Retarget(child, prefix);
}

// The shipped level plus `times` casts standing in a grid round the player, where the camera looks.
std::unique_ptr<orbit::World> MakeHotel(int times) {
  const auto station = orbit::Files::ReadAllText(std::string(ORBIT_ASSET_DIR) + "/scenes/Level_1/station.json");
  const auto level = orbit::Files::ReadAllText(std::string(ORBIT_ASSET_DIR) + "/scenes/Level_1.json");
  if (!station || !level) return nullptr;
  const Json templates = Json::parse(*station)["templates"];
  Json cast = {{"name", "Cast"}, {"children", Json::array()}};
  int n = 0;
  for (int t = 0; t < times; ++t)
    for (auto [look, count] : kCast)
      for (const Json& tmpl : templates)
        if (tmpl["name"] == look)
          for (int i = 0; i < count; ++i, ++n) {
            Json o = tmpl;
            o["name"] = "C" + std::to_string(n);
            const int columns = times > 1 ? 24 : 8;
            const float spacing = times > 1 ? 1.1f : 2.2f;
            o["position"] = {-0.5 * spacing * columns + (n % columns) * spacing, 0.0, -5.0 + (n / columns) * spacing};
            Retarget(o, "/Cast/" + o["name"].get<std::string>() + "/");
            if (std::string(look) == "Look_Guest")
              o["children"][0]["children"][1]["behaviours"][0]["fields"]["model"] = kSpecies[n % 4];
            cast["children"].push_back(o);
          }
  Json scene = {{"include", Json::parse(*level)["include"]}, {"objects", Json::array({cast})}};
  auto world = std::make_unique<orbit::World>();
  world->RegisterSceneSource("Bench", scene.dump());
  world->LoadSceneNow("Bench");
  world->Step(2);
  // Two in three walk, some of them carrying; the rest stand, work or wait bored.
  for (int i = 0; i < n; ++i) {
    auto* anim = world->Find("Cast/C" + std::to_string(i))->GetComponent<orbit::Animator>();
    if (!anim) continue;
    anim->SetFloat("Speed", i % 3 ? 2.6f : 0.0f);
    anim->SetBool("carry", i % 5 == 1);
    anim->SetBool("work", i % 3 == 0 && i % 2 == 0);
    anim->SetBool("bored", i % 3 == 0 && i % 2 == 1);
  }
  return world;
}

void CharacterFrame(benchmark::State& state, bool submit) {
  auto targetHolder = orbit::bench::OpenFrameTarget(state);
  if (!targetHolder) return;
  orbit::bench::FrameTarget& target = *targetHolder;
  auto& context = orbit::gl::testing::GlTestContext::Get();
  std::unique_ptr<orbit::World> world = MakeHotel(int(state.range(0)));
  if (!world) {
    state.SkipWithError("the level's scene files cannot be read");
    return;
  }
  orbit::SceneRenderer scene(context.renderer, context.ui);
  for (int i = 0; i < 3; ++i) {  // shader variants and the models' first loads stay out of the figures
    scene.Render(*world, target.Size(), 1.0f);
    glFinish();
  }
  double gpu = 0;
  for (auto _ : state) {
    if (!submit) {  // walking the objects and posing the characters, without GL
      scene.Collect(*world, target.Size());
      benchmark::DoNotOptimize(scene.bones().data());
      state.PauseTiming();
      world->Step(1);
      state.ResumeTiming();
      continue;
    }
    scene.Render(*world, target.Size(), 1.0f);
    // The rasterizer's time is the driver's (a software one here), not the submit's; the game's step is not drawing.
    state.PauseTiming();
    const auto start = std::chrono::steady_clock::now();
    glFinish();
    gpu += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    world->Step(1);  // characters move on in their clips between frames
    state.ResumeTiming();
  }
  if (!submit) {
    state.counters["characters"] = double(scene.bones().size()) / 11.0;
    state.counters["bones"] = double(scene.bones().size());
    return;
  }
  const orbit::SceneFrameStats& s = scene.stats();
  state.counters["characters"] = s.skinned;
  state.counters["drawCalls"] = s.drawCalls;
  state.counters["instances"] = s.instances;
  state.counters["triangles"] = double(s.triangles);
  state.counters["bones"] = double(scene.bones().size());
  state.counters["finishMs"] = benchmark::Counter(gpu * 1e3 / double(state.iterations()));
}

void BM_CharacterCollect(benchmark::State& state) { CharacterFrame(state, false); }
void BM_CharacterFrame(benchmark::State& state) { CharacterFrame(state, true); }

// Arg: how many full casts (1: the guest cap and the staff; 10: ten times the characters). The time is the CPU's
// for submitting one frame (walk the objects, pose the characters, batch, upload bones, issue the calls);
// finishMs is the software rasterizer's wait after it. A software GL (llvmpipe) also shades the vertices inside the
// draw calls, skinning included, so the submit time there holds GPU work too; BM_CharacterCollect is the CPU's
// own share (walk and pose).
BENCHMARK(BM_CharacterCollect)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CharacterFrame)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace
