// Scenes as data: loading by name after the frame, persistent objects, clear errors for bad files.
#include <gtest/gtest.h>

#include "Spy.h"
#include "WorldFixture.h"
#include "platform/Singleton.h"
#include "platform/Types.h"

namespace orbit::test {
namespace {

// A behaviour that outlives its scene. The first copy to wake claims the shared instance, and a
// later copy has to give way to it.
class Keeper : public Behaviour {
  ORBIT_TYPE(Keeper)
  static inline Instance<Keeper> instance;
  int value = 0;
  Ref<Transform> source;
  void Awake() override { ClaimPersistentInstance(*this, instance); }
};
void Keeper::Describe(TypeBuilder<Keeper>& t) { t.Field("value", &Keeper::value).Field("source", &Keeper::source); }
ORBIT_REGISTER(Keeper);

// The counterpart of Keeper for one level: each newly loaded scene's Hub takes over the shared
// instance.
class Hub : public Behaviour {
  ORBIT_TYPE(Hub)
  static inline Instance<Hub> instance;
  void Awake() override { ClaimLevelInstance(*this, instance); }
};
void Hub::Describe(TypeBuilder<Hub>&) {}
ORBIT_REGISTER(Hub);

enum class Mood { calm, busy };
}  // namespace
}  // namespace orbit::test
namespace orbit {
// The macro is used directly in orbit, so the test namespaces are closed before it and reopened
// after. The names follow the order of the enumerators; swapping them would make "busy" load as
// calm.
ORBIT_ENUM_NAMES(test::Mood, "calm", "busy");
}
namespace orbit::test {
namespace {
// Holds one field of each plain kind, so a single behaviour can serve both the bad-value cases and
// the round trip through load and dump.
class Typed : public Behaviour {
  ORBIT_TYPE(Typed)
  int count = 0;
  float speed = 0;
  bool on = false;
  std::string text;
  Vec3 where{0};
  Mood mood = Mood::calm;
};
void Typed::Describe(TypeBuilder<Typed>& t) {
  // The dump lists fields in the order given here, and a test compares its exact text, so
  // reordering these lines breaks that test.
  t.Field("count", &Typed::count)
      .Field("speed", &Typed::speed)
      .Field("on", &Typed::on)
      .Field("text", &Typed::text)
      .Field("where", &Typed::where)
      .Field("mood", &Typed::mood);
}
ORBIT_REGISTER(Typed);

// The path "Keep/Src" starts at the scene's root and leads to the Keeper's own child. Loading this
// scene twice therefore puts two objects on the same path for a while, which the persistence test
// relies on.
constexpr const char* kBoot =
    R"({"objects":[{"name":"Keep","behaviours":[{"type":"Keeper","fields":{"value":7,"source":"Keep/Src"}}],
                    "children":[{"name":"Src"}]},
                   {"name":"Local","behaviours":[{"type":"Spy","fields":{"label":"boot"}},{"type":"Hub"}]}]})";
constexpr const char* kLevel = R"({"objects":[{"name":"LevelThing","behaviours":[{"type":"Spy","fields":{"label":"lvl"}},{"type":"Hub"}]}]})";

class SceneTest : public WorldTest {
protected:
  // The scenes are only registered here, as text under a name; each test decides which to load and
  // when.
  void SetUp() override {
    WorldTest::SetUp();
    Journal().clear();
    world().RegisterSceneSource("Boot", kBoot);
    world().RegisterSceneSource("Level", kLevel);
  }
};

TEST_F(SceneTest, LoadingCompletesAfterTheFrameAndPersistentObjectsSurvive) {
  world().LoadSceneNow("Boot");
  Step();
  Hub* bootHub = Hub::instance.Get();
  ASSERT_NE(bootHub, nullptr);
  // Unlike LoadSceneNow, this call only asks for the change. The old scene stays active until the
  // next Step finishes its frame.
  world().LoadScene("Level");
  EXPECT_NE(Find("Local"), nullptr);  // still the old scene for the rest of this frame
  EXPECT_EQ(world().activeScene(), "Boot");
  Step();
  EXPECT_EQ(world().activeScene(), "Level");
  EXPECT_EQ(Find("Local"), nullptr);
  ASSERT_NE(Find("LevelThing"), nullptr);
  EXPECT_NE(Find("Keep"), nullptr);
  EXPECT_EQ(Hub::instance.Get(), Get<Hub>("LevelThing"));  // the per-level one changed with the scene
  // Coming back to the boot scene: its fresh copy of the persistent object destroys itself before it starts.
  Keeper* first = Keeper::instance.Get();
  // Marks the survivor: a fresh copy from the file would hold 7, so 42 later proves that the
  // original object was kept.
  first->value = 42;
  world().LoadScene("Boot");
  // The first step ends with the load, and the second runs a whole frame of the reloaded scene, so
  // the surplus copy is gone before the count.
  Step(2);
  EXPECT_EQ(Keeper::instance.Get(), first);
  // The fresh copy's path named its own child, not the survivor's, even though both are called Keep/Src.
  EXPECT_EQ(first->source.Get(), &first->gameObject().transform().children()[0]->gameObject().transform());
  // Counting live Keepers catches a duplicate that the shared instance alone would hide, since it
  // could point to the first while a second still lived.
  int keepers = 0;
  world().ForEach<Keeper>([&](Keeper& k) {
    ++keepers;
    EXPECT_EQ(k.value, 42);
  });
  EXPECT_EQ(keepers, 1);
}

