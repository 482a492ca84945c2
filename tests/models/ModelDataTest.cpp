// Loading glTF binary models: a small skinned, animated model, and every way a file can be broken.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <set>

#include <nlohmann/json.hpp>

#include "GlbBuilder.h"
#include "ScratchDir.h"
#include "platform/ModelData.h"

namespace orbit {
namespace {

using Json = nlohmann::json;
using test::GlbBuilder;

// Passing false for withBin is how the table of broken files gets a container without its binary
// chunk while the JSON still declares buffer 0.
std::vector<std::uint8_t> Glb(const Json& json, std::vector<std::uint8_t> bin, bool withBin = true) {
  return GlbBuilder::Pack(json, std::move(bin), withBin);
}

// One triangle skinned to two joints (Root, and Arm under it), a glowing material, and a clip turning Arm a quarter
// turn about Z over one second.
struct Sample {
  // Both halves stay open to change so that a test can damage either one. Bytes() packs them
  // afresh at each call, so an edit has to be made before it.
  Json json;
  std::vector<std::uint8_t> bin;

  Sample() {
    const float pos[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const float nrm[] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    // One row of four per vertex, matching the rows of weights. The numbers index the skin's joint
    // list, not the nodes: vertex 0 follows Root, vertex 1 follows Arm, and vertex 2 takes half of
    // each.
    const std::uint8_t joints[] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0};
    const float weights[] = {1, 0, 0, 0, 1, 0, 0, 0, 0.5f, 0.5f, 0, 0};
    // The fourth value never reaches the file, because the call below hands over 6 bytes, which is
    // three two-byte indices.
    const std::uint16_t idx[] = {0, 1, 2, 0};
    float ibm[32] = {};
    // Two column-major 4x4 matrices back to back. Steps of 5 walk the diagonal: 0, 5, 10, 15 for
    // Root and 16, 21, 26, 31 for Arm.
    for (int k = 0; k < 2; ++k)
      for (int d = 0; d < 4; ++d) ibm[k * 16 + d * 5] = 1;
    // Element 12 is the X translation of a column-major matrix. It has to cancel Arm's own
    // translation of +2 for the bind pose to come out at identity.
    ibm[16 + 12] = -2;  // Arm sits 2 along +X (glTF axes)
    const float times[] = {0, 1};
    // Quaternions are stored x, y, z, w, and half of 90 degrees has sine and cosine both
    // sqrt(0.5). So the second key (0, 0, s, s) is the quarter turn about Z, and the first is no
    // turn.
    const float s = std::sqrt(0.5f);
    const float rots[] = {0, 0, 0, 1, 0, 0, s, s};
    GlbBuilder g;
    auto add = [&](const void* data, size_t n, int componentType, const char* type, int count) {
      g.Accessor(data, n, componentType, type, size_t(count));
    };
    // The order of these calls numbers the accessors from 0 to 7, and the JSON below refers to
    // them by number: indices are 4, inverse binds 5, key times 6, rotations 7. The broken-file
    // cases use the same numbers, so a new accessor belongs at the end.
    add(pos, sizeof pos, 5126, "VEC3", 3);
    add(nrm, sizeof nrm, 5126, "VEC3", 3);
    add(joints, sizeof joints, 5121, "VEC4", 3);
    add(weights, sizeof weights, 5126, "VEC4", 3);
    add(idx, 6, 5123, "SCALAR", 3);
    add(ibm, sizeof ibm, 5126, "MAT4", 2);
    add(times, sizeof times, 5126, "SCALAR", 2);
    add(rots, sizeof rots, 5126, "VEC4", 2);
    // An initializer list made up only of string-and-value pairs becomes a JSON object and any
    // other list an array, so the extra brace level around single entries is what makes them
    // arrays of objects. The buffer length of 0 is filled in after the binary data is copied.
    json = {
        {"asset", {{"version", "2.0"}}},
        {"scene", 0},
        {"scenes", {{{"nodes", {0}}}}},
        {"nodes",
         {{{"name", "Root"}, {"children", {1, 2}}},
          {{"name", "Arm"}, {"translation", {2, 0, 0}}},
          {{"name", "Body"}, {"mesh", 0}, {"skin", 0}}}},
        {"meshes",
         {{{"name", "Tri"},
           {"primitives",
            {{{"attributes", {{"POSITION", 0}, {"NORMAL", 1}, {"JOINTS_0", 2}, {"WEIGHTS_0", 3}}}, {"indices", 4}, {"material", 0}}}}}}},
        {"materials",
         {{{"name", "Glow"},
           {"pbrMetallicRoughness", {{"baseColorFactor", {1, 0.5, 0.25, 1}}}},
           {"emissiveFactor", {0, 1, 0}}}}},
        {"skins", {{{"name", "Rig"}, {"joints", {0, 1}}, {"inverseBindMatrices", 5}}}},
        {"animations",
         {{{"name", "wave"},
           {"samplers", {{{"input", 6}, {"output", 7}, {"interpolation", "LINEAR"}}}},
           {"channels", {{{"sampler", 0}, {"target", {{"node", 1}, {"path", "rotation"}}}}}}}}},
        {"buffers", {{{"byteLength", 0}}}},
        {"bufferViews", g.json["bufferViews"]},
        {"accessors", g.json["accessors"]},
    };
    bin = g.bin;
    // Set once, from the finished data. Later changes to bin do not update it.
    json["buffers"][0]["byteLength"] = bin.size();
  }
  std::vector<std::uint8_t> Bytes() const { return Glb(json, bin); }
};

TEST(ModelData, ReadsMeshMaterialTreeSkinAndClipInGameAxes) {
  Sample s;
  std::string error;
  auto m = LoadModelBytes(s.Bytes(), "tri.glb", &error);
  ASSERT_TRUE(m) << error;
  ASSERT_EQ(m->materials.size(), 1u);
  EXPECT_EQ(m->materials[0].baseColor, glm::vec4(1, 0.5f, 0.25f, 1));
  EXPECT_EQ(m->materials[0].emissive, glm::vec3(0, 1, 0));

  ASSERT_EQ(m->meshes.size(), 1u);
  const ModelPrimitive& p = m->meshes[0].primitives.at(0);
  ASSERT_EQ(p.vertices.size(), 3u);
  EXPECT_EQ(p.material, 0);
  // X is mirrored, and the winding turned so the face still points along its normal.
  EXPECT_EQ(p.vertices[1].position, glm::vec3(-1, 0, 0));
  // Read through the indices because the vertices keep their file order. With X mirrored and the
  // order 0, 1, 2 kept, the cross product would be (0, 0, -1) against a normal of (0, 0, 1), and
  // the dot product would be -1.
  const glm::vec3 a = p.vertices[p.indices[0]].position, b = p.vertices[p.indices[1]].position,
                  c = p.vertices[p.indices[2]].position;
  EXPECT_GT(glm::dot(glm::cross(b - a, c - a), p.vertices[0].normal), 0.0f);
  EXPECT_EQ(p.vertices[2].joints, glm::u8vec4(0, 1, 0, 0));
  EXPECT_FLOAT_EQ(p.vertices[2].weights.y, 0.5f);

  ASSERT_EQ(m->nodes.size(), 3u);
  EXPECT_EQ(m->nodes[1].parent, 0);
  EXPECT_EQ(m->nodes[1].translation, glm::vec3(-2, 0, 0));
  EXPECT_EQ(m->order, (std::vector<int>{0, 1, 2}));
  ASSERT_EQ(m->skins.size(), 1u);
  EXPECT_EQ(m->skins[0].joints, (std::vector<int>{0, 1}));
  // The bind pose puts each joint matrix at identity: world * inverse bind.
  std::vector<ModelLocal> pose = m->RestPose();
  std::vector<glm::mat4> world(pose.size());
  m->WorldMatrices(pose, world);
  // Holds only if nodes and inverse binds are mirrored alike: Arm rests at -2 and its inverse bind
  // moves by +2. Were the bind left at -2, the product would sit at -4.
  const glm::mat4 armSkin = world[1] * m->skins[0].inverseBind[1];
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) EXPECT_NEAR(armSkin[col][row], col == row ? 1.0f : 0.0f, 1e-5f);

