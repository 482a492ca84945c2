// Changing the object tree from inside the moments that walk it: destroyed, disabled, trigger leave, start and a
// scene change; and work still pending when its scene goes (timed destroys, delayed calls, sequences).
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "WorldFixture.h"
#include "platform/Physics.h"

namespace orbit::test {
namespace {

enum class Moment { start, destroyed, disabledByDestroy, disabledByDeactivate, triggerExit, sceneChange };
enum class Change { addBehaviour, createChild, moveChildOut, adoptObject, destroySibling, activateParent };

const char* Name(Moment m) {
  switch (m) {
    case Moment::start: return "Start";
    case Moment::destroyed: return "OnDestroy";
    case Moment::disabledByDestroy: return "OnDisableByDestroy";
    case Moment::disabledByDeactivate: return "OnDisableByDeactivate";
    case Moment::triggerExit: return "OnTriggerExit";
    case Moment::sceneChange: return "OnDestroyBySceneChange";
  }
  return "?";
}
const char* Name(Change c) {
  switch (c) {
    case Change::addBehaviour: return "AddBehaviour";
    case Change::createChild: return "CreateChild";
    case Change::moveChildOut: return "MoveChildOut";
    case Change::adoptObject: return "AdoptObject";
    case Change::destroySibling: return "DestroySibling";
    case Change::activateParent: return "ActivateParent";
  }
  return "?";
}

// Makes one change to the tree around its object the first time its moment comes.
class Meddler : public Behaviour {
  ORBIT_TYPE(Meddler)
  static inline Moment moment = Moment::start;
  static inline Change change = Change::addBehaviour;
  bool done = false;

  void Start() override { Maybe(Moment::start); }
  void OnDestroy() override {
    Maybe(Moment::destroyed);
    Maybe(Moment::sceneChange);  // only a scene change destroys the victim in that case
  }
  void OnDisable() override {
    Maybe(gameObject().destroyPending() ? Moment::disabledByDestroy : Moment::disabledByDeactivate);
  }
  void OnTriggerExit(Collider&) override { Maybe(Moment::triggerExit); }

  void Maybe(Moment m) {
    if (done || m != moment) return;
    done = true;
    World& w = world();
    Transform& parent = *transform().parent();
    switch (change) {
      case Change::addBehaviour: {
        // A third behaviour outgrows the list the moments are walking.
        auto* c = gameObject().AddComponent<Collider>();
        c->isTrigger = true;
        break;
      }
      case Change::createChild: w.CreateObject("Born", &transform()); break;
      case Change::moveChildOut: w.Find("Root/Parent/Victim/Kid")->transform().SetParent(&w.Find("Other")->transform()); break;
      case Change::adoptObject: w.Find("Other")->transform().SetParent(&transform()); break;
      case Change::destroySibling: w.Destroy(w.Find("Root/Parent/Sibling")); break;
      case Change::activateParent:
        parent.gameObject().SetActive(false);
        parent.gameObject().SetActive(true);
        break;
    }
  }
};
void Meddler::Describe(TypeBuilder<Meddler>& t) { t.Field("done", &Meddler::done); }
ORBIT_REGISTER(Meddler);

// Root/Parent/{Victim/Kid, Sibling}, Other, and a body standing in the victim's trigger volume.
constexpr const char* kScene = R"({"objects":[
  {"name":"Root","children":[{"name":"Parent","children":[
    {"name":"Victim","behaviours":[{"type":"Meddler"},
       {"type":"Collider","fields":{"isTrigger":true,"shape":"box","size":[2,2,2]}}],
     "children":[{"name":"Kid"}]},
    {"name":"Sibling"}]}]},
  {"name":"Other"},
  {"name":"Body","behaviours":[{"type":"Collider","fields":{"shape":"sphere","radius":0.3}}]}]})";
constexpr const char* kNextScene = R"({"objects":[{"name":"Next","children":[{"name":"Child"}]}]})";

struct Case {
  Moment moment;
  Change change;
};
void PrintTo(const Case& c, std::ostream* os) { *os << Name(c.moment) << "/" << Name(c.change); }

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (Moment m : {Moment::start, Moment::destroyed, Moment::disabledByDestroy, Moment::disabledByDeactivate,
                   Moment::triggerExit, Moment::sceneChange})
    for (Change c : {Change::addBehaviour, Change::createChild, Change::moveChildOut, Change::adoptObject,
                     Change::destroySibling, Change::activateParent})
      cases.push_back({m, c});
  return cases;
}

class TreeChangeTest : public WorldTest, public ::testing::WithParamInterface<Case> {
protected:
  // The victim dies in this case (so it and everything under it must be gone afterwards).
  bool VictimDies() const {
    return GetParam().moment == Moment::destroyed || GetParam().moment == Moment::disabledByDestroy ||
           SceneChanges();
  }
  bool SceneChanges() const { return GetParam().moment == Moment::sceneChange; }
  // Moving something out of, or into, an object being destroyed is refused.
  bool Refused() const {
    return VictimDies() && (GetParam().change == Change::moveChildOut || GetParam().change == Change::adoptObject);
  }

