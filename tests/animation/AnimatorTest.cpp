// Animator parameters, states, dump, load checks, poses and events.
#include <gtest/gtest.h>

#include <cmath>

#include "WorldFixture.h"
#include "platform/Types.h"
#include "support/CountingAllocator.h"
#include "platform/Animator.h"
#include "platform/Physics.h"

// Runs an Animator inside small JSON scenes and checks what it does to parameters, states, child
// transforms and other behaviours. Most tests load a scene, set a parameter or play a state, let
// the world step, and then read the getters, the target's transform, the dump or a counting
// behaviour. Setters and Play show in the getters at once, while poses, motions and timed events
// need the world to step, so transforms are read after Step or RunFor. Two helper behaviours stand
// at the receiving end: one counts calls made by animation events, the other counts tagged bodies
// entering a trigger.
ORBIT_COUNTING_ALLOCATOR

namespace orbit::test {

// Receives animation events.
class AnimEventSpy : public Behaviour {
  ORBIT_TYPE(AnimEventSpy)
  int spawns = 0;
  void Spawn() { ++spawns; }
};
// Scenes find the operation by the string given here: an event's "call" with method "Spawn"
// reaches Spawn(), and the load test expects "Spwn" to be refused. Renaming the string breaks
// those scenes.
void AnimEventSpy::Describe(TypeBuilder<AnimEventSpy>& t) {
  t.Field("spawns", &AnimEventSpy::spawns).Method("Spawn", &AnimEventSpy::Spawn);
}
ORBIT_REGISTER(AnimEventSpy);

namespace {

// Body rests at y 1. While sleep is true it is turned -90 degrees about x; while Speed is above
// 0.1 it bobs up to 0.2 higher, so y stays within 1 to 1.2. Neither pose has a blendTime, which is
// why the tests expect full effect after one step.
constexpr const char* kCharacter = R"({"objects":[{"name":"Player","behaviours":[{"type":"Animator","fields":{
  "parameters":[{"name":"Speed","type":"float"},{"name":"carry","type":"bool"},{"name":"sleep","type":"bool"}],
  "states":["door","HideItem"],
  "poses":[{"target":"Player/Body","parameter":"sleep","rotation":[-90,0,0]},
           {"target":"Player/Body","parameter":"Speed","threshold":0.1,"bobHeight":0.2,"bobFrequency":2}]}}],
  "children":[{"name":"Body","position":[0,1,0]}]}]})";

class AnimatorTest : public WorldTest {
protected:
  Animator* Anim(const char* path = "Player") { return Get<Animator>(path); }
  // Dereferences the result of Find at once, so kCharacter must be loaded before this is called.
  Transform& Body() { return Find("Player/Body")->transform(); }
};

TEST(AnimatorHash, IsFnv1a) {
  // Published FNV-1a 32-bit vectors: ids must not change between runs or builds.
  struct Case {
    const char* text;
    uint32_t hash;
  };
  // Ids are held as int elsewhere in these tests, and all three expected hashes have the top bit
  // set. The cast to uint32_t compares the bits rather than a negative number with a positive one.
  for (Case c : {Case{"", 0x811c9dc5u}, Case{"a", 0xe40c292cu}, Case{"foobar", 0xbf9cf968u}})
    EXPECT_EQ(uint32_t(Animator::StringToHash(c.text)), c.hash) << c.text;
}

