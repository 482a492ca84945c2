// A station built during play: the cost of the step that carves it into the mesh, and whether the walkers
// beside it slow down or jump across it, against the same lobby with the desk always standing and never built.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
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
constexpr double kDt = 0.02;
constexpr float kDeskHalfX = 1.25f, kDeskHalfZ = 0.5f;
constexpr float kNear = 3.0f;
constexpr int kWatchFrames = 75;  // a second and a half after the build
constexpr int kEarlyFrames = 25;  // its first half second, where a build's own hitch would show  // walkers this far from the desk's footprint are the ones watched

// A 40 x 30 floor, walkers going to and fro in lanes 3 m apart, and a desk between two lanes.
std::string Lobby(bool deskStanding) {
  std::string s = R"({"objects":[{"name":"Floor","behaviours":[{"type":"NavSurface","fields":{"center":[0,-0.05,0],"size":[40,0.1,30]}}]},
    {"name":"Desk","active":)" + std::string(deskStanding ? "true" : "false") +
                  R"(,"position":[0,0,0],"behaviours":[{"type":"NavObstacle","fields":{"size":[2.5,1,1]}}]})";
  for (int lane = 0; lane < kLanes; ++lane)
    for (int i = 0; i < kPerLane; ++i) {
      const float z = -13.5f + 3.0f * float(lane), x = -15.0f + 8.0f * float(i);
      s += R"(,{"name":"W)" + std::to_string(lane * kPerLane + i) + R"(","position":[)" + std::to_string(x) + ",0," +
           std::to_string(z) + R"(],"behaviours":[{"type":"NavAgent","fields":{"speed":3}}]})";
    }
  return s + "]}";
}

float FromDesk(Vec3 p) {
  return glm::length(glm::max(glm::abs(glm::vec2(p.x, p.z)) - glm::vec2(kDeskHalfX, kDeskHalfZ), glm::vec2(0)));
}

struct Lobby_ {
  World world;
  std::vector<NavAgent*> walkers;
  std::vector<Vec3> last;
  Object* desk = nullptr;
  explicit Lobby_(bool deskStanding) {
    world.RegisterSceneSource("Bench", Lobby(deskStanding));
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
    world.Frame(kDt);
  }
  // Walking straight along their lanes, away from the turning points.
  bool Cruising(const NavAgent* w) const {
    const Vec3 p = w->transform().position();
    return std::abs(p.x) < kEnd - 4.0f && std::abs(p.x - w->destination().x) > 4.0f;
  }
  // Cruising at full speed near the desk: the walkers a build could slow.
  std::vector<bool> Watched() const {
    std::vector<bool> c;
    for (NavAgent* w : walkers)
      c.push_back(Cruising(w) && glm::length(w->velocity()) > kSpeed * 0.9f && FromDesk(w->transform().position()) < kNear);
    return c;
  }
};

struct Tally {
  long sampled = 0, dips = 0, earlyDips = 0;
  float longestStep = 0;  // the farthest any walker moved in one frame of a window
};

// One frame of a watched window: watched walkers who fall below 90 % of their speed in it, as seen from how far
// they moved, are dips (over the whole window, and over its first half second).
void Watch(Lobby_& lobby, const std::vector<bool>& watched, int frame, std::vector<float>& slowest, std::vector<float>& early, Tally& t) {
  for (size_t i = 0; i < lobby.walkers.size(); ++i) {
    const NavAgent* w = lobby.walkers[i];
    const Vec3 p = w->transform().position();
    if (frame > 0) t.longestStep = std::max(t.longestStep, glm::length(p - lobby.last[i]));
    if (watched[i] && frame > 0 && lobby.Cruising(w)) {
      slowest[i] = std::min(slowest[i], glm::length(p - lobby.last[i]) / float(kDt));
      if (frame <= kEarlyFrames) early[i] = slowest[i];
    }
    lobby.last[i] = p;
  }
}

void Count(const std::vector<bool>& watched, const std::vector<float>& slowest, const std::vector<float>& early, Tally& t) {
  for (size_t i = 0; i < slowest.size(); ++i)
    if (watched[i] && slowest[i] < 1e9f) {
      ++t.sampled;
      t.dips += slowest[i] < kSpeed * 0.9f ? 1 : 0;
      t.earlyDips += early[i] < kSpeed * 0.9f ? 1 : 0;
    }
}

// Three lobbies stepped side by side from the same start: in "built" the desk is put up every 3 s and taken
// down after its watched second and a half, in "standing" it always stands, in "bare" it never does. The same
// window is watched in all three, so the build's own share of the dips is built against standing (walkers
// passing one another beside a desk) and bare. LongestStep shows jumps. Time is the step that carves the desk.
void BM_StationBuiltDuringPlay(benchmark::State& state) {
  enum { built, standing, bare };
  std::array<std::unique_ptr<Lobby_>, 3> lobbies{std::make_unique<Lobby_>(false), std::make_unique<Lobby_>(true),
                                                 std::make_unique<Lobby_>(false)};
  for (auto& l : lobbies) {
    l->last.assign(l->walkers.size(), Vec3(0));
    for (int i = 0; i < 100; ++i) l->Frame();  // everyone up to speed
  }
  std::array<Tally, 3> tally;
  std::vector<float> slowest, early;
  for (auto _ : state) {
    lobbies[built]->desk->SetActive(false);
    for (auto& l : lobbies)
      for (int i = 0; i < 75; ++i) l->Frame();  // the desk down for 1.5 s in built
    for (int k = 0; k < 3; ++k) {
      Lobby_& l = *lobbies[k];
      const std::vector<bool> watched = l.Watched();
      slowest.assign(l.walkers.size(), 1e9f);
      early.assign(l.walkers.size(), 1e9f);
      for (int f = 0; f < kWatchFrames; ++f) {
        Watch(l, watched, f, slowest, early, tally[k]);
        if (k == built && f == 0) {
          const auto t0 = std::chrono::steady_clock::now();
          l.desk->SetActive(true);
          l.Frame();
          state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        } else {
          l.Frame();
        }
      }
      Watch(l, watched, kWatchFrames, slowest, early, tally[k]);
      Count(watched, slowest, early, tally[k]);
    }
  }
  const char* names[] = {"built", "standing", "bare"};
  for (int k = 0; k < 3; ++k) {
    const std::string n = names[k];
    state.counters[n + "Watched"] = double(tally[k].sampled);
    state.counters[n + "Dips"] = double(tally[k].dips);
    state.counters[n + "DipPct"] = tally[k].sampled ? 100.0 * double(tally[k].dips) / double(tally[k].sampled) : 0;
    state.counters[n + "EarlyPct"] = tally[k].sampled ? 100.0 * double(tally[k].earlyDips) / double(tally[k].sampled) : 0;
    state.counters[n + "LongestStep"] = double(tally[k].longestStep);
  }
  state.counters["walkStep"] = kSpeed * kDt;  // a frame's walk at full speed, against the longest steps
}
BENCHMARK(BM_StationBuiltDuringPlay)->UseManualTime()->Iterations(4500)->Unit(benchmark::kMillisecond);

// The same world's ordinary step, for comparison.
void BM_LobbyStep(benchmark::State& state) {
  Lobby_ lobby(true);
  for (int i = 0; i < 100; ++i) lobby.Frame();
  for (auto _ : state) lobby.Frame();
  state.counters["walkers"] = double(lobby.walkers.size());
}
BENCHMARK(BM_LobbyStep)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orbit
