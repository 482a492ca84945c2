// Scene instances: objects written once as a template or prefab file, placed many times with overrides.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "WorldFixture.h"

namespace orbit::test {
namespace {

// Checks that a scene entry with "instance" expands into the same objects as a copy written out by
// hand, with its "set" overrides applied to that copy alone. Part supplies plain, text, reference
// and list fields to override, and Spawner holds a prefab reference for copies made at run time.
// Scene() wraps an object list and a template list into one scene text, which the tests load and
// then compare through lookups by path or a text dump. The parameterized suite at the end sends
// broken entries through LoadError and checks what the message mentions.
class Part : public Behaviour {
  ORBIT_TYPE(Part)
  int count = 0;
  std::string label;
  Ref<Transform> link;
  std::vector<Ref<Transform>> links;
};
void Part::Describe(TypeBuilder<Part>& t) {
  t.Field("count", &Part::count).Field("label", &Part::label).Field("link", &Part::link).Field("links", &Part::links);
}
ORBIT_REGISTER(Part);

class Spawner : public Behaviour {
  ORBIT_TYPE(Spawner)
  Prefab<Part> prefab;
};
void Spawner::Describe(TypeBuilder<Spawner>& t) { t.Field("prefab", &Spawner::prefab); }
ORBIT_REGISTER(Spawner);

// A desk: a part whose links point into its own copy ("." is the copy's root), a top, and a pile with two packs.
constexpr const char* kDesk = R"({"name": "Desk", "behaviours": [{"type": "Part", "fields":
    {"count": 1, "label": "desk", "link": "Top", "links": ["Pile/Pack_0", "Pile/Pack_1"]}}],
  "children": [
    {"name": "Top", "position": [0, 1, 0], "behaviours": [{"type": "Part", "fields": {"link": "."}}]},
    {"name": "Pile", "children": [{"name": "Pack_0"}, {"name": "Pack_1", "active": false}]}]})";

// The default template list holds just the desk, so a caller that passes its own list must put
// kDesk into it again if it still places desks.
std::string Scene(const std::string& objects, const std::string& templates = std::string("[") + kDesk + "]") {
  return R"({"templates": )" + templates + R"(, "objects": )" + objects + "}";
}

class SceneInstanceTest : public WorldTest {
protected:
  // Takes only the "objects" part of the dump, so whatever else the dump holds stays out of the
  // comparison.
  std::string DumpText() { return world().Dump()["objects"].dump(); }
  // The scene is registered as "Bad" because the expected messages quote that name. A scene that
  // loads by mistake yields "(loaded)", which contains none of the expected mentions, so the case
  // fails with that text shown.
  std::string LoadError(const std::string& json) {
    world().RegisterSceneSource("Bad", json);
    try {
      world().LoadSceneNow("Bad");
    } catch (const SceneError& e) {
      return e.what();
    }
    return "(loaded)";
  }
};

