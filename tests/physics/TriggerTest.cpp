// Trigger reports through the real loop: enter, stay and leave, switching either side off, handlers that change
// the world while reports run, report order and determinism.
#include <gtest/gtest.h>

#include <functional>
#include <numeric>

#include "PhysicsSupport.h"
#include "platform/Types.h"

namespace orbit::test {

void TriggerSpy::Describe(TypeBuilder<TriggerSpy>&) {}
ORBIT_REGISTER(TriggerSpy);

// Does one thing to the world the first time its volume reports a body.
class TriggerAction : public Behaviour {
  ORBIT_TYPE(TriggerAction)
  std::string action;
  std::string target;  // path of the object a "toggleTarget" switches off and on
  // Picks the one kind of report that sets the action off. With true, enter reports are ignored
  // and the first stay acts; with false it is the other way round.
  bool onStay = false;
  // Counts calls to Act and is not a scene field, so it starts at 0 with each new component. It is
  // not reset when the object is switched off and on: "deactivateSelf" relies on this, since the
  // volume must stay on when it is reactivated.
  int done = 0;

  void OnTriggerEnter(Collider& body) override {
    if (!onStay) Act(body);
  }
  void OnTriggerStay(Collider& body) override {
    if (onStay) Act(body);
  }
  void Act(Collider& body) {
    // The count goes up before the action runs, so only the first call gets past this line. An
    // action name that matches no branch below still uses up that one turn and does nothing.
    if (done++) return;
    if (action == "deactivateSelf") {
      gameObject().SetActive(false);
    } else if (action == "destroyBody") {
      world().Destroy(&body.gameObject());
    } else if (action == "deactivateBody") {
      body.gameObject().SetActive(false);
    } else if (action == "toggleTarget") {
      Object* o = world().Find(target);
      o->GetComponent<Collider>()->SetEnabled(false);
      // Runs while the collider is off, so the spy is ready to take the same body as entering
      // afresh once the collider is back. Records already made are kept; the toggle test still
      // expects those of step 1.
      o->GetComponent<TriggerSpy>()->Forget();
      o->GetComponent<Collider>()->SetEnabled(true);
    } else if (action == "spawnBody") {
      Object* o = world().CreateObject("Spawned");
      // Placed exactly on the reported body, so the new sphere lies inside every volume that
      // covers that body's position.
      o->transform().SetPosition(body.transform().position());
      o->AddComponent<Collider>()->shape = ColliderShape::sphere;
    }
  }
};
void TriggerAction::Describe(TypeBuilder<TriggerAction>& t) {
  t.Field("action", &TriggerAction::action)
      .Field("target", &TriggerAction::target)
      .Field("onStay", &TriggerAction::onStay);
}
ORBIT_REGISTER(TriggerAction);

namespace {

const std::string kBoxVolume = R"({"shape":"box","isTrigger":true,"size":[2,2,2]})";
const std::string kGuestBody = R"({"shape":"capsule","radius":0.3,"height":1.8})";
const std::string kSpy = R"({"type":"TriggerSpy"})";

// Both ends are included: Range(63, 137) holds 75 steps. Needs to >= from - 1, because a negative
// count would turn into a huge size_t.
std::vector<int64_t> Range(int64_t from, int64_t to) {
  std::vector<int64_t> v(size_t(to - from + 1));
  std::iota(v.begin(), v.end(), from);
  return v;
}

class Triggers : public PhysicsTest {};

TEST_F(Triggers, BodyWalkingThroughEntersStaysEveryStepAndLeavesOnce) {
  // 1 unit/s from x = -2 through a unit box: the sphere (r 0.25) touches it from x = -0.75 to x = 0.75.
  Load(SceneJson({ObjectJson("Volume", "[0,0,0]", R"({"isTrigger":true})", kSpy),
                  ObjectJson("Walker", "[-2,0,0]", R"({"shape":"sphere","radius":0.25})",
                             R"({"type":"Rigidbody","fields":{"useGravity":false,"velocity":[1,0,0]}})")}));
  // The expected steps fit a move of 0.02 units per step, made before the reports: x is -0.76
  // after step 62 and -0.74 after step 63, then 0.74 after step 137 and 0.76 after step 138.
  Physics(200);
  TriggerSpy* spy = Spy("Volume");
  EXPECT_EQ(spy->Steps(TriggerKind::enter), std::vector<int64_t>{63});
  // The step that reports the enter also reports a stay, so both lists begin at 63. The leaving
  // step has no stay.
  EXPECT_EQ(spy->Steps(TriggerKind::stay), Range(63, 137));
  EXPECT_EQ(spy->Steps(TriggerKind::leave), std::vector<int64_t>{138});
}

TEST_F(Triggers, BodySwitchedOffInsideLeavesOnceAndEntersAgainWhenBack) {
  struct Case {
    const char* name;
    void (*off)(Object&);
    // Null marks the destroyed case, where there is no object left to switch back on and a
    // newcomer is created instead.
    void (*on)(Object&);
    // Leaves expected after switching off. It also selects the stay range, because a body that is
    // destroyed stays visible for one step longer than one that is switched off.
    int leaves;
  };
  const Case cases[] = {
      {"object deactivated", [](Object& o) { o.SetActive(false); }, [](Object& o) { o.SetActive(true); }, 1},
      {"collider disabled", [](Object& o) { o.GetComponent<Collider>()->SetEnabled(false); },
       [](Object& o) { o.GetComponent<Collider>()->SetEnabled(true); }, 1},
      {"collider made a volume", [](Object& o) { o.GetComponent<Collider>()->isTrigger = true; },
       [](Object& o) { o.GetComponent<Collider>()->isTrigger = false; }, 1},
      {"object destroyed", [](Object& o) { o.world().Destroy(&o); }, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Load(SceneJson({ObjectJson("Volume", "[0,0,0]", kBoxVolume, kSpy), ObjectJson("Guest", "[0,0,0]", kGuestBody)}));
    const uint64_t guest = Id("Guest");
    Physics(3);
    c.off(*Find("Guest"));
    // Steps 4 to 6. The leave must come at step 4 and not be repeated at 5 or 6.
    Physics(3);
    TriggerSpy* spy = Spy("Volume");
    EXPECT_EQ(spy->Steps(TriggerKind::enter), std::vector<int64_t>{1});
    // Destruction waits for the end of the frame, so the step before it still sees the body.
    EXPECT_EQ(spy->Steps(TriggerKind::stay), c.leaves ? Range(1, 3) : Range(1, 4));
    EXPECT_EQ(spy->Steps(TriggerKind::leave), c.leaves ? std::vector<int64_t>{4} : std::vector<int64_t>{});
    if (c.on) {
      c.on(*Find("Guest"));
      Physics(1);
      // Six steps have run before the body comes back, so its second enter falls on step 7.
      EXPECT_EQ(spy->Steps(TriggerKind::enter), (std::vector<int64_t>{1, 7}));
      // Stays at steps 1, 2, 3 and 7, all under the same id: switching off does not turn the guest
      // into another body.
      EXPECT_EQ(spy->Count(TriggerKind::stay, guest), 4);
    } else {
      // A new body in the same place (its registration may reuse the old one's) is a new body.
      Object* o = world().CreateObject("Newcomer");
      o->AddComponent<Collider>();
      Physics(1);
      // Counting by the new id shows that the newcomer is not taken for the destroyed guest, which
      // would have given it a stay without an enter.
      EXPECT_EQ(spy->Count(TriggerKind::enter, o->id()), 1);
      EXPECT_EQ(spy->Count(TriggerKind::leave), 0);
    }
  }
}

TEST_F(Triggers, VolumeSwitchedOffAndOnReportsBodiesInsideAsEnteringWithoutLeaves) {
  struct Case {
    const char* name;
    int stepsOff;  // physics steps run while it is off (0: off and on between two steps)
    bool wholeObject;
  };
  const Case cases[] = {{"collider off for two steps", 2, false},
                        {"collider off and on between steps", 0, false},
                        {"object off for two steps", 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Load(SceneJson({ObjectJson("Volume", "[0,0,0]", kBoxVolume, kSpy), ObjectJson("Guest", "[0,0,0]", kGuestBody)}));
    Physics(2);
    Object* volume = Find("Volume");
    TriggerSpy* spy = Spy("Volume");
    auto set = [&](bool on) {
      if (c.wholeObject) volume->SetActive(on);
      else volume->GetComponent<Collider>()->SetEnabled(on);
    };
    set(false);
    // Comes between off and on, since the volume reports no leaves for the bodies it held and the
    // spy must not expect any. The record of step 1 survives and is checked below.
    spy->Forget();
    Physics(c.stepsOff);
    set(true);
    Physics(1);
    // Two steps run before the switch, so the first step after it is 3 + stepsOff: step 5 after
    // two steps off, step 3 when nothing ran in between.
    const int64_t back = 3 + c.stepsOff;
    EXPECT_EQ(spy->Steps(TriggerKind::enter), (std::vector<int64_t>{1, back}));
    EXPECT_EQ(spy->Steps(TriggerKind::stay), (std::vector<int64_t>{1, 2, back}));
    EXPECT_EQ(spy->Count(TriggerKind::leave), 0);
  }
}

// Volumes and bodies are reported by creation, whatever order they were switched on in.
TEST_F(Triggers, ReportsGoVolumeByVolumeThenBodyByBodyInCreationOrder) {
  const std::string off = R"(,"active":false)";
  // Wide volumes over three floor cells; B3 stands in the first cell they look at, B1 in the last.
  const std::string wide = R"({"shape":"box","isTrigger":true,"size":[4,2,2]})";
  // V1 spans x from -2 to 2 and V2 from -1.5 to 2.5, so each holds all three bodies. Everything
  // starts inactive, which leaves the order of switching on to the test.
  std::vector<std::string> objs = {
      ObjectJson("V1", "[0,0,0]", wide, kSpy, off), ObjectJson("B1", "[1.5,0,0]", kGuestBody, "", off),
      ObjectJson("V2", "[0.5,0,0]", wide, kSpy, off), ObjectJson("B2", "[0.2,0,0]", kGuestBody, "", off),
      ObjectJson("B3", "[-0.8,0,0]", kGuestBody, "", off)};
  // Far-off bodies make the volumes look through the grid rather than at every body.
  for (int i = 0; i < 20; ++i)
    objs.push_back(ObjectJson("Far" + std::to_string(i), "[90,0," + std::to_string(3 * i) + "]", kGuestBody));
  Load(SceneJson(objs));
  // This order differs from creation order for volumes and bodies alike, so reports that followed
  // registration would fail the comparison.
  for (const char* n : {"B3", "V2", "B2", "V1", "B1"}) Find(n)->SetActive(true);
  std::vector<TriggerRecord> log;
  // One log for both spies, because their separate records could not show how the reports of V1
  // and V2 follow each other.
  sharedTriggerLog = &log;
  Physics(1);
  Find("B2")->SetActive(false);
  Physics(1);
  // The log is a local variable, so the shared pointer must be cleared before it goes out of
  // scope.
  sharedTriggerLog = nullptr;
  const uint64_t v1 = Id("V1"), v2 = Id("V2"), b1 = Id("B1"), b2 = Id("B2"), b3 = Id("B3");
  using K = TriggerKind;
  std::vector<TriggerRecord> expected;
  for (uint64_t v : {v1, v2})
    for (uint64_t b : {b1, b2, b3}) {
      expected.push_back({1, K::enter, v, b});
      expected.push_back({1, K::stay, v, b});
    }
  for (uint64_t v : {v1, v2}) {
    expected.push_back({2, K::stay, v, b1});
    // The leave of B2 stands in its creation place between the stays of B1 and B3; leaves are not
    // gathered before or after the stays.
    expected.push_back({2, K::leave, v, b2});
    expected.push_back({2, K::stay, v, b3});
  }
  EXPECT_EQ(log, expected);
}

TEST_F(Triggers, HandlersMayChangeTheWorldWhileReportsRun) {
  // "First" holds the action, then a spy; "Second" (created later) only spies. Both cover the guest.
  auto scene = [](const std::string& action, bool onStay = false) {
    // The action is listed ahead of the spy, so it acts before the spy on the same object hears of
    // the same report. That is why a "First" that deactivates itself leaves its spy with no
    // records at all.
    std::string a = R"({"type":"TriggerAction","fields":{"action":")" + action + R"(","target":"Second","onStay":)" +
                    (onStay ? "true" : "false") + "}}";
    return SceneJson({ObjectJson("First", "[0,0,0]", kBoxVolume, a + "," + kSpy),
                      ObjectJson("Second", "[0,0,0]", kBoxVolume, kSpy), ObjectJson("Guest", "[0,0,0]", kGuestBody)});
  };
  using K = TriggerKind;
  {
    SCOPED_TRACE("a volume deactivates itself on enter: no more calls to it, enters anew when back");
    Reset();
    Load(scene("deactivateSelf"));
    Physics(2);
    EXPECT_TRUE(Spy("First")->records.empty());
    EXPECT_EQ(Spy("Second")->Count(K::stay), 2);
    Find("First")->SetActive(true);
    Physics(1);
    // The action was spent at step 1, so this time "First" stays active and its spy receives the
    // enter.
    EXPECT_EQ(Spy("First")->Steps(K::enter), std::vector<int64_t>{3});
    EXPECT_EQ(Spy("First")->Count(K::leave), 0);
  }
  {
    SCOPED_TRACE("a handler destroys the body: this step's reports go on, then it is forgotten unreported");
    Reset();
    Load(scene("destroyBody"));
    Physics(3);
    for (const char* v : {"First", "Second"}) {
      EXPECT_EQ(Spy(v)->Steps(K::enter), std::vector<int64_t>{1});
      EXPECT_EQ(Spy(v)->Steps(K::stay), std::vector<int64_t>{1});
      EXPECT_EQ(Spy(v)->Count(K::leave), 0);
    }
    EXPECT_EQ(Find("Guest"), nullptr);
  }
  {
    SCOPED_TRACE("a handler deactivates the body on enter: no stay, no later enter, one leave next step");
    Reset();
    Load(scene("deactivateBody"));
    Physics(3);
    // The enter under way still reaches the spy after the action has deactivated the body. Only
    // later reports are dropped: the stay of this step, and everything for "Second", whose turn
    // had not come.
    EXPECT_EQ(Spy("First")->Steps(K::enter), std::vector<int64_t>{1});
    EXPECT_EQ(Spy("First")->Count(K::stay), 0);
    EXPECT_EQ(Spy("First")->Steps(K::leave), std::vector<int64_t>{2});
    EXPECT_TRUE(Spy("Second")->records.empty());
  }
  for (bool laterVolume : {true, false}) {
    SCOPED_TRACE(laterVolume ? "a stay handler switches a later volume off and on"
                             : "a stay handler switches an earlier volume off and on");
    Reset();
    // The toggling volume is created after the toggled one in the second case.
    std::string a = R"({"type":"TriggerAction","fields":{"action":"toggleTarget","target":"Other","onStay":true}})";
    std::vector<std::string> objs = {ObjectJson("Toggler", "[0,0,0]", kBoxVolume, a),
                                     ObjectJson("Other", "[0,0,0]", kBoxVolume, kSpy)};
    // Swapping before the scene is built reverses creation order, and with it which volume reports
    // first.
    if (!laterVolume) std::swap(objs[0], objs[1]);
    objs.push_back(ObjectJson("Guest", "[0,0,0]", kGuestBody));
    Load(SceneJson(objs));
    Physics(3);
    TriggerSpy* other = Spy("Other");
    // A later "Other" is switched off and on before its turn in step 1, so it reports nothing
    // until it enters at step 2. An earlier one has already reported its enter and stay in step 1,
    // then enters anew at step 2.
    EXPECT_EQ(other->Steps(K::enter), (laterVolume ? std::vector<int64_t>{2} : std::vector<int64_t>{1, 2}));
    EXPECT_EQ(other->Steps(K::stay), (laterVolume ? std::vector<int64_t>{2, 3} : std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(other->Count(K::leave), 0);
  }
  {
    SCOPED_TRACE("a handler creates a body inside: it is reported from the next step");
    Reset();
    Load(scene("spawnBody"));
    Physics(2);
    const uint64_t spawned = Id("Spawned");
    for (const char* v : {"First", "Second"}) {
      // One enter for the guest at step 1 and one for the spawned body at step 2. The spawned
      // body's own enter makes no further body, since the action runs once.
      EXPECT_EQ(Spy(v)->Count(K::enter), 2);
      EXPECT_EQ(Spy(v)->Count(K::enter, spawned), 1);
      // The spawned body was created after the guest, so its stay closes the last step.
      EXPECT_EQ(Spy(v)->records.back(), (TriggerRecord{2, K::stay, Id(v), spawned}));
    }
  }
}

TEST_F(Triggers, VolumesDoNotReportBodiesOnTheirOwnObject) {
  // One object carries both a body and a volume that overlap, with the spy beside them; without
  // the rule they would report each other at step 1.
  Load(SceneJson({R"({"name":"Guest","behaviours":[{"type":"Collider","fields":)" + kGuestBody +
                  R"(},{"type":"Collider","fields":)" + kBoxVolume + "}," + kSpy + "]}"}));
  Physics(2);
  EXPECT_TRUE(Spy("Guest")->records.empty());
}

// Shapes at rest are not worked out again each step; anything they are made from that changes must still be seen.
TEST_F(Triggers, ColliderAtRestIsSeenAfterAnyChangeToWhatItsShapeIsMadeOf) {
  struct Case {
    const char* name;
    // A std::function rather than a plain function pointer, since several of the changes capture
    // the collider helper.
    std::function<void(World&)> change;
  };
  auto collider = [](World& w, const char* path) { return w.Find(path)->GetComponent<Collider>(); };
  const Case cases[] = {
      {"volume grows", [&](World& w) { collider(w, "Holder/Volume")->size = Vec3(4, 2, 2); }},
      {"volume's centre moves", [&](World& w) { collider(w, "Holder/Volume")->center = Vec3(1, 0, 0); }},
      {"volume becomes a long capsule along x",
       [&](World& w) {
         Collider* c = collider(w, "Holder/Volume");
         c->shape = ColliderShape::capsule;
         // The height includes the caps, so the capsule reaches 2 units from its centre at x = 20,
         // up to x = 22 and past the body's near side at 21.6.
         c->height = 4;
         // Lays the upright capsule along x. Without the turn its extra height would point up and
         // the gap would stay open.
         w.Find("Holder/Volume")->transform().SetLocalRotation(Math::Euler(0, 0, 90));
       }},
      {"volume's parent moves", [](World& w) { w.Find("Holder")->transform().SetPosition(Vec3(21.2f, 0, 0)); }},
      {"volume's parent grows", [](World& w) { w.Find("Holder")->transform().SetLocalScale(Vec3(2.5f, 1, 1)); }},
      {"volume hangs under another object",
       [](World& w) { w.Find("Holder/Volume")->transform().SetParent(&w.Find("Other")->transform(), false); }},
      {"body grows", [&](World& w) { collider(w, "Body")->radius = 1.1f; }},
      {"body moves", [](World& w) { w.Find("Body")->transform().SetPosition(Vec3(21.3f, 0, 0)); }},
      {"a second volume stops being a volume and becomes a body",
       [&](World& w) { collider(w, "Other")->isTrigger = false; }},
      {"the floor cells shrink as the body steps in",
       [](World& w) {
         // Both changes fall between the same two steps, so the body has to be found by its new
         // position in cells of the new size.
         w.Service<PhysicsWorld>().SetCellSize(0.25f);
         w.Find("Body")->transform().SetPosition(Vec3(21.3f, 0, 0));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    // Body at x = 22 (r 0.4), volume 2 wide at x = 20: 0.6 apart, then a change closes the gap. "Other" is a
    // volume at x = 20.9 that is not seen until it is turned into a body.
    std::vector<std::string> objects = {
        R"({"name":"Holder","position":[20,0,0],"children":[)" + ObjectJson("Volume", "[0,0,0]", kBoxVolume, kSpy) +
            "]}",
        ObjectJson("Body", "[22,0,0]", R"({"shape":"sphere","radius":0.4})"),
        ObjectJson("Other", "[20.9,0,0]", R"({"shape":"sphere","radius":0.1,"isTrigger":true})")};
    // Far-off bodies, so volumes look bodies up in the floor cells rather than test them all.
    for (int i = 0; i < 40; ++i)
      objects.push_back(ObjectJson("Far" + std::to_string(i), "[" + std::to_string(100 + 3 * i) + ",0,50]", kGuestBody));
    Load(SceneJson(objects));
    // Steps at rest before the change, so that a shape kept from an earlier step would show up as
    // a missing enter. The assertion after it makes sure the gap was open.
    Physics(3);
    TriggerSpy* spy = Spy("Holder/Volume");
    ASSERT_EQ(spy->Count(TriggerKind::enter), 0);
    c.change(world());
    Physics(1);
    // The change must be seen in the very next step, and by one body only: a second enter would
    // mean that "Other" was also taken for a body.
    EXPECT_EQ(spy->Count(TriggerKind::enter), 1);
  }
}

// The same seed gives the same reports and the same positions, step by step.
TEST_F(Triggers, RunsAreDeterministic) {
  // Builds the whole world from the seed, drawing each value from the world's own generator, so
  // adding or moving a draw changes everything after it. Two runs are compared rather than a
  // stored log, as C++ leaves the evaluation order of the constructor arguments open.
  auto run = [this](std::vector<TriggerRecord>& log, std::vector<Vec3>& positions) {
    WorldOptions options;
    options.seed = 7;
    Reset(options);
    Load(R"({"objects":[]})");
    Random& rnd = world().random();
    for (int i = 0; i < 12; ++i) {
      Object* v = world().CreateObject("V" + std::to_string(i));
      v->transform().SetPosition(Vec3(rnd.Range(-6.0f, 6.0f), 0, rnd.Range(-6.0f, 6.0f)));
      v->transform().SetRotation(Math::Euler(0, rnd.Range(0.0f, 90.0f), 0));
      auto* c = v->AddComponent<Collider>();
      c->isTrigger = true;
      c->shape = ColliderShape(rnd.Range(0, 4));
      c->size = Vec3(rnd.Range(0.5f, 3.0f), 2, rnd.Range(0.5f, 3.0f));
      v->AddComponent<TriggerSpy>();
    }
    for (int i = 0; i < 60; ++i) {
      Object* b = world().CreateObject("B" + std::to_string(i));
      b->transform().SetPosition(Vec3(rnd.Range(-8.0f, 8.0f), 0.9f, rnd.Range(-8.0f, 8.0f)));
      auto* c = b->AddComponent<Collider>();
      c->shape = ColliderShape::capsule;
      c->radius = 0.3f;
      c->height = 1.8f;
      auto* r = b->AddComponent<Rigidbody>();
      // Without gravity the bodies keep their height of 0.9, half the capsule's, and go on
      // crossing the volumes.
      r->useGravity = false;
      r->drag = 0.2f;
      r->velocity = Vec3(rnd.Range(-2.0f, 2.0f), 0, rnd.Range(-2.0f, 2.0f));
    }
    sharedTriggerLog = &log;
    for (int s = 0; s < 150; ++s) {
      // One step at a time, so positions are taken after each step: 150 steps of 60 bodies give
      // 9000 per run.
      Physics(1);
      world().ForEach<Rigidbody>([&](Rigidbody& r) { positions.push_back(r.transform().position()); });
    }
    sharedTriggerLog = nullptr;
  };
  std::vector<TriggerRecord> log1, log2;
  std::vector<Vec3> pos1, pos2;
  run(log1, pos1);
  run(log2, pos2);
  // Guards against two empty or nearly empty logs passing as equal.
  EXPECT_GT(log1.size(), 100u);
  // Must stop the test on failure, because the loop below indexes both logs by the length of the
  // first.
  ASSERT_EQ(log1.size(), log2.size());
  for (size_t i = 0; i < log1.size(); ++i) ASSERT_EQ(log1[i], log2[i]) << "first difference at record " << i;
  EXPECT_EQ(pos1, pos2);
}

}  // namespace
}  // namespace orbit::test