TEST_F(SceneTest, UnknownScenesAreClearErrors) {
  // An unknown name fails at the call itself, even though the load would only happen after the
  // frame. The caller learns of it where the mistake was made.
  EXPECT_THROW(world().LoadScene("Nowhere"), SceneError);
  EXPECT_THROW(world().LoadSceneNow("../etc/passwd"), SceneError);
  try {
    world().LoadScene("Nowhere");
  } catch (const SceneError& e) {
    EXPECT_STREQ(e.what(), "unknown scene \"Nowhere\"");
  }
}

TEST_F(SceneTest, BadSceneFilesNameTheFileObjectAndField) {
  // The second text is only a part of the message, so a case can check the object and field
  // without repeating the whole sentence.
  struct Case {
    const char* json;
    const char* expected;
  };
  // The integer cases lie just outside 32 bits: narrowed without a check, 4294967296 would become
  // 0 and -2147483649 would become 2147483647. The text is registered as "Bad", so the case that
  // includes "Bad" includes itself. The "set" cases use paths with and without a leading slash,
  // and each fails at a different step: no such object, no such behaviour, no such field, or a key
  // without the slash before the type.
  const Case cases[] = {
      {R"({"objects":[{"name":"A","behaviours":[{"type":"Nope"}]}]})", "object \"A\": unknown behaviour type \"Nope\""},
      {R"({"objects":[{"name":"A","behaviours":[{"type":"Typed","fields":{"cnt":1}}]}]})",
       "object \"A\": field \"cnt\": behaviour Typed has no field \"cnt\""},
      {R"({"objects":[{"name":"A","children":[{"name":"B","behaviours":[{"type":"Typed","fields":{"count":"x"}}]}]}]})",
       "object \"A/B\": field \"count\": expected an integer"},
      {R"({"objects":[{"name":"A","behaviours":[{"type":"Typed","fields":{"mood":"angry"}}]}]})",
       "field \"mood\": unknown value \"angry\""},
      {R"({"objects":[{"name":"A","behaviours":[{"type":"Typed","fields":{"where":[1,2]}}]}]})",
       "field \"where\": expected an array of 3 numbers"},
      {R"({"objects":[{"name":"A","behaviours":[{"type":"Holder2"}]}]})", "unknown behaviour type"},
      {R"({"objects":[{"name":"A","colour":"red"}]})", "object \"A\": unknown key \"colour\""},
      {R"({"objects":[{"name":"A"}], "extra":1})", "unknown key \"extra\""},
      {R"({"objects":[{"tag":"x"}]})", "needs a non-empty \"name\""},
      {R"({"objects":[ {"name":"A",} ]})", "not valid JSON (line 1, column "},
      {R"({"objects":[{"name":"A","behaviours":[{"type":"Typed","fields":{"count":4294967296}}]}]})",
       "field \"count\": integer 4294967296 out of range"},
      {R"({"objects":[{"name":"A","behaviours":[{"type":"Typed","fields":{"count":-2147483649}}]}]})",
       "out of range"},
      {R"({"include":["Bad"]})", "included twice"},
      {R"({"include":["../../secret"]})", "bad include name"},
      {R"({"objects":[{"name":"A"}],"set":{"/B/Keeper.value":1}})", "field \"/B/Keeper.value\": no object at path \"/B\""},
      {R"({"objects":[{"name":"A"}],"set":{"/A/Keeper.value":1}})", "object \"A\": field \"/A/Keeper.value\": the object has no Keeper"},
      {R"({"objects":[{"name":"A","behaviours":[{"type":"Typed"}]}],"set":{"A/Typed.cnt":1}})",
       "object \"A\": field \"A/Typed.cnt\": behaviour Typed has no field \"cnt\""},
      {R"({"objects":[{"name":"A"}],"set":{"A.count":1}})", "an object path, then /Type.field"},
  };
  for (const Case& c : cases) {
    // A new world for each case keeps the object count meaningful: anything counted at the end was
    // left by this scene alone.
    World w;
    w.RegisterSceneSource("Bad", c.json);
    try {
      w.LoadSceneNow("Bad");
      ADD_FAILURE() << "no error for " << c.json;
    } catch (const SceneError& e) {
      std::string msg = e.what();
      // Checked for every case, so each kind of error has to name the scene as well as its own
      // detail.
      EXPECT_NE(msg.find("scene \"Bad\""), std::string::npos) << msg;
      EXPECT_NE(msg.find(c.expected), std::string::npos) << msg;
    }
    EXPECT_EQ(w.objectCount(), 0u) << "a bad scene leaves nothing behind";
  }
}