  ASSERT_EQ(m->clips.size(), 1u);
  EXPECT_EQ(m->FindClip("wave"), 0);
  EXPECT_EQ(m->FindClip("nope"), -1);
  EXPECT_FLOAT_EQ(m->clips[0].duration, 1.0f);
  // Halfway through: an eighth of a turn, mirrored to the other way round Z; looping wraps 1.5 s to 0.5 s.
  for (float t : {0.5f, 1.5f}) {
    m->Sample(0, t, true, pose);
    m->WorldMatrices(pose, world);
    // The 3x3 part drops Arm's translation and leaves its turn. Root has none of its own, so the X
    // axis shows the clip alone: about (0.707, -0.707, 0) at 45 degrees.
    const glm::vec3 x = glm::mat3(world[1]) * glm::vec3(1, 0, 0);
    EXPECT_NEAR(x.x, std::cos(glm::radians(45.0f)), 1e-4f) << t;
    EXPECT_NEAR(x.y, -std::sin(glm::radians(45.0f)), 1e-4f) << t;
  }
  // Held at the end without looping.
  m->Sample(0, 3.0f, false, pose);
  m->WorldMatrices(pose, world);
  // Time 3 is held at the last key, at 1 s, where the full quarter turn takes the X axis to (0,
  // -1, 0).
  EXPECT_NEAR((glm::mat3(world[1]) * glm::vec3(1, 0, 0)).y, -1.0f, 1e-4f);
}

TEST(ModelData, BrokenFilesAreRefusedWithTheFileAndTheFault) {
  struct Case {
    const char* name;
    std::function<std::vector<std::uint8_t>(Sample&)> make;
    // A part of the error message, enough to show that the load failed for the intended reason and
    // not for some other damage.
    const char* expected;
  };
  // Wraps a change to the JSON alone, with the binary data left as it was. The inner lambda copies
  // f because it outlives this call's parameter.
  auto edit = [](std::function<void(Json&)> f) {
    return [f](Sample& s) {
      f(s.json);
      return s.Bytes();
    };
  };
  // Each entry breaks one thing and leaves the rest as the sample has it. For example, 50
  // positions of 12 bytes need 600 bytes where the view holds 36, and a skin cut to one joint
  // leaves vertices 1 and 2 naming joint 1. The index case writes 9 into the first byte of view 4,
  // which holds the indices.
  const std::vector<Case> cases = {
      {"empty", [](Sample&) { return std::vector<std::uint8_t>{}; }, "bad magic"},
      {"bad magic", [](Sample& s) { auto b = s.Bytes(); b[0] = 'x'; return b; }, "bad magic"},
      {"wrong version", [](Sample& s) { auto b = s.Bytes(); b[4] = 1; return b; }, "version 1"},
      {"truncated", [](Sample& s) { auto b = s.Bytes(); b.resize(b.size() - 40); return b; }, "truncated"},
      {"garbage json", [](Sample&) { return Glb(Json("not an object"), {}); }, "model \"bad.glb\""},
      {"missing binary chunk", [](Sample& s) { return Glb(s.json, {}, false); }, "Buffer"},
      {"outside buffer file",
       edit([](Json& j) { j["buffers"][0]["uri"] = "../../secret.bin"; }), "secret.bin"},
      {"accessor index out of range",
       edit([](Json& j) { j["meshes"][0]["primitives"][0]["attributes"]["NORMAL"] = 42; }), "accessor 42"},
      {"buffer view out of range", edit([](Json& j) { j["accessors"][0]["bufferView"] = 99; }), "buffer view 99"},
      {"accessor past its view", edit([](Json& j) { j["accessors"][0]["count"] = 50; }), "runs past the end"},
      {"view past its buffer", edit([](Json& j) { j["bufferViews"][0]["byteLength"] = 100000; }), "runs past the end"},
      {"wrong component count", edit([](Json& j) { j["accessors"][0]["type"] = "VEC2"; }), "expected 3"},
      {"index past the vertices",
       [](Sample& s) { s.bin[s.json["bufferViews"][4]["byteOffset"].get<size_t>()] = 9; return s.Bytes(); }, "index 9"},
      {"not triangles", edit([](Json& j) { j["meshes"][0]["primitives"][0]["mode"] = 1; }), "not made of triangles"},
      {"no positions", edit([](Json& j) { j["meshes"][0]["primitives"][0]["attributes"].erase("POSITION"); }), "no POSITION"},
      {"joints without weights",
       edit([](Json& j) { j["meshes"][0]["primitives"][0]["attributes"].erase("WEIGHTS_0"); }), "joints without weights"},
      {"material out of range", edit([](Json& j) { j["meshes"][0]["primitives"][0]["material"] = 3; }), "material 3"},
      {"node mesh out of range", edit([](Json& j) { j["nodes"][2]["mesh"] = 5; }), "mesh 5"},
      {"child out of range", edit([](Json& j) { j["nodes"][0]["children"] = {1, 7}; }), "child 7"},
      {"node with two parents", edit([](Json& j) { j["nodes"][1]["children"] = {2}; }), "more than one parent"},
      {"scene node out of range", edit([](Json& j) { j["scenes"][0]["nodes"] = {12}; }), "node 12"},
      {"skin joint out of range", edit([](Json& j) { j["skins"][0]["joints"] = {0, 8}; }), "joint node 8"},
      {"vertex joint past the skin", edit([](Json& j) { j["skins"][0]["joints"] = {0}; }), "uses joint 1"},
      {"clip node out of range",
       edit([](Json& j) { j["animations"][0]["channels"][0]["target"]["node"] = 30; }), "animates node 30"},
      {"clip sampler out of range", edit([](Json& j) { j["animations"][0]["channels"][0]["sampler"] = 4; }), "sampler 4"},
      {"clip values short", edit([](Json& j) { j["accessors"][7]["count"] = 1; }), "2 keys but 1 values"},
  };
  for (const Case& c : cases) {
    // Built anew for each case, since make changes it in place and the damage would otherwise
    // carry over to the next one.
    Sample s;
    std::vector<std::uint8_t> bytes = c.make(s);
    std::string error;
    EXPECT_FALSE(LoadModelBytes(bytes, "bad.glb", &error)) << c.name;
    EXPECT_NE(error.find("bad.glb"), std::string::npos) << c.name << ": " << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
  }
}

TEST(ModelData, MissingFileIsNamed) {
  std::string error;
  EXPECT_FALSE(LoadModelFile("/nonexistent/desk.glb", &error));
  EXPECT_NE(error.find("/nonexistent/desk.glb"), std::string::npos) << error;
}

// The models the game ships must all load.
TEST(ModelData, EveryShippedModelLoads) {
  const std::filesystem::path dir = std::filesystem::path(ORBIT_ASSET_DIR) / "models";
  // The skip returns from the test here, before the directory iterator, which throws when the
  // folder does not exist.
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no models yet";
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".glb") continue;
    std::string error;
    auto m = LoadModelFile(entry.path().string(), &error);
    EXPECT_TRUE(m) << error;
    // EXPECT_TRUE does not stop the test, so a model that failed to load must be kept from the
    // dereference.
    if (m) {
      EXPECT_FALSE(m->meshes.empty()) << entry.path();
    }
    ++count;
  }
  // A folder that exists but holds no models fails, where the loop alone would pass without
  // checking anything.
  EXPECT_GT(count, 0);
}

