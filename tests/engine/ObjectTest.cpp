// Objects: hierarchy, transforms, activation, templates, destruction, references, finding.
#include <gtest/gtest.h>

#include "Spy.h"
#include "WorldFixture.h"
#include "platform/Types.h"

namespace orbit::test {
namespace {

// Tests objects and their transforms, activation, destruction, references and templates in small
// scenes written as JSON. Holder supplies one field for each kind of reference, so a test can load
// paths and compare what they resolve to. Spy reports the moments it receives to the shared
// Journal, which SetUp clears, and the tests compare their order. Destruction and Start wait for a
// frame, while activation and Instantiate act at once, so where a test calls Step matters.
class Holder : public Behaviour {
  ORBIT_TYPE(Holder)
  Ref<Object> target;
  // The path in the scene names an object, and the reference resolves to that object's transform.
  Ref<Transform> pivot;
  Ref<Spy> spy;
  // This names a template, from which Instantiate makes copies, and not an object in the scene.
  Prefab<Spy> prefab;
  std::vector<Ref<Transform>> points;
};
// The strings are the keys used under "fields" in the scenes below, so both must change together.
void Holder::Describe(TypeBuilder<Holder>& t) {
  t.Field("target", &Holder::target)
      .Field("pivot", &Holder::pivot)
      .Field("spy", &Holder::spy)
      .Field("prefab", &Holder::prefab)
      .Field("points", &Holder::points);
}
ORBIT_REGISTER(Holder);

class ObjectTest : public WorldTest {
protected:
  void SetUp() override {
    WorldTest::SetUp();
    Journal().clear();
  }
};

void ExpectVec(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-5);
  EXPECT_NEAR(a.y, b.y, 1e-5);
  EXPECT_NEAR(a.z, b.z, 1e-5);
}

TEST_F(ObjectTest, TransformsComposeThroughTheHierarchy) {
  Load(R"({"objects":[{"name":"P","position":[1,0,2],"rotation":[0,90,0],"scale":[2,2,2],
                       "children":[{"name":"C","position":[1,0,0]}]}]})");
  Transform& p = Find("P")->transform();
  Transform& c = Find("P/C")->transform();
  // Turning 90 degrees about up takes +Z to +X and +X to -Z.
  ExpectVec(p.forward(), Vec3(1, 0, 0));
  ExpectVec(p.right(), Vec3(0, 0, -1));
  ExpectVec(p.up(), Vec3(0, 1, 0));
  ExpectVec(c.position(), Vec3(1, 0, 0));  // (1,0,2) + rot * (2 * (1,0,0))
  c.Translate(Vec3(0, 0, 1));              // along the child's own forward, which is world +X
  // Translate moves by a full world unit; the parent's scale of 2 does not stretch it.
  ExpectVec(c.position(), Vec3(2, 0, 0));
  c.SetPosition(Vec3(5, 1, 5));
  ExpectVec(c.position(), Vec3(5, 1, 5));
  // Leaving the parent keeps the world position and rotation, so the local values have to change
  // to make up for the lost parent.
  c.SetParent(nullptr);
  ExpectVec(c.position(), Vec3(5, 1, 5));
  ExpectVec(c.forward(), Vec3(1, 0, 0));
}

TEST_F(ObjectTest, DeactivatingAParentDisablesTheSubtreeOnce) {
  Load(R"({"objects":[{"name":"P","behaviours":[{"type":"Spy","fields":{"label":"p"}}],
                       "children":[{"name":"C","behaviours":[{"type":"Spy","fields":{"label":"c"}}]},
                                   {"name":"Off","active":false,"behaviours":[{"type":"Spy","fields":{"label":"off"}}]}]}]})");
  Journal().clear();
  Find("P")->SetActive(false);
  // The child named Off was already inactive and so gets no OnDisable.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"p.OnDisable", "c.OnDisable"}));
  // The child's own flag is untouched; only activeInHierarchy takes the parent into account.
  EXPECT_TRUE(Find("P/C")->activeSelf());
  EXPECT_FALSE(Find("P/C")->activeInHierarchy());
  Journal().clear();
  Find("P/Off")->SetActive(true);  // parent still off: nothing wakes
  EXPECT_TRUE(Journal().empty());
  Find("P")->SetActive(true);
  // Parents come before children. Off was switched on under an inactive parent, so its first Awake
  // comes only here.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"p.OnEnable", "c.OnEnable", "off.Awake", "off.OnEnable"}));
}

