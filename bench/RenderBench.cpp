// Cost of building and submitting a frame with the GL backend (Mesa llvmpipe in CI).
#include "render/GlTestContext.h"
#include "FrameTarget.h"

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace orbit::gl;

using orbit::bench::FrameTarget;

struct Actor {
    MeshId mesh;
    glm::vec3 position;
    float yaw;
    glm::vec3 scale;
    glm::vec4 color;
    bool shadow;
};

/// A hotel-like crowd: mostly guests and staff (capsules), desks, pods, some glowing pads.
std::vector<Actor> MakeScene(Renderer& renderer, int count, bool boxesOnly) {
    MeshId pod = renderer.FindMesh("benchPod");
    if (pod == kNoMesh) {
        const std::vector<Renderer::Part> parts = {
            {BuiltinMesh::box, glm::scale(glm::translate(glm::mat4(1.0f), {0, 0.25f, 0}), {1.2f, 0.5f, 2.2f}), {0.85f, 0.88f, 0.95f, 1}},
            {BuiltinMesh::capsule, glm::scale(glm::translate(glm::mat4(1.0f), {0, 0.6f, 0}), {1.6f, 2.0f, 1.6f}), {0.3f, 0.7f, 1.0f, 1}},
        };
        pod = renderer.RegisterComposite("benchPod", parts);
    }
    std::vector<Actor> actors;
    const int side = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count)))));
    for (int i = 0; i < count; ++i) {
        const glm::vec3 position{(i % side - side / 2) * 1.3f, 0.0f, (i / side - side / 2) * 1.3f};
        switch (boxesOnly ? 0 : i % 10) {
            case 0: actors.push_back({BuiltinMesh::box, position + glm::vec3(0, 0.5f, 0), 0.0f, {2, 1, 0.8f}, {0.95f, 0.55f, 0.2f, 1}, true}); break;
            case 1: actors.push_back({pod, position, 0.5f, glm::vec3(1), glm::vec4(1), true}); break;
            case 2: actors.push_back({BuiltinMesh::cylinder, position + glm::vec3(0, 0.03f, 0), 0.0f, {1.5f, 0.06f, 1.5f}, {0.2f, 1, 0.5f, 0.6f}, false}); break;
            default: actors.push_back({BuiltinMesh::capsule, position + glm::vec3(0, 0.9f, 0), i * 0.7f, glm::vec3(1.8f), {0.3f, 0.8f, 0.4f, 1}, true}); break;
        }
    }
    return actors;
}

Camera HotelCamera(int count) {
    Camera camera;
    const float reach = std::sqrt(static_cast<float>(count)) * 0.65f;
    camera.position = {0, reach + 6.0f, -(reach + 6.0f)};
    camera.rotation = glm::angleAxis(glm::radians(45.0f), glm::vec3(1, 0, 0));
    return camera;
}

// What the integrator's adapter does each frame: turn transforms into instances, then submit.
void BuildInstances(const std::vector<Actor>& actors, float time, std::vector<Instance>& out) {
    out.clear();
    for (const Actor& actor : actors) {
        const glm::quat rotation = glm::angleAxis(actor.yaw + time, glm::vec3(0, 1, 0));
        Instance instance;
        instance.mesh = actor.mesh;
        instance.model = glm::translate(glm::mat4(1.0f), actor.position) * glm::mat4_cast(rotation) * glm::scale(glm::mat4(1.0f), actor.scale);
        instance.color = actor.color;
        instance.castShadow = actor.shadow;
        out.push_back(instance);
    }
}