// The game's head turn on a shipped character: the head and whatever hangs from it turn about the neck joint, the
// rest of the body keeps its pose, and a bone it does not have turns nothing.
TEST(ModelData, ATurnedBoneTurnsItsBranchAboutItsJointAndNothingElse) {
  std::string error;
  auto m = LoadModelFile(std::string(ORBIT_ASSET_DIR) + "/models/guest.glb", &error);
  ASSERT_TRUE(m) << error;
  const int head = m->FindNode("Head"), chest = m->FindNode("Chest"), arm = m->FindNode("ForeArm.R");
  // FindNode answers -1 for a missing name, so these stop the test before head is cast to size_t
  // and used as an index.
  ASSERT_GE(head, 0);
  ASSERT_GE(chest, 0);
  ASSERT_GE(arm, 0);
  EXPECT_EQ(m->FindNode("Tail"), -1);
  std::vector<glm::mat4> rest(m->nodes.size()), turned(m->nodes.size());
  std::vector<std::uint8_t> scratch(m->nodes.size());
  m->WorldMatrices(m->RestPose(), rest);
  // TurnNode changes the matrices in place, so it works on a copy and rest stays for comparison.
  turned = rest;
  const glm::quat yaw = glm::angleAxis(glm::radians(60.0f), glm::vec3(0, 1, 0));
  m->TurnNode(head, yaw, turned, scratch);

  auto near = [](glm::vec3 a, glm::vec3 b) { return glm::length(a - b) < 1e-4f; };
  // The fourth column of a world matrix is the joint's position.
  const glm::vec3 pivot(rest[size_t(head)][3]);
  EXPECT_TRUE(near(glm::vec3(turned[size_t(head)][3]), pivot)) << "it turns about its own joint";
  // A point on the face, a little in front of the joint, swings round by the turn.
  const glm::vec3 face(0, 0.2f, 0.2f);
  const glm::vec3 was(rest[size_t(head)] * glm::vec4(face, 1)), now(turned[size_t(head)] * glm::vec4(face, 1));
  // The turn is applied in the model's axes about the joint, not in the head's own axes: the
  // offset from the pivot is simply rotated by yaw.
  EXPECT_TRUE(near(now - pivot, yaw * (was - pivot)));
  // Without this, a point lying on the turn's axis would pass the check above even if nothing had
  // moved.
  EXPECT_FALSE(near(now, was));
  for (size_t i = 0; i < m->nodes.size(); ++i) {
    // Leaves out the head and its direct children only. A node hung deeper under the head would be
    // compared with the rest of the body.
    if (int(i) == head || m->nodes[i].parent == head) continue;
    // Exact equality, with no tolerance: matrices outside the branch must not be touched at all.
    EXPECT_EQ(turned[i], rest[i]) << m->nodes[i].name;
  }

  std::vector<glm::mat4> untouched = rest;
  // The indices just outside either end of the node list, -1 being what FindNode gives for an
  // unknown name.
  m->TurnNode(-1, yaw, untouched, scratch);
  m->TurnNode(int(m->nodes.size()), yaw, untouched, scratch);
  EXPECT_EQ(untouched, rest);
}

