// Navigation costs: building a level's mesh, the player's surface query, and one crowd step against bare DetourCrowd.
#include <benchmark/benchmark.h>

#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/NavCrowd.h"
#include "platform/NavDetour.h"
#include "platform/NavMesh.h"

namespace orbit {
namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr float kAreaPerAgent = 6.0f;  // m^2 of floor per agent: a busy lobby, the same at every count
constexpr float kPillarSpacing = 5.0f;

// A level of about the game's size: a 40 x 30 hall with outer walls, rows of pods, desks and pillars.
NavGeometry HotelLevel() {
  NavGeometry g;
  g.walkable.push_back({{0, -0.25f, 0}, {20, 0.25f, 15}});
  g.blocking.push_back({{0, 1.5f, 15.2f}, {20.4f, 1.5f, 0.2f}});
  g.blocking.push_back({{0, 1.5f, -15.2f}, {20.4f, 1.5f, 0.2f}});
  g.blocking.push_back({{20.2f, 1.5f, 0}, {0.2f, 1.5f, 15}});
  g.blocking.push_back({{-20.2f, 1.5f, 0}, {0.2f, 1.5f, 15}});
  for (int row = 0; row < 2; ++row)
    for (int i = 0; i < 8; ++i) g.blocking.push_back({{-14.0f + i * 4.0f, 0.6f, row ? 11.0f : 6.0f}, {1, 0.6f, 1.5f}});
  for (int i = 0; i < 3; ++i) g.blocking.push_back({{-8.0f + i * 8.0f, 0.5f, -6}, {2, 0.5f, 0.6f}, 10.0f * i});
  for (int i = 0; i < 6; ++i) g.blocking.push_back({{-15.0f + i * 6.0f, 1.5f, -11}, {0.4f, 1.5f, 0.4f}});
  return g;
}

// A square floor sized for agents at the constant density, with a pillar every kPillarSpacing metres.
NavGeometry CrowdFloor(int agents) {
  const float half = 0.5f * std::sqrt(kAreaPerAgent * static_cast<float>(agents));
  NavGeometry g;
  g.walkable.push_back({{0, -0.25f, 0}, {half, 0.25f, half}});
  for (float x = -half + kPillarSpacing; x < half - 1; x += kPillarSpacing)
    for (float z = -half + kPillarSpacing; z < half - 1; z += kPillarSpacing)
      g.blocking.push_back({{x, 1, z}, {0.4f, 1, 0.4f}});
  return g;
}

struct Lcg {
  uint32_t state;
  float Next() {  // [0, 1)
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f;
  }
};

// The same walkers for both crowds: each goes back and forth between a start and a point 5 to 9 m away.
struct Walkers {
  std::vector<glm::vec3> from, to;
};

const NavMesh& MeshFor(int agents) {
  static std::map<int, std::unique_ptr<NavMesh>> cache;
  std::unique_ptr<NavMesh>& mesh = cache[agents];
  if (!mesh) {
    mesh = std::make_unique<NavMesh>();
    NavSettings settings;
    settings.maxCells = 64LL * 1024 * 1024;
    std::string error;
    if (!mesh->Build(CrowdFloor(agents), settings, &error)) throw std::runtime_error(error);
  }
  return *mesh;
}

Walkers WalkersFor(const NavMesh& mesh, int agents) {
  const float half = 0.5f * std::sqrt(kAreaPerAgent * static_cast<float>(agents)) - 0.5f;
  Lcg rng{12345u + static_cast<uint32_t>(agents)};
  Walkers w;
  while (static_cast<int>(w.from.size()) < agents) {
    glm::vec3 a, b;
    const glm::vec3 p{(rng.Next() * 2 - 1) * half, 0, (rng.Next() * 2 - 1) * half};
    const float angle = rng.Next() * 6.2831853f, dist = 5 + 4 * rng.Next();
    const glm::vec3 q = glm::clamp(p + dist * glm::vec3(std::cos(angle), 0, std::sin(angle)), -half, half);
    if (!mesh.FindNearest(p, &a) || !mesh.FindNearest(q, &b)) continue;
    w.from.push_back(a);
    w.to.push_back(b);
  }
  return w;
}

// Mixed: guests and staff spread over the range, as in the game; each agent then ignores the neighbours
// below it, which also spares it work. Equal: everybody at 50, so every neighbour counts as in DetourCrowd.
NavAgentParams Params(int i, bool mixedPriorities = true) {
  NavAgentParams p;
  p.priority = mixedPriorities ? 10 + (i * 37) % 89 : 50;
  return p;
}

bool Near(const float* p, glm::vec3 q) { return (p[0] - q.x) * (p[0] - q.x) + (p[2] - q.z) * (p[2] - q.z) < 0.25f; }

void BM_NavCrowdUpdate(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const NavMesh& mesh = MeshFor(n);
  const Walkers w = WalkersFor(mesh, n);
  NavCrowd crowd;
  std::string error;
  if (!crowd.Init(mesh, n, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<int> ids(static_cast<size_t>(n));
  std::vector<char> out(static_cast<size_t>(n), 1);
  for (int i = 0; i < n; ++i) {
    ids[i] = crowd.AddAgent(w.from[i], Params(i, state.range(1) != 0));
    crowd.SetDestination(ids[i], w.to[i]);
  }
  const auto step = [&] {
    crowd.Update(kStep);
    for (int i = 0; i < n; ++i) {
      const glm::vec3 p = crowd.Position(ids[i]);
      const glm::vec3 target = out[i] ? w.to[i] : w.from[i];
      if (Near(&p.x, target)) {
        out[i] = !out[i];
        crowd.SetDestination(ids[i], out[i] ? w.to[i] : w.from[i]);
      }
    }
  };
  for (int i = 0; i < 120; ++i) step();
  for (auto _ : state) step();
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_DetourCrowdUpdate(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const NavMesh& mesh = MeshFor(n);
  const Walkers w = WalkersFor(mesh, n);
  dtCrowd* crowd = dtAllocCrowd();
  dtNavMeshQuery* query = dtAllocNavMeshQuery();
  if (!crowd->init(n, 0.6f, NavDetour::Mesh(mesh)) || dtStatusFailed(query->init(NavDetour::Mesh(mesh), 256))) {
    state.SkipWithError("dtCrowd init failed");
    return;
  }
  const auto request = [&](int i, glm::vec3 p) {
    dtPolyRef ref = 0;
    float nearest[3];
    const float ext[3] = {1, 2, 1};
    query->findNearestPoly(&p.x, ext, crowd->getFilter(0), &ref, nearest);
    crowd->requestMoveTarget(i, ref, nearest);
  };
  std::vector<char> out(static_cast<size_t>(n), 1);
  for (int i = 0; i < n; ++i) {
    const dtCrowdAgentParams p = NavDetour::AgentParams(Params(i), true);
    crowd->addAgent(&w.from[i].x, &p);
    request(i, w.to[i]);
  }
  const auto step = [&] {
    crowd->update(kStep, nullptr);
    for (int i = 0; i < n; ++i) {
      const glm::vec3 target = out[i] ? w.to[i] : w.from[i];
      if (Near(crowd->getAgent(i)->npos, target)) {
        out[i] = !out[i];
        request(i, out[i] ? w.to[i] : w.from[i]);
      }
    }
  };
  for (int i = 0; i < 120; ++i) step();
  for (auto _ : state) step();
  state.SetItemsProcessed(state.iterations() * n);
  dtFreeNavMeshQuery(query);
  dtFreeCrowd(crowd);
}

void BM_NavMeshBuildHotelLevel(benchmark::State& state) {
  const NavGeometry g = HotelLevel();
  NavMesh mesh;
  std::string error;
  for (auto _ : state) {
    if (!mesh.Build(g, NavSettings{}, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  state.counters["polygons"] = mesh.PolygonCount();
}

void BM_NavMeshMoveAlongSurface(benchmark::State& state) {
  NavMesh mesh;
  std::string error;
  if (!mesh.Build(HotelLevel(), NavSettings{}, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  glm::vec3 p{-18, 0, 0};
  float dir = 1;
  for (auto _ : state) {
    // The player's step at 3.3 m/s, bouncing between the side walls.
    p = mesh.MoveAlongSurface(p, p + glm::vec3(dir * 3.3f * kStep, 0, 0.01f * dir));
    if (std::abs(p.x) > 19.5f) dir = -dir;
    benchmark::DoNotOptimize(p);
  }
}

// The bot's plan across the hall, round the pod rows and pillars.
void BM_NavMeshFindPath(benchmark::State& state) {
  NavMesh mesh;
  std::string error;
  if (!mesh.Build(HotelLevel(), NavSettings{}, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  glm::vec3 corners[48];
  int n = 0;
  for (auto _ : state) {
    n = mesh.FindPath({-18, 0, 13}, {18, 0, -13}, corners);
    benchmark::DoNotOptimize(corners);
  }
  state.counters["corners"] = n;
}

BENCHMARK(BM_NavCrowdUpdate)
    ->ArgNames({"agents", "mixed"})
    ->ArgsProduct({{10, 100, 1000}, {1, 0}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DetourCrowdUpdate)->ArgName("agents")->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NavMeshBuildHotelLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavMeshMoveAlongSurface);
BENCHMARK(BM_NavMeshFindPath)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orbit