void RenderFrame(benchmark::State& state, bool boxesOnly, bool waitForRaster, bool smoothed = false) {
    auto targetHolder = orbit::bench::OpenFrameTarget(state);
    if (!targetHolder) return;
    FrameTarget& target = *targetHolder;
    auto& context = orbit::gl::testing::GlTestContext::Get();
    const int count = static_cast<int>(state.range(0));
    const std::vector<Actor> actors = MakeScene(context.renderer, count, boxesOnly);
    const Camera camera = HotelCamera(count);
    std::vector<Instance> instances;
    instances.reserve(actors.size());
    float time = 0.0f;
    context.renderer.postAntialias = smoothed;
    // The first frames compile llvmpipe's shader variants; keep that out of the figures.
    for (int i = 0; i < 3; ++i) {
        BuildInstances(actors, time, instances);
        context.renderer.Render(camera, instances, target.Size(), time);
        glFinish();
    }
    for (auto _ : state) {
        BuildInstances(actors, time, instances);
        context.renderer.Render(camera, instances, target.Size(), time);
        if (waitForRaster) {
            glFinish();
        } else {
            // Keep the driver's queue from growing without counting the rasterizer's time.
            state.PauseTiming();
            glFinish();
            state.ResumeTiming();
        }
        time += 1.0f / 60.0f;
    }
    context.renderer.postAntialias = false;
    const Stats& stats = context.renderer.LastStats();
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["instances"] = stats.instances;
    state.counters["triangles"] = static_cast<double>(stats.triangles);
    state.SetItemsProcessed(state.iterations() * count);
}

// Boxes keep llvmpipe's vertex work (done on the calling thread) small, so this is mostly our
// own cost: building instances, batching, uploading, issuing the calls.
void BM_SubmitBoxes(benchmark::State& state) { RenderFrame(state, true, false); }
// The hotel mix: capsules and pods bring ~330 triangles an instance, whose vertex shading
// llvmpipe also does on this thread.
void BM_SubmitHotel(benchmark::State& state) { RenderFrame(state, false, false); }
// Wall-clock time of a whole 1280 x 720 frame on llvmpipe, rasterizing included.
void BM_FrameHotel(benchmark::State& state) { RenderFrame(state, false, true); }
// The same frame through the edge-smoothing pass: the offscreen picture and the filter over it.
void BM_FrameHotelSmoothed(benchmark::State& state) { RenderFrame(state, false, true, true); }

BENCHMARK(BM_SubmitBoxes)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SubmitHotel)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameHotel)->Arg(0)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameHotelSmoothed)->Arg(0)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();

// The adapter's share alone: matrices from positions and yaw.
void BM_BuildInstances(benchmark::State& state) {
    auto& context = orbit::gl::testing::GlTestContext::Get();
    if (!context.Ok()) {
        state.SkipWithError(("no GL context:" + context.error).c_str());
        return;
    }
    const std::vector<Actor> actors = MakeScene(context.renderer, static_cast<int>(state.range(0)), false);
    std::vector<Instance> instances;
    instances.reserve(actors.size());
    float time = 0.0f;
    for (auto _ : state) {
        BuildInstances(actors, time, instances);
        benchmark::DoNotOptimize(instances.data());
        time += 1.0f / 60.0f;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_BuildInstances)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

// A busy HUD: panels, icons, bars and some forty labels, in one batch.
void BM_UiFrame(benchmark::State& state) {
    auto& context = orbit::gl::testing::GlTestContext::Get();
    if (!context.Ok()) {
        state.SkipWithError(("no GL context:" + context.error).c_str());
        return;
    }
    UiRenderer& ui = context.ui;
    const SpriteId coin = ui.FindSprite("coin"), ring = ui.FindSprite("ring");
    for (auto _ : state) {
        ui.Begin({1280, 720});
        for (int i = 0; i < 40; ++i) {
            const glm::vec2 at{20.0f + (i % 8) * 150.0f, 20.0f + (i / 8) * 120.0f};
            ui.DrawRect(at, {140, 60}, {0.08f, 0.1f, 0.2f, 0.85f}, 14.0f);
            ui.DrawImage({at + glm::vec2(6), {48, 48}, coin, glm::vec4(1.0f)});
            ui.DrawImage({at + glm::vec2(80, 6), {48, 48}, ring, {0.4f, 0.8f, 1, 1}, 0, FillMethod::radial, (i % 10) / 10.0f});
            ui.DrawText("Уровень 12 345", at + glm::vec2(10, 64), 18.0f, glm::vec4(1.0f), TextAlign::left);
        }
        ui.End();
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    state.counters["drawCalls"] = ui.LastStats().drawCalls;
    state.counters["quads"] = ui.LastStats().quads;
}

BENCHMARK(BM_UiFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