TEST_F(AnimatorTest, ParametersByNameAndIdAreTheSame) {
  Load(kCharacter);
  Animator& a = *Anim();
  const int speed = Animator::StringToHash("Speed");
  // Writing by name and reading by id, then the other way round, shows that both overloads reach
  // one stored value.
  a.SetFloat("Speed", 2.5f);
  EXPECT_FLOAT_EQ(a.GetFloat(speed), 2.5f);
  a.SetFloat(speed, 0.75f);
  EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 0.75f);
  a.SetBool(Animator::StringToHash("carry"), true);
  EXPECT_TRUE(a.GetBool("carry"));

  // A set of the other type is a mistake and leaves the parameter as it was.
  a.SetFloat("carry", 0.0f);
  a.SetBool("Speed", true);
  EXPECT_TRUE(a.GetBool("carry"));
  EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 0.75f);
  // Speed still holds 0.75, yet reading it as a bool gives false: a read of the wrong type yields
  // the default, not a conversion.
  EXPECT_FALSE(a.GetBool("Speed"));

  // Undeclared ones are added once, by name or id; unknown ones read as defaults.
  const size_t declared = a.parameters().size();
  a.SetBool("work", true);
  a.SetBool("work", false);
  a.SetFloat(12345, 3.0f);
  a.SetFloat(12345, 4.0f);
  // Four sets but two new entries, "work" and 12345, so the three declared parameters become five.
  // A second set must find the entry added by the first.
  EXPECT_EQ(a.parameters().size(), declared + 2);
  EXPECT_FALSE(a.GetBool("work"));
  EXPECT_FLOAT_EQ(a.GetFloat(12345), 4.0f);
  EXPECT_FLOAT_EQ(a.GetFloat("nothing"), 0.0f);
  EXPECT_FALSE(a.GetBool("nothing"));
}

TEST_F(AnimatorTest, PlayKeepsLastStateAndCounts) {
  Load(kCharacter);
  Animator& a = *Anim();
  EXPECT_EQ(a.playCount(), 0);
  EXPECT_TRUE(a.lastStateName().empty());

  // Moves the clock off zero first, so that the lastPlayTime check below cannot pass on an
  // untouched default of 0.
  RunFor(0.5);
  a.Play(Animator::StringToHash("HideItem"));  // by id; the declared name is still known
  EXPECT_EQ(a.lastStateName(), "HideItem");
  EXPECT_TRUE(a.IsLastState("HideItem"));
  EXPECT_DOUBLE_EQ(a.lastPlayTime(), world().time().time);
  a.Play("door");
  a.Play("door");
  a.Play("shipcome");  // undeclared: added
  EXPECT_EQ(a.lastStateName(), "shipcome");
  EXPECT_EQ(a.lastState(), Animator::StringToHash("shipcome"));
  EXPECT_EQ(a.PlayCount("door"), 2);
  EXPECT_EQ(a.PlayCount("HideItem"), 1);
  EXPECT_EQ(a.PlayCount("never"), 0);
  // One HideItem, two door and one shipcome. Playing the state that is already current counts
  // again.
  EXPECT_EQ(a.playCount(), 4);

  a.Play(777);  // an id with no known name
  // A hash cannot be turned back into a name, so a bare id is kept as the last state while its
  // name reads as empty.
  EXPECT_EQ(a.lastState(), 777);
  EXPECT_TRUE(a.lastStateName().empty());
  RunFor(0.25);
  EXPECT_NEAR(a.StateTime(), 0.25, 1e-4);
}

// Returns the fields of the first behaviour of that type on the object at path, or null when there
// is none, so callers can assert is_object() first. The result is a copy, which lets callers pass
// a temporary Dump() and keep what comes back.
Json FieldsOf(const Json& dump, const std::string& path, const std::string& type) {
  for (const Json& o : dump["objects"])
    if (o["path"] == path)
      for (const Json& b : o["behaviours"])
        if (b["type"] == type) return b["fields"];
  return nullptr;
}