// 10,000 nested children overflowed the stack of the object builder.
TEST_F(SceneTest, DeeplyNestedObjectsAreAClearError) {
  // Each opening piece leaves an object and its children array open, and each "]}" closes one such
  // pair. The last "]}" closes the outer list and object, so the text is valid JSON and only its
  // depth of 10,000 can be refused.
  std::string json = R"({"objects":[)";
  for (int i = 0; i < 10000; ++i) json += R"({"name":"N","children":[)";
  for (int i = 0; i < 10000; ++i) json += "]}";
  json += "]}";
  World w;
  w.RegisterSceneSource("Deep", json);
  try {
    w.LoadSceneNow("Deep");
    ADD_FAILURE() << "no error";
  } catch (const SceneError& e) {
    EXPECT_NE(std::string(e.what()).find("nest deeper than 64 levels"), std::string::npos) << e.what();
  }
  // The refusal must come before any object stays in the world, even though the first 64 levels
  // are within the limit.
  EXPECT_EQ(w.objectCount(), 0u);
}

TEST_F(SceneTest, FieldsOfEveryKindLoadAndDump) {
  Load(R"({"objects":[{"name":"A","tag":"Player","behaviours":[{"type":"Typed","fields":{
      "count":3,"speed":3.3,"on":true,"text":"hi","where":[1,2,3],"mood":"busy"}}]}]})");
  Json d = world().DumpObject(*Find("A"));
  // Comparing text also fixes the order of the keys and the form of the numbers. The float 3.3
  // must print as 3.3 and not as 3.2999999523, its value when widened to double, while whole
  // numbers in a vector come back as 1.0, 2.0 and 3.0.
  EXPECT_EQ(d.dump(),
            R"({"path":"A","active":true,"tag":"Player","position":[0.0,0.0,0.0],"behaviours":[{"type":"Typed",)"
            R"("enabled":true,"fields":{"count":3,"speed":3.3,"on":true,"text":"hi","where":[1.0,2.0,3.0],"mood":"busy"}}]})");
}

TEST_F(SceneTest, FragmentsJoinTheSceneAndMayReferToEachOther) {
  // Main names Part before Part is registered. That works because includes are looked up when the
  // scene loads, not when its text is registered.
  world().RegisterSceneSource("Main", R"({"include":["Part"],"objects":[{"name":"A","behaviours":[{"type":"Typed"}]}]})");
  world().RegisterSceneSource("Part", R"({"objects":[{"name":"B","children":[{"name":"C"}]}]})");
  world().LoadSceneNow("Main");
  EXPECT_NE(Find("A"), nullptr);
  EXPECT_NE(Find("B/C"), nullptr);
}

// A fragment links its objects into another's: values and references, and they win over the other's own.
TEST_F(SceneTest, AFragmentsSetGivesFieldsOfObjectsInOtherFragments) {
  // The object's own values, 1 and null, differ from what the fragment sets, so the checks below
  // can tell which side won.
  world().RegisterSceneSource("Main", R"({"include":["Part"],"objects":[
      {"name":"A","behaviours":[{"type":"Keeper","fields":{"value":1,"source":null}},{"type":"Typed"}]}]})");
  // A "set" key is an object path, a slash, then type and field. The path counts from the scene's
  // root with or without a leading slash, and both forms are used here on the same object.
  world().RegisterSceneSource("Part", R"({"objects":[{"name":"B","children":[{"name":"C"}]}],
      "set":{"/A/Keeper.value":5,"A/Keeper.source":"B/C","A/Typed.mood":"busy"}})");
  world().LoadSceneNow("Main");
  // Behaviours are dumped in the order they were written, so index 0 is the Keeper and index 1 the
  // Typed. A reference is dumped as the path of its target, hence the text "B/C".
  const Json fields = world().DumpObject(*Find("A"))["behaviours"];
  EXPECT_EQ(fields[0]["fields"]["value"], 5);
  EXPECT_EQ(fields[0]["fields"]["source"], "B/C");
  EXPECT_EQ(fields[1]["fields"]["mood"], "busy");
}

}  // namespace
}  // namespace orbit::test
