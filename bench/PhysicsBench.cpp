// Cost of one physics step (bodies move, then trigger reports) at a constant crowd density, from 10 to 10,000 bodies.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/Tags.h"
#include "platform/Physics.h"
#include "platform/World.h"

namespace orbit {
namespace {

// Times PhysicsWorld::MoveBodies followed by ReportTriggers on a floor of walking capsules and
// trigger volumes. Floor fills a World with both and keeps pointers to the bodies, which
// BM_PhysicsStep turns round, and to the counters, whose totals become reports per step. The
// floor's area grows with the body count, so the density stays the same from run to run.
constexpr float kAreaPerBody = 4.0f;  // m^2 of floor per body, the same at every count
constexpr int kBodiesPerVolume = 10;
constexpr int kTurnSteps = 250;  // bodies walk back after this many steps, so the density stays put

// Counts what its volume reports, as game handlers would look at every call.
class ReportCounter : public Behaviour {
public:
  void OnTriggerEnter(Collider&) override { ++enters; }
  void OnTriggerStay(Collider&) override { ++stays; }
  void OnTriggerExit(Collider&) override { ++leaves; }
  int64_t enters = 0, stays = 0, leaves = 0;
};

// The world owns the objects; the two vectors only point into it, so they are valid only while it
// lives.
struct Floor {
  std::unique_ptr<World> world;
  std::vector<Rigidbody*> bodies;
  std::vector<ReportCounter*> counters;

  explicit Floor(int n) : world(std::make_unique<World>()) {
    Random& rnd = world->random();
    // Half the side of a square of n * 4 m^2: 100 bodies give sqrt(400) = 20 m a side, so half is
    // 10.
    const float half = 0.5f * std::sqrt(kAreaPerBody * float(n));
    // One volume for ten bodies, and at least one however small n is.
    const int volumes = std::max(1, n / kBodiesPerVolume);
    for (int i = 0; i < volumes; ++i) {
      Object* o = world->CreateObject("Volume");
      o->transform().SetPosition(Vec3(rnd.Range(-half, half), 0, rnd.Range(-half, half)));
      o->transform().SetRotation(Math::Euler(0, rnd.Range(0.0f, 90.0f), 0));
      auto* c = o->AddComponent<Collider>();
      c->isTrigger = true;
      // Shapes take turns by index: ten volumes make four boxes, three cylinders and three
      // spheres, while a single volume is a box.
      c->shape = i % 3 == 0 ? ColliderShape::box : i % 3 == 1 ? ColliderShape::cylinder : ColliderShape::sphere;
      c->size = Vec3(2, 2, 2);
      c->radius = 1;
      counters.push_back(o->AddComponent<ReportCounter>());
    }
    for (int i = 0; i < n; ++i) {
      Object* o = world->CreateObject("Body");
      o->tag = tags::client;
      // A centre at 0.9 is half the 1.8 height, so the capsule's lower end is at y = 0.
      o->transform().SetPosition(Vec3(rnd.Range(-half, half), 0.9f, rnd.Range(-half, half)));
      auto* c = o->AddComponent<Collider>();
      c->shape = ColliderShape::capsule;
      c->radius = 0.3f;
      c->height = 1.8f;
      auto* b = o->AddComponent<Rigidbody>();
      // No solid ground is created here, so gravity would pull the bodies away from the volumes.
      b->useGravity = false;
      float a = rnd.Range(0.0f, 6.2831853f);
      b->velocity = 1.5f * Vec3(std::cos(a), 0, std::sin(a));  // walking pace
      bodies.push_back(b);
    }
  }
  int64_t Reports() const {
    int64_t n = 0;
    for (auto* c : counters) n += c->enters + c->stays + c->leaves;
    return n;
  }
};

void BM_PhysicsStep(benchmark::State& state) {
  const int n = int(state.range(0));
  Floor floor(n);
  PhysicsWorld& physics = floor.world->Service<PhysicsWorld>();
  const float dt = floor.world->time().fixedDeltaTime;
  int step = 0;
  auto one = [&] {
    physics.MoveBodies(dt);
    physics.ReportTriggers();
    // The count includes the warm-up, so the first turn comes at step 250, the 200th timed one.
    if (++step % kTurnSteps == 0)
      for (Rigidbody* b : floor.bodies) b->velocity = -b->velocity;
  };
  for (int i = 0; i < 50; ++i) one();  // buffers reach their working size
  // Taken after the warm-up so its reports can be subtracted below.
  const int64_t reportsBefore = floor.Reports();
  int64_t steps = 0;
  for (auto _ : state) {
    one();
    ++steps;
  }
  state.SetComplexityN(n);
  state.counters["bodies"] = double(n);
  state.counters["volumes"] = double(floor.counters.size());
  state.counters["reports/step"] = double(floor.Reports() - reportsBefore) / double(std::max<int64_t>(steps, 1));
  state.counters["bufferKiB"] = double(physics.bufferBytes()) / 1024.0;
  // The library multiplies n by the iterations and divides by the time, giving body steps a
  // second.
  state.counters["bodies/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PhysicsStep)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity();

}  // namespace
}  // namespace orbit