TEST_F(AnimatorTest, DumpShowsParametersAndLastState) {
  Load(kCharacter);
  Animator& a = *Anim();
  a.SetFloat("Speed", 1.5f);
  a.SetBool("carry", true);
  a.SetFloat(42, 0.5f);
  a.Play(Animator::StringToHash("door"));
  Json f = FieldsOf(world().Dump(), "Player", "Animator");
  ASSERT_TRUE(f.is_object());
  // Declared parameters come first in scene order, including sleep, which was never set; added
  // ones follow. A parameter known only by id is written with "id" in place of "name".
  EXPECT_EQ(f["parameters"], Json::parse(R"([{"name":"Speed","type":"float","value":1.5},
    {"name":"carry","type":"bool","value":true},{"name":"sleep","type":"bool","value":false},
    {"id":42,"type":"float","value":0.5}])"));
  EXPECT_EQ(f["states"], Json::parse(R"(["door","HideItem"])"));
  EXPECT_EQ(f["lastState"], "door");
  EXPECT_EQ(f["playCount"], 1);

  a.Play(99);
  // With no name known for the state, the dump falls back to the number itself.
  EXPECT_EQ(FieldsOf(world().Dump(), "Player", "Animator")["lastState"], 99);
}

TEST_F(AnimatorTest, DeclaredParametersAndStatesAllocateNothing) {
  Load(kCharacter);
  Animator& a = *Anim();
  a.SetBool("work", true);  // the first set of an undeclared one may allocate; later ones may not
  const int speed = Animator::StringToHash("Speed");
  // Opened only after the load and the first set of "work", so the allocations of both stay out of
  // the count.
  AllocationScope scope;
  for (int i = 0; i < 100; ++i) {
    a.SetFloat(speed, float(i) * 0.01f);
    a.SetFloat("Speed", float(i) * 0.02f);
    a.SetBool("carry", i % 2 == 0);
    a.SetBool("work", i % 3 == 0);
    a.Play("door");
    // Called directly, so the posing is measured without the rest of a world step. From i = 6 on,
    // Speed is at least 0.12, above the 0.1 threshold, so the bobbing pose is active for most of
    // the loop.
    a.ApplyPoses(0.02f);
  }
  EXPECT_EQ(scope.Count(), 0);
}

TEST_F(AnimatorTest, BadDeclarationsFailAtLoadNamingTheField) {
  struct Case {
    const char* fields;
    const char* message;
  };
  // Each entry is one faulty Animator field list and a part of the message it must produce.
  // Besides misspelled keys and values, they cover rules between entries: a parameter name is
  // unique even across types, a default must match its type, and key times may not decrease, as 1
  // followed by 0.5 does.
  const Case cases[] = {
      {R"("parameters":[{"name":"Speed","type":"int"}])", "unknown value \"int\""},
      {R"("parameters":[{"type":"bool"}])", "needs a \"name\""},
      {R"("parameters":[{"name":"a","type":"bool"},{"name":"a","type":"float"}])", "declared twice"},
      {R"("parameters":[{"name":"a","type":"bool","value":1.5}])", "expected true or false"},
      {R"("poses":[{"parameter":"sleep","ofset":[0,1,0]}])", "unknown key \"ofset\""},
      {R"("poses":[{"target":"Nowhere"}])", "no object at path \"Nowhere\""},
      {R"("events":[{"state":"s","call":{"object":"A","behaviour":"AnimEventSpy","method":"Spwn"}}])",
       "no operation \"Spwn\""},
      {R"("events":[{"state":"s","call":{"object":"A","behaviour":"Animator","method":"Spawn"}}])",
       "no operation \"Spawn\""},
      {R"("motions":[{"state":"fly","keys":[{"time":1},{"time":0.5}]}])", "key times must not go back"},
      {R"("motions":[{"state":"fly","keys":[{"time":1,"positon":[0,1,0]}]}])", "unknown key \"positon\""},
      {R"("motions":[{"state":"fly","keys":[{"time":1,"ease":"bounce"}]}])", "unknown value \"bounce\""},
      {R"("motions":[{"keys":[]}])", "needs a \"state\""},
  };
  for (const Case& c : cases) {
    Reset();
    // The spy sits on the same object as the Animator, so in the event cases the object and the
    // behaviour are both found and only the method name can be at fault.
    std::string scene = std::string(R"({"objects":[{"name":"A","behaviours":[{"type":"AnimEventSpy"},{"type":"Animator","fields":{)") +
                        c.fields + "}}]}]}";
    try {
      Load(scene);
      // ADD_FAILURE records the failure and goes on, where FAIL would return and skip the
      // remaining cases.
      ADD_FAILURE() << "loaded: " << c.fields;
    } catch (const SceneError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      // The message must also name the object, so that a scene's author can find the faulty
      // declaration among many.
      EXPECT_NE(std::string(e.what()).find("object \"A\""), std::string::npos) << e.what();
    }
  }
}

