// One physics step of the whole first level with every place built and the cap of guests walking, against a bare
// crowd update of the same agents in the same run.
#include <DetourCrowd.h>
#include <benchmark/benchmark.h>
// valgrind's client header only marks where callgrind collects; without it the bench runs the same, unmarked.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/Session.h"
#include "core/GlobalControl.h"
#include "level/LevelManager.h"
#include "support/CountingAllocator.h"
#include "economy/ObjectsToCreate.h"
#include "platform/NavCrowd.h"
#include "platform/NavDetour.h"
#include "platform/NavMesh.h"
#include "platform/Navigation.h"
#include "staff/Helper.h"

// Every allocation of this benchmark binary is counted, so the steady steps can show they make none.
ORBIT_COUNTING_ALLOCATOR

namespace orbit {
namespace {

std::string MakeTempDir() {
  std::string t = (std::filesystem::temp_directory_path() / "orbit-bench-XXXXXX").string();
  std::vector<char> buf(t.begin(), t.end());
  buf.push_back(0);
  return ::mkdtemp(buf.data());
}

// The level as the bot leaves it with a balance that buys everything: every place built, guests at the cap.
struct FullLevel {
  std::string dir = MakeTempDir();
  AppOptions options;
  std::unique_ptr<Session> session;
  int places = 0, built = 0, guests = 0, cap = 0, staff = 0;

