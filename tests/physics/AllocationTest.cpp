// Steady-state physics steps (bodies moving, entering, staying in and leaving volumes) allocate nothing.
#include <gtest/gtest.h>

#include "PhysicsSupport.h"
#include "platform/Types.h"
#include "support/CountingAllocator.h"

// Warms up ten trigger volumes and a hundred moving bodies for 300 physics steps, then counts
// allocations over 600 more and expects none. Shuttle keeps reversing the bodies so that they go
// on crossing volume edges. The spies' totals, taken before and after the measured steps, prove
// that enters and leaves really happened in them.
ORBIT_COUNTING_ALLOCATOR

namespace orbit::test {

// Sends its body back the other way every `period` physics steps.
class Shuttle : public Behaviour {
  ORBIT_TYPE(Shuttle)
  int period = 50;
  int steps = 0;
  void FixedUpdate() override {
    // Counts before testing, so a period of 40 turns the body on steps 40, 80 and so on; period
    // must not be 0.
    if (++steps % period == 0) {
      auto* b = gameObject().GetComponent<Rigidbody>();
      b->velocity = -b->velocity;
    }
  }
};
void Shuttle::Describe(TypeBuilder<Shuttle>& t) { t.Field("period", &Shuttle::period); }
ORBIT_REGISTER(Shuttle);

namespace {

class Allocation : public PhysicsTest {};

TEST_F(Allocation, SteadyStateStepsAllocateNothing) {
  Load(R"({"objects":[]})");
  std::vector<TriggerSpy*> spies;
  for (int i = 0; i < 10; ++i) {
    Object* v = world().CreateObject("Volume" + std::to_string(i));
    v->transform().SetPosition(Vec3(3.0f * float(i), 0, 0));
    auto* c = v->AddComponent<Collider>();
    c->isTrigger = true;
    c->shape = ColliderShape(i % 4);
    c->size = Vec3(2, 2, 2);
    spies.push_back(v->AddComponent<TriggerSpy>());
    // Room for the whole run: 900 steps of 100 bodies, with at most an enter and a stay each, make
    // 180000 records, so recording never grows the vector while allocations are counted.
    spies.back()->records.reserve(200000);
  }
  for (int i = 0; i < 100; ++i) {
    Object* b = world().CreateObject("Body" + std::to_string(i));
    b->transform().SetPosition(Vec3(0.3f * float(i), 0.9f, 0.05f * float(i % 7)));
    auto* c = b->AddComponent<Collider>();
    c->shape = ColliderShape::capsule;
    c->radius = 0.3f;
    c->height = 1.8f;
    auto* r = b->AddComponent<Rigidbody>();
    r->useGravity = false;
    r->velocity = Vec3(i % 2 ? 2.0f : -2.0f, 0, 0);
    b->AddComponent<Shuttle>()->period = 40 + i % 30;
  }
  Physics(300);  // buffers reach their working size
  auto count = [&](TriggerKind k) {
    int n = 0;
    for (auto* s : spies) n += s->Count(k);
    return n;
  };
  const int enters = count(TriggerKind::enter), leaves = count(TriggerKind::leave);
  AllocationScope scope;
  Physics(600);
  // Read before the checks below, so nothing they allocate is counted.
  const long allocations = scope.Count();
  EXPECT_EQ(allocations, 0);
  EXPECT_GT(count(TriggerKind::enter) - enters, 100);
  EXPECT_GT(count(TriggerKind::leave) - leaves, 100);
}

}  // namespace
}  // namespace orbit::test