TEST_F(AnimatorTest, BoolPoseTurnsTheChildAndBack) {
  Load(kCharacter);
  Step(1);
  // Taken while sleep is false, so it is the unposed rotation that the last check must get back
  // to.
  const Quat rest = Body().localRotation();
  Anim()->SetBool("sleep", true);
  Step(1);
  EXPECT_LT(Math::Angle(Body().localRotation(), Math::Euler(-90, 0, 0)), 0.01f);
  // The pose gives no offset, so turning the child must leave its height alone.
  EXPECT_FLOAT_EQ(Body().localPosition().y, 1.0f);
  // Held at full weight, a pose whose turn is changed by code turns its target to the new one.
  Step(2);
  Anim()->poses[0].rotation = Vec3(-45, 0, 0);
  Step(1);
  EXPECT_LT(Math::Angle(Body().localRotation(), Math::Euler(-45, 0, 0)), 0.01f);
  Anim()->SetBool("sleep", false);
  Step(1);
  // The return has to undo the turn in force now, -45, not the -90 first applied. Undoing -90
  // would leave Body 45 degrees past its rest.
  EXPECT_LT(Math::Angle(Body().localRotation(), rest), 0.01f);
}

TEST_F(AnimatorTest, FloatPoseBobsOnlyAboveThresholdAndReturnsToRest) {
  Load(kCharacter);
  Animator& a = *Anim();
  // Equal to the threshold, which must not be enough: the comparison is strict.
  a.SetFloat("Speed", 0.1f);  // not above the threshold
  RunFor(0.5);
  EXPECT_FLOAT_EQ(Body().localPosition().y, 1.0f);

  a.SetFloat("Speed", 2.0f);
  // Both start outside the range Body can reach, so the first frame replaces them.
  float lo = 10, hi = -10;
  for (int i = 0; i < 60; ++i) {
    Step(1);
    lo = std::min(lo, Body().localPosition().y);
    hi = std::max(hi, Body().localPosition().y);
  }
  // The bob only lifts: y never falls below its rest of 1, and over 60 frames, one second, it
  // peaks at 1 + 0.2.
  EXPECT_GE(lo, 1.0f - 1e-5f);
  EXPECT_NEAR(hi, 1.2f, 0.01f);
  // Others may move the child meanwhile; the pose only adds its own delta.
  Body().SetLocalPosition(Body().localPosition() + Vec3(3, 0, 0));
  a.SetFloat("Speed", 0.0f);
  Step(1);
  EXPECT_FLOAT_EQ(Body().localPosition().x, 3.0f);
  // Compared with a tolerance because adding and removing deltas in floats may leave a small
  // rounding error.
  EXPECT_NEAR(Body().localPosition().y, 1.0f, 1e-5f);
}