  FullLevel() {
    std::ofstream(dir + "/PlayerData.json") << R"({"coins":1000000,"playedGamesCount":0,"openedLevels":1})";
    options.headless = true;
    options.autoplay = true;
    options.dataDir = dir;
    options.frameTime = 0.02;  // one physics step a frame
    session = std::make_unique<Session>(options);
    session->Start();
    World& w = session->world();
    for (double t = 0; t < 1800; t += options.frameTime) {
      session->Frame(options.frameTime);
      Count();
      if (places > 0 && built == places && cap > 0 && guests >= cap && w.time().time > 120) break;
    }
  }
  ~FullLevel() {
    session.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void Count() {
    const Observer::Snapshot& s = session->observer()->now();
    built = s.placesBuilt;
    guests = s.guestsInPlay;
    places = 0;
    session->world().ForEach<ObjectsToCreate>([&](ObjectsToCreate&) { ++places; });
    staff = 0;
    session->world().ForEach<Helper>([&](Helper& h) { staff += h.gameObject().activeInHierarchy() ? 1 : 0; });
    const LevelManager* lm = LevelManager::instance.Get();
    cap = lm ? lm->maxClientsCount : 0;
  }
};

// A crowd of its own on the level's mesh whose agents follow the game's: same places to start from, same
// parameters, and each time a game agent gets a new destination the copy gets it too.
class BareCrowd {
public:
  BareCrowd(const NavCrowd& game, const NavMesh& mesh) : game_(game), crowd_(dtAllocCrowd()) {
    crowd_->init(game.MaxAgents(), 0.6f, NavDetour::Mesh(mesh));
    for (int id = 0; id < game.MaxAgents(); ++id) {
      if (!game.IsAgent(id)) continue;
      const dtCrowdAgentParams dp = NavDetour::AgentParams(game.Params(id), true);
      const glm::vec3 at = game.Position(id);
      const float pos[3] = {at.x, at.y, at.z};
      const int copy = crowd_->addAgent(pos, &dp);
      if (copy >= 0) pairs_.push_back({id, copy, glm::vec3(1e9f)});
    }
    Follow();
  }
  ~BareCrowd() { dtFreeCrowd(crowd_); }
  int agents() const { return int(pairs_.size()); }
  // Copies new destinations over; not part of what is timed.
  void Follow() {
    for (Pair& p : pairs_) {
      if (!game_.IsAgent(p.game) || !game_.HasDestination(p.game)) continue;
      const glm::vec3 d = game_.Destination(p.game);
      if (d == p.destination) continue;
      p.destination = d;
      const float target[3] = {d.x, d.y, d.z};
      const float half[3] = {1, 2, 1};
      dtPolyRef ref = 0;
      float nearest[3];
      crowd_->getNavMeshQuery()->findNearestPoly(target, half, crowd_->getFilter(0), &ref, nearest);
      if (ref) crowd_->requestMoveTarget(p.copy, ref, nearest);
    }
  }
  void Update(float dt) { crowd_->update(dt, nullptr); }

private:
  struct Pair {
    int game, copy;
    glm::vec3 destination;
  };
  const NavCrowd& game_;
  dtCrowd* crowd_;
  std::vector<Pair> pairs_;
};

void BM_Level1StepAgainstBareCrowd(benchmark::State& state) {
  FullLevel level;
  World& w = level.session->world();
  auto* nav = w.FindService<NavigationWorld>();
  if (!nav || !nav->crowd() || !nav->mesh()) {
    state.SkipWithError("Level 1 has no navigation");
    return;
  }
  BareCrowd bare(*nav->crowd(), *nav->mesh());
  // The game alone is timed: the bot and its watcher step aside, and the player stands still.
  auto hook = std::move(w.inputHook);
  w.inputHook = nullptr;
  w.input().SetAxis("Horizontal", 0);
  w.input().SetAxis("Vertical", 0);
  using Clock = std::chrono::steady_clock;
  double game = 0, crowd = 0;
  // The periodic save builds its files as text and hands them to a worker thread: not a steady step, so its steps
  // are counted apart (BM_SaveStep times it), with the worker's allocations waited for inside them.
  long allocations = 0, saveAllocations = 0, saves = 0;
  LevelManager* lm = LevelManager::instance.Get(&w);
  GlobalControl* gc = GlobalControl::instance.Get(&w);
  if (gc) gc->WaitForSaves();  // a save of the setup may still be committing
  // Under `valgrind --tool=callgrind --collect-atstart=no` only the steady steps are profiled, not the setup.
  CALLGRIND_TOGGLE_COLLECT;
  for (auto _ : state) {
    const float sinceSave = lm ? lm->nextSaveTime : 0;
    const test::AllocationScope scope;
    const auto t0 = Clock::now();
    level.session->Frame(level.options.frameTime);
    const auto t1 = Clock::now();
    if (lm && lm->nextSaveTime < sinceSave) {
      if (gc) gc->WaitForSaves();
      ++saves;
      saveAllocations += scope.Count();
    } else {
      allocations += scope.Count();
    }
    state.PauseTiming();
    bare.Follow();
    state.ResumeTiming();
    const auto t2 = Clock::now();
    bare.Update(float(level.options.frameTime));
    const auto t3 = Clock::now();
    game += std::chrono::duration<double>(t1 - t0).count();
    crowd += std::chrono::duration<double>(t3 - t2).count();
  }
  CALLGRIND_TOGGLE_COLLECT;
  w.inputHook = std::move(hook);
  level.Count();
  state.counters["gameStepUs"] = benchmark::Counter(game * 1e6 / double(state.iterations()));
  state.counters["bareCrowdUs"] = benchmark::Counter(crowd * 1e6 / double(state.iterations()));
  state.counters["ratio"] = crowd > 0 ? game / crowd : 0;
  const long steadySteps = long(state.iterations()) - saves;
  state.counters["allocationsPerStep"] = steadySteps > 0 ? double(allocations) / double(steadySteps) : 0;
  state.counters["saves"] = double(saves);
  state.counters["allocationsPerSave"] = saves > 0 ? double(saveAllocations) / double(saves) : 0;
  state.counters["agents"] = bare.agents();
  state.counters["guests"] = level.guests;
  state.counters["placesBuilt"] = level.built;
  state.counters["places"] = level.places;
  state.counters["staff"] = level.staff;
  std::printf(
      "Level 1 step: %.1f us, bare crowd update %.1f us, ratio %.2f; %d agents, %d guests, %d staff, %d/%d places; "
      "%ld allocations in %ld steady steps, %ld in %ld steps that saved\n",
      game * 1e6 / double(state.iterations()), crowd * 1e6 / double(state.iterations()), crowd > 0 ? game / crowd : 0.0,
      bare.agents(), level.guests, level.staff, level.built, level.places, allocations, steadySteps, saveAllocations, saves);
}
BENCHMARK(BM_Level1StepAgainstBareCrowd)->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orbit
