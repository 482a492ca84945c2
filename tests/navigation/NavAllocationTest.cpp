// Steady-state crowd steps and surface queries allocate nothing, counted through new and Detour's allocator.
#include <gtest/gtest.h>

#include <DetourAlloc.h>

#include <atomic>
#include <cstdlib>

#include "platform/NavCrowd.h"
#include "platform/NavMesh.h"
#include "support/CountingAllocator.h"

// Stands outside the namespaces because replacements for the global operator new cannot be defined
// inside one.
ORBIT_COUNTING_ALLOCATOR

namespace orbit {
namespace {

std::atomic<long> detourAllocations{0};

void* CountingDetourAlloc(size_t size, dtAllocHint) {
  ++detourAllocations;
  return std::malloc(size);
}

void CountingDetourFree(void* p) { std::free(p); }

// Installed before any Detour object exists; both hooks use malloc and free like Detour's own.
const bool detourHooked = [] {
  dtAllocSetCustom(CountingDetourAlloc, CountingDetourFree);
  return true;
}();

// Creating one takes the snapshot, as the member initializers read both counters at that moment.
// Where it is declared decides what is counted.
struct Counts {
  long news = test::allocationCount.load();
  long detour = detourAllocations.load();
};

#define EXPECT_NO_ALLOCATION_SINCE(before)                                      \
  EXPECT_EQ(test::allocationCount.load() - (before).news, 0) << "operator new"; \
  EXPECT_EQ(detourAllocations.load() - (before).detour, 0) << "dtAlloc"

class NavAllocation : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(detourHooked);
    NavGeometry g;
    // The floor's top lies at y = 0 (-0.25 + 0.25). The six boxes stand on it from x = -10 to 10,
    // turned by 0 to 50 degrees.
    g.walkable.push_back({{0, -0.25f, 0}, {15, 0.25f, 10}});
    for (int i = 0; i < 6; ++i) g.blocking.push_back({{-10.0f + 4.0f * i, 1, 0}, {0.6f, 1, 2}, 10.0f * i});
    std::string error;
    ASSERT_TRUE(mesh.Build(g, NavSettings{}, &error)) << error;
    const long before = detourAllocations.load();
    ASSERT_TRUE(mesh.Build(g, NavSettings{}, &error));  // proves the hook sees Detour's allocations
    ASSERT_GT(detourAllocations.load(), before);
    ASSERT_TRUE(crowd.Init(mesh, 64, &error)) << error;
  }
  // Members are destroyed in reverse order, so the crowd goes before the mesh it was initialised
  // with.
  NavMesh mesh;
  NavCrowd crowd;
};

TEST_F(NavAllocation, SteadyStateUpdateAllocatesNothing) {
  int ids[48];
  for (int i = 0; i < 48; ++i) {
    NavAgentParams p;
    p.priority = (i * 13) % 100;
    p.separationWeight = i % 2 ? 1.0f : 0.0f;
    // Agents start in two rows at z = 7 and -7 and head for the mirrored x in the opposite row:
    // agent 0 goes from (-13, 7) to (13, -7). The streams meet between the boxes, which keeps
    // avoidance busy.
    ids[i] = crowd.AddAgent({-13.0f + 0.55f * i, 0, i % 2 ? -7.0f : 7.0f}, p);
    ASSERT_GE(ids[i], 0);
    crowd.SetDestination(ids[i], {13.0f - 0.55f * i, 0, i % 2 ? 7.0f : -7.0f});
  }
  // One second of warm-up, so that first-time allocations fall before the snapshot.
  for (int i = 0; i < 60; ++i) crowd.Update(1.0f / 60.0f);  // paths found, corridors filled

  const Counts before;
  for (int step = 0; step < 600; ++step) {
    // The game's per-step calls: new targets, speed and priority changes, warps.
    if (step % 100 == 0) {
      for (int i = 0; i < 48; i += 5) crowd.SetDestination(ids[i], {-crowd.Position(ids[i]).x, 0, 0});
      // The block runs at steps 0, 100 and so on to 500, so the speed alternates between 2 and 0,
      // and the priority below takes the values 0 to 5.
      crowd.SetSpeed(ids[3], step % 200 ? 0.0f : 2.0f);
      crowd.SetPriority(ids[7], step % 99);
      crowd.Warp(ids[11], {0, 0, 8});
      crowd.ResetDestination(ids[13]);
    }
    crowd.Update(1.0f / 60.0f);
  }
  EXPECT_NO_ALLOCATION_SINCE(before);
}

TEST_F(NavAllocation, SurfaceQueriesAllocateNothing) {
  glm::vec3 p{-12, 0, -5};
  glm::vec3 nearest;
  const Counts before;
  for (int i = 0; i < 2000; ++i) {
    // Unhindered, 2000 steps of 0.05 would cover 100 m, far more than the floor's 30 m, so blocked
    // moves are measured as well as free ones.
    p = mesh.MoveAlongSurface(p, p + glm::vec3(0.05f, 0, 0.02f * static_cast<float>((i % 50) - 25)));
    mesh.FindNearest(p + glm::vec3(0, 0.5f, 0), &nearest);
  }
  EXPECT_NO_ALLOCATION_SINCE(before);
  EXPECT_GT(p.x, -12.0f + 5.0f);  // it did walk
}

}  // namespace
}  // namespace orbit