TEST_F(AnimatorTest, StatePoseBlendsOverTimeAndEndsAfterItsDuration) {
  // Two poses share one target. The first has no duration and holds until another state is played;
  // the second ends by itself after 0.5 s, although its state is still the last one played.
  Load(R"({"objects":[{"name":"Door","behaviours":[{"type":"Animator","fields":{"poses":[
      {"target":"Door/Panel","state":"door","offset":[2,0,0],"blendTime":0.5},
      {"target":"Door/Panel","state":"pop","duration":0.5,"scale":[2,2,2]}]}}],
    "children":[{"name":"Panel"}]}]})");
  Animator& a = *Get<Animator>("Door");
  Transform& panel = Find("Door/Panel")->transform();
  a.Play("door");
  RunFor(0.25);
  // Halfway through the 0.5 s blend the weight is about 0.5, so the offset of 2 shows as 1.
  EXPECT_NEAR(panel.localPosition().x, 1.0f, 0.05f);
  RunFor(0.5);
  EXPECT_FLOAT_EQ(panel.localPosition().x, 2.0f);
  a.Play("door_close");  // any other state closes it
  RunFor(1.0);
  EXPECT_FLOAT_EQ(panel.localPosition().x, 0.0f);

  a.Play("pop");
  Step(1);
  // No blendTime on this pose, so its scale is complete after a single step.
  EXPECT_FLOAT_EQ(panel.localScale().x, 2.0f);
  RunFor(0.6);
  EXPECT_FLOAT_EQ(panel.localScale().x, 1.0f);
  EXPECT_FLOAT_EQ(panel.localPosition().x, 0.0f);
}

TEST_F(AnimatorTest, EventsCallTheirOperationAfterEachPlay) {
  Load(R"({"objects":[{"name":"Spawner","behaviours":[{"type":"AnimEventSpy"}]},
    {"name":"Ship","behaviours":[{"type":"Animator","fields":{"events":[
      {"state":"shipcome","time":0.5,"call":{"object":"Spawner","behaviour":"AnimEventSpy","method":"Spawn"}}]}}]}]})");
  auto* spy = Get<AnimEventSpy>("Spawner");
  Animator& ship = *Get<Animator>("Ship");
  ship.Play("door");  // other states call nothing
  ship.Play("shipcome");
  // The event is due 0.5 s after the play, so it must fall between the checks at 0.4 s and 0.6 s.
  RunFor(0.4);
  EXPECT_EQ(spy->spawns, 0);
  RunFor(0.2);
  EXPECT_EQ(spy->spawns, 1);
  ship.Play("shipcome");
  RunFor(1.0);
  EXPECT_EQ(spy->spawns, 2);
  // Deactivating the ship midway drops its pending calls; an inactive ship schedules none.
  ship.Play("shipcome");
  Find("Ship")->SetActive(false);
  ship.Play("shipcome");
  // Activating again must bring back neither the call dropped with the ship nor the one asked for
  // while it was inactive, so the count stays at 2 instead of rising to 3 or 4.
  Find("Ship")->SetActive(true);
  RunFor(1.0);
  EXPECT_EQ(spy->spawns, 2);
  Json f = FieldsOf(world().Dump(), "Ship", "Animator");
  EXPECT_EQ(f["events"][0]["call"]["object"], "Spawner");
}

// Counts "Ship" bodies entering its trigger volume.
class ShipDock : public Behaviour {
  ORBIT_TYPE(ShipDock)
  int ships = 0;
  // Counts entries, not bodies inside: a ship that stays counts once, and one that leaves and
  // comes back counts twice.
  void OnTriggerEnter(Collider& c) override { ships += c.gameObject().tag == "Ship" ? 1 : 0; }
};
void ShipDock::Describe(TypeBuilder<ShipDock>& t) { t.Field("ships", &ShipDock::ships); }
ORBIT_REGISTER(ShipDock);