// The same two desks written out by hand and as instances load into the same objects in the same order.
TEST_F(SceneInstanceTest, InstancesLoadExactlyAsTheHandWrittenCopies) {
  // Here every reference is a full path from the scene root, such as "Hotel/Desk1/Top", where the
  // template says just "Top". Desk1 keeps the template's values, while Desk2 differs in the places
  // that the "set" of the second version names.
  const std::string byHand = Scene(R"([{"name": "Hotel", "children": [
    {"name": "Desk1", "position": [-6, 0, 0], "behaviours": [{"type": "Part", "fields":
      {"count": 1, "label": "desk", "link": "Hotel/Desk1/Top", "links": ["Hotel/Desk1/Pile/Pack_0", "Hotel/Desk1/Pile/Pack_1"]}}],
     "children": [
      {"name": "Top", "position": [0, 1, 0], "behaviours": [{"type": "Part", "fields": {"link": "Hotel/Desk1"}}]},
      {"name": "Pile", "children": [{"name": "Pack_0"}, {"name": "Pack_1", "active": false}]}]},
    {"name": "Desk2", "active": false, "position": [6, 0, 0], "rotation": [0, 90, 0], "behaviours": [{"type": "Part", "fields":
      {"count": 3, "label": "desk", "link": "Marker", "links": ["Hotel/Desk2/Pile/Pack_0", "Hotel/Desk2/Pile/Pack_1"]}}],
     "children": [
      {"name": "Top", "position": [0, 2, 0], "behaviours": [{"type": "Part", "fields": {"link": "Hotel/Desk2", "label": "top"}}]},
      {"name": "Pile", "children": [{"name": "Pack_0"}, {"name": "Pack_1", "active": true}]}]}]},
    {"name": "Marker"}])");
  // The part of a "set" key before the last slash picks an object below the copy's root, and the
  // rest is either an object key ("Top/position") or a behaviour field ("Top/Part.label").
  // "Part.count" has no slash, so it lands on the desk itself. The leading slash in "/Marker"
  // leaves the copy and starts at the scene root.
  const std::string asInstances = Scene(R"([{"name": "Hotel", "children": [
    {"instance": "Desk", "name": "Desk1", "position": [-6, 0, 0]},
    {"instance": "Desk", "name": "Desk2", "active": false, "position": [6, 0, 0], "rotation": [0, 90, 0],
     "set": {"Part.count": 3, "Part.link": "/Marker", "Top/position": [0, 2, 0], "Top/Part.label": "top",
             "Pile/Pack_1/active": true}}]},
    {"name": "Marker"}])");
  Load(byHand);
  // Kept as text, so it does not depend on the first world's objects once Reset has run.
  const std::string expected = DumpText();
  Reset();
  Load(asInstances);
  // Comparing text makes the order of the objects count as well as their values.
  EXPECT_EQ(DumpText(), expected);
  // "." and every other path inside the copy start at the instance root.
  EXPECT_EQ(Get<Part>("Hotel/Desk2/Top")->link.Get(), &Find("Hotel/Desk2")->transform());
  // The template's own "Top" must have given way to the override, and Marker comes after the desks
  // in the scene, so the path has to reach an object listed later.
  EXPECT_EQ(Get<Part>("Hotel/Desk2")->link.Get(), &Find("Marker")->transform());
  // The template itself is untouched by the overrides.
  EXPECT_EQ(world().FindTemplate("Desk")->definition["children"][0]["position"], Json::parse("[0, 1, 0]"));
}

