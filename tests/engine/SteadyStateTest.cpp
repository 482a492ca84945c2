// A steady-state frame allocates nothing, and the same scripted run always ends in the same state.
#include <gtest/gtest.h>

#include "CountingAllocator.h"
#include "WorldFixture.h"
#include "examples/Sandbox.h"
#include "platform/Types.h"

// Checks that running frames make no allocations, and that two runs with the same seed end in the
// same state. Ticker keeps fixed steps, updates and an endless sequence busy, so the counted
// frames include real work.
ORBIT_COUNTING_ALLOCATOR

namespace orbit::test {
namespace {

class Ticker : public Behaviour {
  ORBIT_TYPE(Ticker)
  int n = 0;
  void FixedUpdate() override { ++n; }
  void Update() override { transform().Translate(Vec3(0, 0, world().DeltaTime())); }
  void Start() override { StartCoroutine(Loop()); }
  // Never returns, so one coroutine lives on and alternates a timed wait with a one-frame wait.
  Coroutine Loop() {
    for (;;) {
      co_await WaitForSeconds(0.1f);
      ++n;
      co_await NextFrame{};
    }
  }
};
void Ticker::Describe(TypeBuilder<Ticker>& t) { t.Field("n", &Ticker::n); }
ORBIT_REGISTER(Ticker);

std::string Scene(int count) {
  std::string s = R"({"objects":[)";
  for (int i = 0; i < count; ++i) {
    if (i) s += ",";
    s += R"({"name":"T)" + std::to_string(i) + R"(","behaviours":[{"type":"Ticker"},{"type":"Spinner"}]})";
  }
  return s + "]}";
}

TEST(SteadyStateTest, FramesAllocateNothingOnceRunning) {
  World w;
  w.RegisterSceneSource("S", Scene(200));
  w.LoadSceneNow("S");
  w.Step(30);  // warm up: starts, first sequences, pools
  AllocationScope scope;
  w.Step(120);
  EXPECT_EQ(scope.Count(), 0);
}

uint64_t StateHash(World& w) {
  std::string s = w.Dump().dump();
  uint64_t h = 1469598103934665603ULL;
  // Xor before multiply makes the order of bytes matter. The unsigned char keeps bytes above 127
  // from being sign-extended, and the unsigned product wraps by definition.
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ULL;
  return h;
}

TEST(SteadyStateTest, SameInputsGiveTheSameStateHash) {
  // Each call builds its own world, so nothing carries over between runs.
  auto run = [] {
    WorldOptions o;
    o.seed = 9;
    World w(o);
    w.RegisterSceneSource("S", Scene(20));
    w.LoadSceneNow("S");
    w.RunFor(2.0);
    return StateHash(w);
  };
  EXPECT_EQ(run(), run());
}

}  // namespace
}  // namespace orbit::test