// A ship flies in over 2 s (easing out), turns as it lands, calls Spawn at 1.5 s, then stays; "fly_away" takes
// it off again.
constexpr const char* kDock = R"({"objects":[
  {"name":"Spawner","behaviours":[{"type":"AnimEventSpy"}]},
  {"name":"Point","position":[0,0,0],"behaviours":[{"type":"Collider","fields":{"isTrigger":true,"shape":"sphere","radius":1}},
                                                  {"type":"ShipDock"}]},
  {"name":"Dock","behaviours":[{"type":"Animator","fields":{
    "motions":[
      {"state":"shipcome","target":"Dock/Ship","scale":true,"keys":[
        {"time":0,"position":[-20,6,0],"rotation":[0,90,0],"scale":[0.5,0.5,0.5]},
        {"time":2,"position":[0,0.5,0],"rotation":[0,0,0],"scale":[1,1,1],"ease":"easeOut"}]},
      {"state":"fly_away","target":"Dock/Ship","rotation":false,"keys":[
        {"time":0,"position":[0,0.5,0]},{"time":1,"position":[0,10,20],"ease":"easeIn"}]}],
    "events":[{"state":"shipcome","time":1.5,"call":{"object":"Spawner","behaviour":"AnimEventSpy","method":"Spawn"}}]}}],
   "children":[{"name":"Ship","tag":"Ship","position":[-20,6,0],
     "behaviours":[{"type":"Collider","fields":{"shape":"sphere","radius":0.5}}]}]}
]})";

TEST_F(AnimatorTest, MotionsFlyTheirTargetAlongEasedKeysAndHoldTheLast) {
  Load(kDock);
  Animator& dock = *Get<Animator>("Dock");
  Transform& ship = Find("Dock/Ship")->transform();
  auto* point = Get<ShipDock>("Point");
  auto* spawner = Get<AnimEventSpy>("Spawner");
  RunFor(0.5);
  EXPECT_EQ(ship.localPosition(), Vec3(-20, 6, 0)) << "nothing moves before the state is played";
  dock.Play("shipcome");
  RunFor(1.0);
  // Eased out: at half time it has come 1 - 0.5^2 = 3/4 of the way.
  const float u = 1 - std::pow(1 - dock.StateTime() / 2, 2.0f);
  // With u near 0.75 the ship is at about x -5, y 1.875, scale 0.875 and a turn of 22.5 degrees.
  // Taking u from StateTime() ties the expected values to the time actually stepped.
  EXPECT_NEAR(ship.localPosition().x, -20 + 20 * u, 0.01f);
  EXPECT_NEAR(ship.localPosition().y, 6 - 5.5f * u, 0.01f);
  EXPECT_NEAR(ship.localScale().x, 0.5f + 0.5f * u, 0.01f);
  EXPECT_NEAR(Math::EulerAngles(ship.localRotation()).y, 90 * (1 - u), 0.5f);
  // Still more than 5 units from the point, while the two spheres touch at 1 + 0.5 = 1.5.
  EXPECT_EQ(point->ships, 0);
  EXPECT_EQ(spawner->spawns, 0);
  RunFor(0.6);
  EXPECT_EQ(spawner->spawns, 1) << "the event comes on time while it flies";
  RunFor(1.0);
  EXPECT_NEAR(glm::length(ship.localPosition() - Vec3(0, 0.5f, 0)), 0, 1e-4f);
  EXPECT_EQ(point->ships, 1) << "the ship's body really reached the point's volume";
  RunFor(1.0);
  EXPECT_NEAR(glm::length(ship.localPosition() - Vec3(0, 0.5f, 0)), 0, 1e-4f) << "it stays where it landed";

  dock.Play("fly_away");
  RunFor(0.5);
  EXPECT_NEAR(ship.localPosition().z, 20 * 0.25f, 0.5f);  // eased in: a quarter of the way at half time
  EXPECT_NEAR(Math::EulerAngles(ship.localRotation()).y, 0, 0.5f) << "rotation switched off: left as it was";
  RunFor(1.0);
  // Exact equality holds because past the last key the target is given that key's position itself.
  EXPECT_EQ(ship.localPosition(), Vec3(0, 10, 20));
  dock.Play("door");  // a state without a motion leaves it alone
  RunFor(0.5);
  EXPECT_EQ(ship.localPosition(), Vec3(0, 10, 20));
  // Played again, the flight starts over and Spawn is called again.
  dock.Play("shipcome");
  RunFor(2.5);
  EXPECT_EQ(spawner->spawns, 2);
  // Flying away took the ship out of the volume, so its second landing is a new entry.
  EXPECT_EQ(point->ships, 2);
  Json f = FieldsOf(world().Dump(), "Dock", "Animator");
  EXPECT_EQ(f["motions"][0]["keys"][1]["ease"], "easeOut");
  EXPECT_EQ(f["motions"][1]["target"], "Dock/Ship");
}