// Prefab files live under scenes/ and are named by their path; templates and prefabs may nest and chain.
TEST_F(SceneInstanceTest, PrefabFilesNestedInstancesAndChainsExpand) {
  namespace fs = std::filesystem;
  // The process id keeps test processes that run at the same time out of each other's directory.
  const fs::path assets = fs::temp_directory_path() / ("orbit-instances-" + std::to_string(::getpid()));
  fs::create_directories(assets / "scenes" / "prefabs");
  // The temporary stream is closed at the end of this statement, so the whole file is on disk
  // before the load reads it.
  std::ofstream(assets / "scenes" / "prefabs" / "Lamp.json")
      << R"({"comment": "a lamp", "name": "Lamp", "behaviours": [{"type": "Part", "fields": {"label": "lamp", "link": "Bulb"}}],
            "children": [{"name": "Bulb", "position": [0, 2, 0]}]})";
  WorldOptions o;
  o.assetDir = assets.string();
  // The asset directory must be set before the load below, because "prefabs/Lamp" has no
  // registered source and comes from the file.
  Reset(o);
  // A lamp stand holds a lamp instance; the bright stand is the stand with its lamp's label changed.
  world().RegisterSceneSource("prefabs/Stand", R"({"name": "Stand", "children": [
      {"instance": "prefabs/Lamp", "position": [0, 1, 0]}, {"name": "Foot"}]})");
  // The lamp inside the stand is given no name of its own, so it takes "Lamp" from its prefab, and
  // that is the name the override keys use. Stand2 goes through two steps: BrightStand is an
  // instance of prefabs/Stand, which in turn holds an instance of prefabs/Lamp.
  Load(Scene(R"([{"instance": "prefabs/Lamp", "name": "Lamp1"},
                 {"instance": "prefabs/Stand", "name": "Stand1", "set": {"Lamp/Bulb/position": [0, 3, 0], "Lamp/Part.link": "."}},
                 {"instance": "BrightStand", "name": "Stand2", "position": [5, 0, 0]},
                 {"name": "Maker", "behaviours": [{"type": "Spawner", "fields": {"prefab": "@prefabs/Lamp"}}]}])",
             R"([{"name": "BrightStand", "instance": "prefabs/Stand", "set": {"Lamp/Part.label": "bright"}}])"));
  // Removed before the checks, so a failed assertion cannot leave the directory behind. The
  // run-time copy further down therefore has to work from what the load already read.
  fs::remove_all(assets);

  EXPECT_EQ(Get<Part>("Lamp1")->label, "lamp");
  EXPECT_EQ(Get<Part>("Lamp1")->link.Get(), &Find("Lamp1/Bulb")->transform());
  // A path handed into the nested lamp resolves below the lamp.
  EXPECT_EQ(Get<Part>("Stand1/Lamp")->link.Get(), &Find("Stand1/Lamp")->transform());
  // The lamp sits at height 1 in the stand and the override puts the bulb at 3 above it, which
  // makes 4. With the prefab's own 2 it would be 3.
  EXPECT_FLOAT_EQ(Find("Stand1/Lamp/Bulb")->transform().position().y, 4.0f);
  EXPECT_NE(Find("Stand1/Foot"), nullptr);
  EXPECT_EQ(Find("Stand2")->name, "Stand2");
  EXPECT_EQ(Get<Part>("Stand2/Lamp")->label, "bright");
  EXPECT_EQ(Get<Part>("Stand2/Lamp")->link.Get(), &Find("Stand2/Lamp/Bulb")->transform());
  // Lamp and bulb add nothing along x, so the 5 comes from the position of Stand2 alone.
  EXPECT_FLOAT_EQ(Find("Stand2/Lamp/Bulb")->transform().position().x, 5.0f);

  // The prefab file also serves copies made at run time, references and all.
  Part* made = world().Instantiate(Get<Spawner>("Maker")->prefab, Vec3(1, 0, 0), Quat(1, 0, 0, 0));
  ASSERT_NE(made, nullptr);
  // Other lamps in the scene have a Bulb too, so this compares with the child of the new copy
  // itself.
  EXPECT_EQ(made->link.Get(), &made->gameObject().transform().children()[0]->gameObject().transform());
  // The copy is placed at height 0 and its bulb is 2 above it.
  EXPECT_FLOAT_EQ(made->link.Get()->position().y, 2.0f);
}

// A copy of a template made at run time may contain an instance, and reach the scene with '/'.
TEST_F(SceneInstanceTest, RunTimeCopiesExpandInstancesAndReachTheSceneWithASlash) {
  // This template list replaces the default one, so the desk is added by hand for the instance
  // inside Crate.
  Load(Scene(R"([{"name": "Goal"}, {"name": "Maker", "behaviours": [{"type": "Spawner", "fields": {"prefab": "@Crate"}}]}])",
             std::string("[") + kDesk + R"(, {"name": "Crate", "behaviours": [{"type": "Part", "fields": {"link": "/Goal"}}],
                "children": [{"instance": "Desk", "name": "Inner", "set": {"Part.label": "inner"}}]}])"));
  Part* crate = world().Instantiate(Get<Spawner>("Maker")->prefab, Vec3(0), Quat(1, 0, 0, 0));
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(crate->link.Get(), &Find("Goal")->transform());
  // The call gave no name, so the copy is found at the scene root under its template's name.
  Object* inner = Find("Crate/Inner");
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->GetComponent<Part>()->label, "inner");
  // The desk's "Top" is looked up below Inner, the nearest instance root, and not below Crate,
  // which has no such child.
  EXPECT_EQ(inner->GetComponent<Part>()->link.Get(), &Find("Crate/Inner/Top")->transform());
}