TEST_F(ObjectTest, DestroyHappensAtTheEndOfTheFrameOrAfterADelay) {
  Load(R"({"objects":[{"name":"A","behaviours":[{"type":"Spy","fields":{"label":"a"}}],
                       "children":[{"name":"Kid","behaviours":[{"type":"Spy","fields":{"label":"kid"}}]}]},
                      {"name":"B","behaviours":[{"type":"Spy","fields":{"label":"b"}}]},
                      {"name":"Sleeper","active":false,"behaviours":[{"type":"Spy","fields":{"label":"z"}}]}]})");
  Step();
  Ref<Spy> a = Get<Spy>("A");
  Ref<Spy> kid = Get<Spy>("A/Kid");
  Journal().clear();
  world().Destroy(Find("A"));
  EXPECT_TRUE(a);  // still there until the frame ends
  Step();
  EXPECT_FALSE(a);
  EXPECT_FALSE(kid);
  EXPECT_EQ(Find("A"), nullptr);
  auto& j = Journal();
  // A missing entry yields the index past the end, so it cannot pass as the earlier of two
  // moments.
  auto at = [&](const std::string& s) { return std::find(j.begin(), j.end(), s) - j.begin(); };
  EXPECT_LT(at("a.LateUpdate"), at("a.OnDisable"));
  // The whole subtree is disabled before any part of it gets OnDestroy, and then the parent goes
  // before the child.
  EXPECT_LT(at("kid.OnDisable"), at("a.OnDestroy"));
  EXPECT_LT(at("a.OnDestroy"), at("kid.OnDestroy"));
  world().Destroy(Find("B"), 0.5f);
  // 0.5 s is 30 frames at 60 a second, so B must survive 29 and be gone after the next.
  Step(29);
  EXPECT_NE(Find("B"), nullptr);
  Step();
  EXPECT_EQ(Find("B"), nullptr);
  Journal().clear();
  world().Destroy(Find("Sleeper"));  // never woke: no destroyed moment
  Step();
  EXPECT_TRUE(Journal().empty());
  EXPECT_EQ(world().objectCount(), 0u);
}

TEST_F(ObjectTest, ReferencesResolveByPathAndTemplatesCopyWithRelativeOnes) {
  Load(R"({
    "objects":[{"name":"Hub","behaviours":[{"type":"Holder","fields":{
                  "target":"Points/P1","pivot":"Points/P2","spy":"Watcher","prefab":"Gizmo",
                  "points":["Points/P1","Points/P2"]}}]},
               {"name":"Points","children":[{"name":"P1","position":[1,0,0]},{"name":"P2","position":[2,0,0]}]},
               {"name":"Watcher","behaviours":[{"type":"Spy","fields":{"label":"w"}}]}],
    "templates":[{"name":"Gizmo","behaviours":[{"type":"Spy","fields":{"label":"g"}},
                                              {"type":"Holder","fields":{"target":".","pivot":"Arm"}}],
                  "children":[{"name":"Arm","position":[0,1,0]}]}]})");
  auto* hub = Get<Holder>("Hub");
  EXPECT_EQ(hub->target.Get(), Find("Points/P1"));
  EXPECT_EQ(hub->pivot.Get(), &Find("Points/P2")->transform());
  EXPECT_EQ(hub->spy.Get(), Get<Spy>("Watcher"));
  ASSERT_EQ(hub->points.size(), 2u);
  Journal().clear();
  Spy* copy = world().Instantiate(hub->prefab, Vec3(3, 0, 3), Math::Identity());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"g.Awake", "g.OnEnable"}));  // at once, Start later
  auto* h = copy->gameObject().GetComponent<Holder>();
  // The path "." in the template means the object itself, so in a copy it must point to that copy.
  EXPECT_EQ(h->target.Get(), &copy->gameObject());
  // Arm is found relative to the copy: (3,0,3) plus its local (0,1,0).
  ExpectVec(h->pivot->position(), Vec3(3, 1, 3));
  Spy* second = world().Instantiate(hub->prefab, Vec3(0), Math::Identity());
  EXPECT_NE(second, copy);
  // A reference shared with the first copy or with the template would fail here.
  EXPECT_EQ(second->gameObject().GetComponent<Holder>()->target.Get(), &second->gameObject());
  Step();
  // Start waits for the next frame, and then each of the two copies gets it once.
  EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "g.Start"), 2);
}

TEST_F(ObjectTest, FindObjectOfTypeSeesActiveObjectsUnlessAsked) {
  Load(R"({"objects":[{"name":"Off","active":false,"behaviours":[{"type":"Spy"}]},
                      {"name":"On","behaviours":[{"type":"Spy"}]}]})");
  EXPECT_EQ(world().FindObjectOfType<Spy>(), Get<Spy>("On"));
  // Off stands first in the scene, so it is the one found once inactive objects count.
  EXPECT_EQ(world().FindObjectOfType<Spy>(true), Get<Spy>("Off"));
  EXPECT_EQ(world().FindObjectOfType<Holder>(), nullptr);
}

TEST_F(ObjectTest, ChangesDuringDispatchAreSafe) {
  // A behaviour that creates, deactivates and destroys others from its handlers.
  Load(R"({"objects":[{"name":"A","behaviours":[{"type":"Spy","fields":{"label":"a"}}]},
                      {"name":"B","behaviours":[{"type":"Spy","fields":{"label":"b"}}]}],
           "templates":[{"name":"T","behaviours":[{"type":"Spy","fields":{"label":"t"}}]}]})");
  const Template* t = world().FindTemplate("T");
  world().AddPhysicsPhase(PhysicsPhase::bodies, [&](float) {
    world().Instantiate(*t, Vec3(0), Math::Identity());
    // Destroy takes effect at the end of the frame, so later steps no longer find B and skip this
    // block.
    if (Object* b = Find("B")) {
      b->SetActive(false);
      world().Destroy(b);
    }
  });
  Step(10, 0.02);
  EXPECT_EQ(Find("B"), nullptr);
  // Ten frames of 0.02 s run ten physics steps, each adding one copy; with A that makes 11.
  EXPECT_EQ(world().objectCount(), 11u);
}

}  // namespace
}  // namespace orbit::test