// A shuttle that starts its way from wherever it stands: played again while it hovers over the pad, it climbs
// back to its approach point first and lands again, so its body enters the pad's volume anew, and never jumps.
TEST_F(AnimatorTest, AMotionFromTheCurrentPoseCarriesOnWithoutAJump) {
  // The key at time 0 has no position: with fromCurrent the flight starts where the shuttle is. It
  // climbs to y 4 by 1 s, lands by 2 s, stands until 3 s and is gone at 4 s.
  Load(R"({"objects":[
    {"name":"Pad","behaviours":[{"type":"Collider","fields":{"isTrigger":true,"shape":"sphere","radius":1}},{"type":"ShipDock"}]},
    {"name":"Point","behaviours":[{"type":"Animator","fields":{"motions":[
      {"state":"pickupcome","target":"Point/Shuttle","fromCurrent":true,"keys":[
        {"time":0},{"time":1,"position":[0,4,0],"ease":"easeInOut"},{"time":2,"position":[0,0,0],"ease":"easeOut"},
        {"time":3,"position":[0,0,0]},{"time":4,"position":[-30,10,0],"ease":"easeIn"}]}]}}],
     "children":[{"name":"Shuttle","tag":"Ship","position":[-30,10,0],
       "behaviours":[{"type":"Collider","fields":{"shape":"sphere","radius":0.5}}]}]}]})");
  Animator& point = *Get<Animator>("Point");
  Transform& shuttle = Find("Point/Shuttle")->transform();
  auto* pad = Get<ShipDock>("Pad");
  point.Play("pickupcome");
  float worstJump = 0;
  Vec3 last = shuttle.localPosition();
  // Steps one frame at a time and keeps the largest move seen. "last" lives outside the lambda, so
  // the frame right after a replay is measured against the position before it.
  auto fly = [&](double seconds) {
    for (double t = 0; t < seconds; t += 1.0 / 60) {
      Step(1);
      worstJump = std::max(worstJump, glm::length(shuttle.localPosition() - last));
      last = shuttle.localPosition();
    }
  };
  fly(2.5);
  EXPECT_EQ(pad->ships, 1);
  EXPECT_LT(glm::length(shuttle.localPosition()), 1e-4f) << "landed";
  point.Play("pickupcome");  // a second guest while it stands on the pad
  fly(0.5);
  // Half of the climb from 0 to 4 is 2. Starting again from -30, 10, 0 would instead show in
  // worstJump as a move of over 31 units.
  EXPECT_GT(shuttle.localPosition().y, 1.5f) << "it climbs from the pad rather than from where it first started";
  fly(2.0);
  // The approach point at y 4 lies beyond the 1.5 at which the spheres touch, so the shuttle
  // leaves the volume on the way up and enters it again on landing.
  EXPECT_EQ(pad->ships, 2) << "and lands again";
  fly(2.0);
  EXPECT_EQ(shuttle.localPosition(), Vec3(-30, 10, 0)) << "then it flies away";
  // At most the fastest stretch of the flight in one frame: 31.6 units in 1 s, easing in to twice that.
  EXPECT_LT(worstJump, 1.2f);
  EXPECT_EQ(FieldsOf(world().Dump(), "Point", "Animator")["motions"][0]["fromCurrent"], true);
}

}  // namespace
}  // namespace orbit::test