// Two templates of one name in a scene, in one file or across its fragments, used to replace each other silently.
TEST_F(SceneInstanceTest, ATemplateNameDefinedTwiceIsAnErrorNamingFileAndName) {
  const std::string other = R"({"name": "Desk", "children": [{"name": "Drawer"}]})";
  world().RegisterSceneSource("Frag", R"({"templates": [)" + other + "]}");
  world().RegisterSceneSource("prefabs/Desk", kDesk);
  struct Case {
    std::string scene;
    std::vector<std::string> mentions;
  } cases[] = {
      {Scene("[]", std::string("[") + kDesk + ", " + other + "]"),
       {"scene \"Bad\": template \"Desk\" is defined twice in this file"}},
      {R"({"include": ["Frag"], "templates": [)" + std::string(kDesk) + R"(], "objects": []})",
       {"scene \"Frag\": template \"Desk\" is defined twice (first in scene \"Bad\")"}},
      {Scene("[]", std::string("[") + R"({"name": "prefabs/Desk"})" + "]"),
       {"scene \"Bad\"", "template \"prefabs/Desk\" has the name of a prefab file"}},
  };
  for (const Case& c : cases) {
    // A template of an earlier scene under the same name stays as it was.
    Load(Scene(R"([{"instance": "Desk", "name": "D"}])"));
    const std::string message = LoadError(c.scene);
    for (const std::string& m : c.mentions) EXPECT_NE(message.find(m), std::string::npos) << message;
    ASSERT_NE(world().FindTemplate("Desk"), nullptr);
    EXPECT_EQ(world().FindTemplate("Desk")->definition["children"].size(), 2u) << "the earlier scene's template was replaced";
  }
  // The same name in two scenes loaded one after the other is the later scene's template, as before.
  world().RegisterSceneSource("Next", Scene("[]", "[" + other + "]"));
  world().LoadSceneNow("Next");
  EXPECT_EQ(world().FindTemplate("Desk")->definition["children"].size(), 1u);
}

// A character wears a look written once: its own behaviours come first on the copy's root, their references
// resolve inside the copy, and "set" reaches them like the template's own.
TEST_F(SceneInstanceTest, AnInstanceAddsItsOwnBehavioursAheadOfTheTemplates) {
  Load(Scene(R"([{"instance": "Desk", "name": "Clerk", "behaviours": [{"type": "Spawner"},
                   {"type": "Part", "fields": {"label": "clerk", "link": "Pile"}}], "set": {"Spawner.prefab": "@Desk"}}])"));
  Object& clerk = *Find("Clerk");
  ASSERT_EQ(clerk.behaviours().size(), 3u);
  EXPECT_NE(dynamic_cast<Spawner*>(clerk.behaviours()[0].get()), nullptr);
  auto* own = dynamic_cast<Part*>(clerk.behaviours()[1].get());
  auto* look = dynamic_cast<Part*>(clerk.behaviours()[2].get());
  ASSERT_TRUE(own && look);
  EXPECT_EQ(own->label, "clerk");
  EXPECT_EQ(own->link.Get(), &Find("Clerk/Pile")->transform());
  EXPECT_EQ(look->label, "desk");
  EXPECT_TRUE(Get<Spawner>("Clerk")->prefab);
}

// The objects text goes through Scene() with the default templates, so each case can place a desk.
struct BadInstance {
  const char* name;
  std::string objects;
  std::vector<std::string> mentions;  // every one appears in the message
};
// GoogleTest picks this overload up by its argument type and shows the case name instead of the
// raw bytes of the struct.
void PrintTo(const BadInstance& c, std::ostream* os) { *os << c.name; }

class BadInstanceTest : public SceneInstanceTest, public ::testing::WithParamInterface<BadInstance> {};

