// Two worlds in one process: each has its own `instance` fields and object table, so neither disturbs the other.
#include <gtest/gtest.h>

#include <memory>

#include "platform/Singleton.h"
#include "platform/Types.h"
#include "platform/World.h"

namespace orbit::test {
namespace {

class Warden : public Behaviour {
  ORBIT_TYPE(Warden)
  static inline Instance<Warden> instance;
  int ticks = 0;
  bool extraCopy = false;
  void Awake() override { extraCopy = !ClaimPersistentInstance(*this, instance); }
  void Update() override { ++ticks; }
};
void Warden::Describe(TypeBuilder<Warden>& t) { t.Field("ticks", &Warden::ticks); }
ORBIT_REGISTER(Warden);

class Steward : public Behaviour {
  ORBIT_TYPE(Steward)
  static inline Instance<Steward> instance;
  void Awake() override { ClaimLevelInstance(*this, instance); }
};
void Steward::Describe(TypeBuilder<Steward>&) {}
ORBIT_REGISTER(Steward);

constexpr const char* kScene = R"({"objects":[{"name":"Keep","behaviours":[{"type":"Warden"}]},
                                              {"name":"Desk","behaviours":[{"type":"Steward"}]}]})";

std::unique_ptr<World> LoadedWorld() {
  auto w = std::make_unique<World>();
  w->RegisterSceneSource("Inn", kScene);
  w->LoadSceneNow("Inn");
  return w;
}

Warden* WardenOf(World& w) { return w.Find("Keep")->GetComponent<Warden>(); }

TEST(WorldsTest, EachWorldRegistersItsOwnInstancesAndReadsFollowTheCurrentWorld) {
  auto a = LoadedWorld();
  auto b = LoadedWorld();  // the same scene again: not a second copy of a's singleton
  Warden* wa = WardenOf(*a);
  Warden* wb = WardenOf(*b);
  EXPECT_FALSE(wa->extraCopy);
  EXPECT_FALSE(wb->extraCopy);
  EXPECT_EQ(Warden::instance.Get(a.get()), wa);
  EXPECT_EQ(Warden::instance.Get(b.get()), wb);
  EXPECT_EQ(Steward::instance.Get(a.get()), a->Find("Desk")->GetComponent<Steward>());
  EXPECT_EQ(Steward::instance.Get(b.get()), b->Find("Desk")->GetComponent<Steward>());

  // Stepped alternately, each world's handlers see their own singleton.
  for (int i = 0; i < 3; ++i) {
    a->Step(1);
    EXPECT_EQ(Warden::instance.Get(), wa);
    Ref<Warden> held = Warden::instance;
    EXPECT_EQ(held.Get(), wa);
    b->Step(1);
    EXPECT_EQ(Warden::instance->ticks, wb->ticks);
    EXPECT_EQ(&*Warden::instance, wb);
  }
  EXPECT_EQ(wa->ticks, 3);
  EXPECT_EQ(wb->ticks, 3);

  // Within one world the rule still holds: a copy created later destroys itself.
  Object* extra = a->CreateObject("Extra");
  auto* copy = extra->AddComponent<Warden>();
  EXPECT_TRUE(copy->extraCopy);
  a->Step(1);
  EXPECT_EQ(a->Find("Extra"), nullptr);
  EXPECT_EQ(Warden::instance.Get(a.get()), wa);

  // When a world goes, reads fall back to the world still alive.
  a.reset();
  EXPECT_EQ(World::Current(), b.get());
  EXPECT_EQ(Warden::instance.Get(), wb);
  b.reset();
  EXPECT_EQ(World::Current(), nullptr);
  EXPECT_EQ(Warden::instance.Get(), nullptr);
  EXPECT_FALSE(Warden::instance);
}

TEST(WorldsTest, ReferencesNameTheirWorld) {
  auto a = std::make_unique<World>();
  auto b = std::make_unique<World>();
  Object* inA = a->CreateObject("Thing");
  Object* inB = b->CreateObject("Thing");
  // Each world numbers its own slots, so the first objects of both share a slot and a generation.
  ASSERT_EQ(inA->slot(), inB->slot());
  ASSERT_EQ(inA->generation(), inB->generation());
  Ref<Object> ra = inA, rb = inB;
  Ref<Transform> ta = &inA->transform();
  EXPECT_EQ(ra.Get(), inA);
  EXPECT_EQ(rb.Get(), inB);

  // Churn in b leaves a's references alone.
  for (int i = 0; i < 3; ++i) b->Destroy(b->CreateObject("Churn"));
  b->Step(1);
  EXPECT_EQ(ra.Get(), inA);
  EXPECT_EQ(ta.Get(), &inA->transform());

  // A world that is gone, and a new one that reuses the same slot numbers, do not revive references into it.
  a.reset();
  auto c = std::make_unique<World>();
  Object* inC = c->CreateObject("Thing");
  ASSERT_EQ(inC->slot(), rb->slot());
  EXPECT_EQ(ra.Get(), nullptr);
  EXPECT_EQ(ta.Get(), nullptr);
  EXPECT_EQ(rb.Get(), inB);
}

}  // namespace
}  // namespace orbit::test