  // Makes the moment happen, after the scene has run its first frames.
  void Provoke() {
    switch (GetParam().moment) {
      case Moment::start: break;  // the first frame already did it
      case Moment::destroyed: world().Destroy(Find("Root/Parent/Victim")); break;
      case Moment::disabledByDestroy: world().Destroy(Find("Root/Parent")); break;
      case Moment::disabledByDeactivate: Find("Root/Parent")->SetActive(false); break;
      case Moment::triggerExit: Find("Body")->transform().SetPosition(Vec3(10, 0, 0)); break;
      case Moment::sceneChange:
        world().RegisterSceneSource("Next", kNextScene);
        world().LoadScene("Next");
        break;
    }
    Step(3, 0.02);
  }

  // Every object the world holds hangs off a root, with links both ways, and is active exactly when it
  // and all above it are; the dump (which reads every path) covers them all once.
  void ExpectSoundTree() {
    size_t reached = 0;
    std::vector<Object*> stack(world().roots().begin(), world().roots().end());
    for (Object* r : world().roots()) EXPECT_EQ(r->transform().parent(), nullptr) << r->Path();
    while (!stack.empty()) {
      Object* o = stack.back();
      stack.pop_back();
      ++reached;
      EXPECT_FALSE(o->destroyPending()) << o->Path();
      Transform* p = o->transform().parent();
      bool above = !p || p->gameObject().activeInHierarchy();
      EXPECT_EQ(o->activeInHierarchy(), o->activeSelf() && above) << o->Path();
      for (Transform* c : o->transform().children()) {
        EXPECT_EQ(c->parent(), &o->transform()) << c->gameObject().Path();
        stack.push_back(&c->gameObject());
      }
    }
    EXPECT_EQ(reached, world().objectCount());
    EXPECT_EQ(world().Dump()["objects"].size(), world().objectCount());
  }
};

TEST_P(TreeChangeTest, TheTreeStaysWholeAndTheChangeLandsWhereItMay) {
  const Case c = GetParam();
  Meddler::moment = c.moment;
  Meddler::change = c.change;
  Load(kScene);
  Step(2, 0.02);
  if (Refused()) {
    EXPECT_DEBUG_DEATH(Provoke(), "being destroyed");
#ifndef NDEBUG
    return;  // the refusal stopped a copy of this process; this one never provoked
#endif
  } else {
    Provoke();
  }
  Meddler* m = Get<Meddler>("Root/Parent/Victim");
  if (!VictimDies()) {
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->done);
  }
  ExpectSoundTree();

  Object* victim = Find("Root/Parent/Victim");
  EXPECT_EQ(victim == nullptr, VictimDies());
  switch (c.change) {
    case Change::addBehaviour:
      if (victim) {
        EXPECT_EQ(victim->behaviours().size(), 3u);
      }
      break;
    case Change::createChild:
      // A child made under a dying object dies with it.
      EXPECT_EQ(Find("Root/Parent/Victim/Born") != nullptr, !VictimDies());
      break;
    case Change::moveChildOut:
      EXPECT_EQ(Find("Other/Kid") != nullptr, !VictimDies());
      if (VictimDies()) {
        EXPECT_EQ(Find("Root/Parent/Victim/Kid"), nullptr);
      }
      break;
    case Change::adoptObject:
      EXPECT_EQ(Find("Root/Parent/Victim/Other") != nullptr, !VictimDies());
      if (VictimDies() && !SceneChanges()) {
        EXPECT_NE(Find("Other"), nullptr);  // refused: it stays where it was, alive
      }
      break;
    case Change::destroySibling: EXPECT_EQ(Find("Root/Parent/Sibling"), nullptr); break;
    case Change::activateParent:
      if (c.moment != Moment::disabledByDestroy && !SceneChanges()) {
        EXPECT_TRUE(Find("Root/Parent")->activeSelf());
      }
      break;
  }
  // The world keeps running with whatever is left.
  Step(3, 0.02);
  ExpectSoundTree();
  if (SceneChanges()) {
    EXPECT_NE(Find("Next/Child"), nullptr) << "nothing of the old scene reaches into the new one";
  }
}

INSTANTIATE_TEST_SUITE_P(Moments, TreeChangeTest, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case>& i) {
                           return std::string(Name(i.param.moment)) + "_" + Name(i.param.change);
                         });

// Work a behaviour leaves pending 0.3 s ahead, as a tutorial point does when the player walks in, and the
// kind of host it runs on: a scene object, or a persistent one that survives the scene change.
enum class Pending { timedDestroy, timedDestroyOfPersistent, delayedCall, sequenceHere, sequenceOnPersistent };
const char* Name(Pending p) {
  switch (p) {
    case Pending::timedDestroy: return "TimedDestroy";
    case Pending::timedDestroyOfPersistent: return "TimedDestroyOfPersistent";
    case Pending::delayedCall: return "DelayedCall";
    case Pending::sequenceHere: return "SequenceHostedHere";
    case Pending::sequenceOnPersistent: return "SequenceHostedByAPersistentObject";
  }
  return "?";
}