TEST_P(BadInstanceTest, TheMessageNamesTheInstanceTheTemplateAndTheField) {
  world().RegisterSceneSource("prefabs/Broken", "{not json");
  world().RegisterSceneSource("prefabs/BadRef", R"({"name": "BadRef", "behaviours": [{"type": "Part", "fields": {"link": "Nowhere"}}]})");
  world().RegisterSceneSource("prefabs/Loop", R"({"name": "Loop", "instance": "prefabs/Loop"})");
  // Two copies of the one below at each of 17 levels: a few hundred bytes that would build 2^18 objects.
  world().RegisterSceneSource("prefabs/Twice0", R"({"name": "Leaf"})");
  for (int k = 1; k <= 17; ++k) {
    const std::string below = "prefabs/Twice" + std::to_string(k - 1);
    world().RegisterSceneSource("prefabs/Twice" + std::to_string(k),
                                R"({"name": "T", "children": [{"instance": ")" + below + R"(", "name": "A"},
                                                              {"instance": ")" + below + R"(", "name": "B"}]})");
  }
  const std::string message = LoadError(Scene(GetParam().objects));
  for (const std::string& m : GetParam().mentions) EXPECT_NE(message.find(m), std::string::npos) << message;
  // A bad scene leaves nothing behind.
  EXPECT_EQ(world().objectCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Instances, BadInstanceTest,
    ::testing::Values(
        BadInstance{"unknownTemplate", R"([{"instance": "Sofa", "name": "S"}])",
                    {"scene \"Bad\"", "object \"S\"", "no template named \"Sofa\""}},
        BadInstance{"missingPrefabFile", R"([{"instance": "prefabs/Sofa"}])",
                    {"prefab file", "prefabs/Sofa.json", "cannot be read"}},
        BadInstance{"prefabNotJson", R"([{"instance": "prefabs/Broken"}])", {"prefab file", "\"prefabs/Broken\"", "not valid JSON"}},
        BadInstance{"prefabOutsideScenes", R"([{"instance": "../secrets"}])", {"bad prefab name \"../secrets\""}},
        BadInstance{"instanceNotAName", R"([{"instance": 3, "name": "N"}])", {"object \"N\"", "must name a template"}},
        BadInstance{"unknownKey", R"([{"instance": "Desk", "name": "D", "children": []}])",
                    {"object \"D\"", "unknown key \"children\"", "instance of \"Desk\""}},
        BadInstance{"behavioursNotAList", R"([{"instance": "Desk", "name": "D", "behaviours": {}}])",
                    {"object \"D\"", "\"behaviours\" must be an array"}},
        BadInstance{"setNotAnObject", R"([{"instance": "Desk", "set": []}])", {"object \"Desk\"", "\"set\" must be an object"}},
        BadInstance{"missingObject", R"([{"name": "H", "children": [{"instance": "Desk", "name": "D", "set": {"Pile/Pack_9/active": true}}]}])",
                    {"object \"H/D\"", "field \"Pile/Pack_9/active\"", "no object \"Pile/Pack_9\"", "instance of \"Desk\""}},
        BadInstance{"missingBehaviour", R"([{"instance": "Desk", "set": {"Pile/Part.count": 2}}])",
                    {"field \"Pile/Part.count\"", "has no Part behaviour"}},
        BadInstance{"unknownField", R"([{"instance": "Desk", "set": {"Part.size": 2}}])",
                    {"field \"Part.size\"", "Part has no field \"size\""}},
        BadInstance{"unknownType", R"([{"instance": "Desk", "set": {"Sofa.size": 2}}])", {"unknown behaviour type \"Sofa\""}},
        BadInstance{"badProperty", R"([{"instance": "Desk", "set": {"Top/colour": 2}}])",
                    {"field \"Top/colour\"", "ends in an object key or \"Type.field\""}},
        BadInstance{"badValue", R"([{"instance": "Desk", "name": "D", "set": {"Top/Part.count": "many"}}])",
                    {"object \"D/Top\"", "field \"count\"", "instance of \"Desk\" from scene \"Bad\""}},
        BadInstance{"badReferenceInPrefab", R"([{"name": "H", "children": [{"instance": "prefabs/BadRef", "name": "R"}]}])",
                    {"object \"H/R\"", "field \"link\"", "no object at path \"Nowhere\"", "instance of \"prefabs/BadRef\""}},
        BadInstance{"selfNesting", R"([{"instance": "prefabs/Loop"}])", {"nest too deep"}},
        BadInstance{"doublingTemplates", R"([{"name": "Top", "children": [{"instance": "prefabs/Twice17"}]}])",
                    {"scene \"Bad\"", "more than 50000 objects", "template \"prefabs/Twice17\""}}));

}  // namespace
}  // namespace orbit::test
