// A station built during play: the cost of the step that carves it into the mesh, and whether any walker
// slows down across it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/Navigation.h"
#include "platform/World.h"

namespace orbit {
namespace {

constexpr int kLanes = 10;
constexpr int kPerLane = 4;
constexpr float kSpeed = 3.0f;
constexpr float kEnd = 18.0f;

// A 40 x 30 floor, walkers going to and fro in lanes 3 m apart, and a desk between two lanes.
std::string Lobby() {
  std::string s = R"({"objects":[{"name":"Floor","behaviours":[{"type":"NavSurface","fields":{"center":[0,-0.05,0],"size":[40,0.1,30]}}]},
    {"name":"Desk","active":false,"position":[0,0,0],"behaviours":[{"type":"NavObstacle","fields":{"size":[2.5,1,1]}}]})";
  for (int lane = 0; lane < kLanes; ++lane)
    for (int i = 0; i < kPerLane; ++i) {
      const float z = -13.5f + 3.0f * float(lane), x = -15.0f + 8.0f * float(i);
      s += R"(,{"name":"W)" + std::to_string(lane * kPerLane + i) + R"(","position":[)" + std::to_string(x) + ",0," +
           std::to_string(z) + R"(],"behaviours":[{"type":"NavAgent","fields":{"speed":3}}]})";
    }
  return s + "]}";
}

struct Lobby_ {
  World world;
  std::vector<NavAgent*> walkers;
  Object* desk = nullptr;
  Lobby_() {
    world.RegisterSceneSource("Bench", Lobby());
    world.LoadSceneNow("Bench");
    desk = world.Find("Desk");
    for (int i = 0; i < kLanes * kPerLane; ++i) walkers.push_back(world.Find("W" + std::to_string(i))->GetComponent<NavAgent>());
    for (NavAgent* w : walkers) w->SetDestination(Vec3(kEnd, 0, w->transform().position().z));
  }
  // One frame of one physics step; walkers at an end of their lane turn back.
  void Frame() {
    for (NavAgent* w : walkers) {
      const Vec3 p = w->transform().position(), d = w->destination();
      if (std::abs(p.x - d.x) < 0.5f) w->SetDestination(Vec3(-d.x, 0, d.z));
    }
    world.Frame(0.02);
  }
  // Walking straight along their lanes, away from the turning points.
  bool Cruising(const NavAgent* w) const {
    const Vec3 p = w->transform().position();
    return std::abs(p.x) < kEnd - 4.0f && std::abs(p.x - w->destination().x) > 4.0f;
  }
};

// Walkers cruising at the start of a half-second window who fell below 90 % of their speed in it; samples
// counts the cruising ones.
void CountDips(Lobby_& lobby, const std::vector<bool>& cruising, long* dips, long* samples) {
  std::vector<float> slowest(lobby.walkers.size(), 1e9f);
  for (int f = 0; f < 25; ++f) {
    for (size_t i = 0; i < lobby.walkers.size(); ++i)
      if (cruising[i] && lobby.Cruising(lobby.walkers[i]))
        slowest[i] = std::min(slowest[i], glm::length(lobby.walkers[i]->velocity()));
    lobby.Frame();
  }
  for (size_t i = 0; i < slowest.size(); ++i)
    if (cruising[i] && slowest[i] < 1e9f) {
      ++*samples;
      *dips += slowest[i] < kSpeed * 0.9f ? 1 : 0;
    }
}

// speedDips counts dips in the half second after the desk is built; controlDips the same over the next half
// second, with the desk standing (walkers meeting in their lanes, walking past the desk), so the build's own
// share is their difference.
void BM_StationBuiltDuringPlay(benchmark::State& state) {
  Lobby_ lobby;
  for (int i = 0; i < 100; ++i) lobby.Frame();  // everyone up to speed
  long dips = 0, samples = 0, controlDips = 0, controlSamples = 0;
  const auto cruisingNow = [&] {
    std::vector<bool> c;
    for (NavAgent* w : lobby.walkers) c.push_back(lobby.Cruising(w) && glm::length(w->velocity()) > kSpeed * 0.9f);
    return c;
  };
  for (auto _ : state) {
    lobby.desk->SetActive(false);
    for (int i = 0; i < 10; ++i) lobby.Frame();
    const std::vector<bool> cruising = cruisingNow();
    const auto t0 = std::chrono::steady_clock::now();
    lobby.desk->SetActive(true);
    lobby.Frame();
    const auto t1 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    CountDips(lobby, cruising, &dips, &samples);
    CountDips(lobby, cruisingNow(), &controlDips, &controlSamples);
  }
  state.counters["walkers"] = double(lobby.walkers.size());
  state.counters["sampled"] = double(samples);
  state.counters["speedDips"] = double(dips);
  state.counters["controlSampled"] = double(controlSamples);
  state.counters["controlDips"] = double(controlDips);
}
BENCHMARK(BM_StationBuiltDuringPlay)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same world's ordinary step, for comparison.
void BM_LobbyStep(benchmark::State& state) {
  Lobby_ lobby;
  for (int i = 0; i < 100; ++i) lobby.Frame();
  for (auto _ : state) lobby.Frame();
  state.counters["walkers"] = double(lobby.walkers.size());
}
BENCHMARK(BM_LobbyStep)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orbit