class StaysAcross : public Behaviour {
  ORBIT_TYPE(StaysAcross)
  void Awake() override { world().DontDestroyOnLoad(&gameObject()); }
};
void StaysAcross::Describe(TypeBuilder<StaysAcross>&) {}
ORBIT_REGISTER(StaysAcross);

class Leaver : public Behaviour {
  ORBIT_TYPE(Leaver)
  static inline Pending kind = Pending::timedDestroy;
  static inline int ranLate = 0;  // pending work that ran after its scene was gone
  int touched = 0;

  void Start() override {
    switch (kind) {
      case Pending::timedDestroy: world().Destroy(&gameObject(), 0.3f); break;
      case Pending::timedDestroyOfPersistent: world().Destroy(world().Find("Keep"), 0.3f); break;
      case Pending::delayedCall: Invoke("Late", 0.3f); break;
      case Pending::sequenceHere: StartCoroutine(Later()); break;
      case Pending::sequenceOnPersistent: world().Find("Keep")->GetComponent<StaysAcross>()->StartCoroutine(Later()); break;
    }
  }
  void Late() {
    ++ranLate;
    ++touched;
  }
  Coroutine Later() {
    co_await WaitForSeconds(0.3f);
    Late();  // reads this behaviour, which the scene change freed
  }
};
void Leaver::Describe(TypeBuilder<Leaver>& t) {
  t.Field("touched", &Leaver::touched);
  t.Method("Late", &Leaver::Late);
}
ORBIT_REGISTER(Leaver);

class PendingAtSceneChangeTest : public WorldTest, public ::testing::WithParamInterface<Pending> {};

TEST_P(PendingAtSceneChangeTest, NothingPendingOutlivesItsObjectOrItsScene) {
  Leaver::kind = GetParam();
  Leaver::ranLate = 0;
  world().RegisterSceneSource("Next", kNextScene);
  Load(R"({"objects":[{"name":"Keep","behaviours":[{"type":"StaysAcross"}]},
                      {"name":"Level","children":[{"name":"Point","behaviours":[{"type":"Leaver"}]}]}]})");
  RunFor(0.1, 0.02);
  world().LoadScene("Next");  // within the 0.3 s: a language change or a delete-all
  RunFor(1.0, 0.02);
  EXPECT_EQ(Leaver::ranLate, 0);
  EXPECT_EQ(Find("Level"), nullptr);
  EXPECT_NE(Find("Next/Child"), nullptr) << "the new scene's objects are left alone";
  // A persistent object's own timed destroy is still due: it outlives the scene, not its object.
  EXPECT_EQ(Find("Keep") == nullptr, GetParam() == Pending::timedDestroyOfPersistent);
  EXPECT_EQ(world().runningSequences(), 0u);
  // Once more the other way: the same scene again, its pending work started afresh, then left at once.
  world().LoadScene("Test");
  Step(1, 0.02);
  world().LoadScene("Next");
  RunFor(1.0, 0.02);
  EXPECT_EQ(Leaver::ranLate, 0);
  EXPECT_NE(Find("Next/Child"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PendingAtSceneChangeTest,
                         ::testing::Values(Pending::timedDestroy, Pending::timedDestroyOfPersistent,
                                           Pending::delayedCall, Pending::sequenceHere, Pending::sequenceOnPersistent),
                         [](const ::testing::TestParamInfo<Pending>& i) { return std::string(Name(i.param)); });

// Swaps the scene from its handlers, which would free the objects whose handlers are still running.
class Swapper : public Behaviour {
  ORBIT_TYPE(Swapper)
  int refused = 0;
  void Update() override { Try(); }
  void OnApplicationQuit() override { Try(); }
  void Try() {
    try {
      world().LoadSceneNow("Test");
    } catch (const std::logic_error&) {
      ++refused;
    }
  }
};
void Swapper::Describe(TypeBuilder<Swapper>& t) { t.Field("refused", &Swapper::refused); }
ORBIT_REGISTER(Swapper);

TEST_F(WorldTest, ASceneCannotBeSwappedFromInsideAHandler) {
  Load(R"({"objects":[{"name":"S","behaviours":[{"type":"Swapper"}]}]})");
  Swapper* s = Get<Swapper>("S");
  Ref<Swapper> held = s;
  Step(2);
  world().SendQuit();  // outside any frame, but inside a handler all the same
  EXPECT_EQ(s->refused, 3);
  EXPECT_EQ(held.Get(), s);
  // Asking for it the deferred way is fine.
  world().LoadScene("Test");
  Step(1);
  EXPECT_EQ(held.Get(), nullptr);
  EXPECT_NE(Get<Swapper>("S"), nullptr);
}

}  // namespace
}  // namespace orbit::test