// A scene naming a model that is not there draws a grey placeholder and only logs it: every name the shipped scenes
// give a Model (directly or through an instance's "set") must be a file that loads.
TEST(ModelData, EveryModelTheScenesNameIsShippedAndLoads) {
  const std::filesystem::path assets(ORBIT_ASSET_DIR);
  std::set<std::string> names;
  // A std::function, because the lambda has to call itself by name.
  std::function<void(const Json&)> visit = [&](const Json& j) {
    if (j.is_object()) {
      // The contains checks must come first: on a const Json, operator[] requires the key to
      // exist.
      if (j.value("type", "") == "Model" && j.contains("fields") && j["fields"].contains("model"))
        names.insert(j["fields"]["model"].get<std::string>());
      if (j.contains("set") && j["set"].is_object())
        for (auto& [key, value] : j["set"].items())
          if (key.ends_with("Model.model")) names.insert(value.get<std::string>());
    }
    // Covers arrays and objects, and iterating an object yields its values, so a Model is found at
    // whatever depth it is nested.
    if (j.is_structured())
      for (const Json& child : j) visit(child);
  };
  for (const auto& entry : std::filesystem::recursive_directory_iterator(assets / "scenes"))
    if (entry.path().extension() == ".json") visit(Json::parse(test::ReadText(entry.path().string())));
  // Guards against a pass with nothing checked, should the search stop matching how scenes are
  // written.
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    std::string error;
    EXPECT_TRUE(LoadModelFile((assets / "models" / (name + ".glb")).string(), &error)) << name << ": " << error;
  }
}

}  // namespace
}  // namespace orbit
