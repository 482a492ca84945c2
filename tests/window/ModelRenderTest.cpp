// Models drawn through the real adapter: fitted where they stand, broken ones as placeholders, characters posed on
// the GPU from their animator's parameters, many of them in one draw call.
#include <gtest/gtest.h>

#include <fstream>

#include "GlbBuilder.h"
#include "ScratchDir.h"
#include "platform/Animator.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "window/SceneDrawTest.h"

namespace orbit::test {
namespace {

using gl::testing::Greenish;
using gl::testing::Reddish;
using Json = nlohmann::json;

bool Magentaish(glm::vec3 c) { return c.x > 150 && c.z > 90 && c.y < 90; }

void Write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A red unit cube standing on the origin with a glowing green cube on top. With `walkShift`, the whole of it is
// skinned to a joint that a "walk" clip moves that far along glTF's +X (the game's -X).
std::vector<std::uint8_t> Crate(float walkShift = 0) {
  GlbBuilder g;
  std::vector<float> pos, nrm;
  std::vector<std::uint16_t> idx;
  GlbBuilder::Cube({0, 0.5f, 0}, 1.0f, pos, nrm, idx);
  GlbBuilder::Cube({0, 1.2f, 0}, 0.4f, pos, nrm, idx);
  const size_t count = pos.size() / 3;
  std::vector<std::uint16_t> lowerIdx(idx.begin(), idx.begin() + 36), upperIdx(idx.begin() + 36, idx.end());
  const int p = g.Accessor(pos, 5126, "VEC3", count), n = g.Accessor(nrm, 5126, "VEC3", count);
  const int li = g.Accessor(lowerIdx, 5123, "SCALAR", 36), ui = g.Accessor(upperIdx, 5123, "SCALAR", 36);
  Json attributes = {{"POSITION", p}, {"NORMAL", n}};
  g.json["materials"] = {{{"name", "red"}, {"pbrMetallicRoughness", {{"baseColorFactor", {0.9, 0.02, 0.02, 1}}}}},
                         {{"name", "glow"}, {"pbrMetallicRoughness", {{"baseColorFactor", {0.05, 0.9, 0.05, 1}}}},
                          {"emissiveFactor", {0.05, 0.9, 0.05}}}};
  g.json["nodes"] = {{{"name", "Crate"}, {"mesh", 0}}};
  if (walkShift != 0) {
    std::vector<std::uint8_t> joints(count * 4, 0);
    std::vector<float> weights(count * 4, 0);
    for (size_t i = 0; i < count; ++i) {
      joints[i * 4] = 1;
      weights[i * 4] = 1;
    }
    attributes["JOINTS_0"] = g.Accessor(joints, 5121, "VEC4", count);
    attributes["WEIGHTS_0"] = g.Accessor(weights, 5126, "VEC4", count);
    const std::vector<float> times = {0, 1}, shift = {walkShift, 0, 0, walkShift, 0, 0};
    const int t = g.Accessor(times, 5126, "SCALAR", 2), s = g.Accessor(shift, 5126, "VEC3", 2);
    g.json["nodes"] = {{{"name", "Crate"}, {"mesh", 0}, {"skin", 0}}, {{"name", "Root"}, {"children", {2}}}, {{"name", "Joint"}}};
    g.json["skins"] = {{{"joints", {1, 2}}}};
    g.json["animations"] = {{{"name", "walk"},
                             {"samplers", {{{"input", t}, {"output", s}}}},
                             {"channels", {{{"sampler", 0}, {"target", {{"node", 2}, {"path", "translation"}}}}}}}};
    g.json["scenes"] = {{{"nodes", {0, 1}}}};
    g.json["scene"] = 0;
  }
  g.json["meshes"] = {{{"name", "Crate"},
                       {"primitives", {{{"attributes", attributes}, {"indices", li}, {"material", 0}},
                                       {{"attributes", attributes}, {"indices", ui}, {"material", 1}}}}}};
  return g.Bytes();
}

class ModelRenderTest : public SceneDrawTest {
protected:
  void SetUp() override {
    SceneDrawTest::SetUp();
    scene->SetModelDirectory(dir.path());
  }
  void Scene(const std::string& objects) { Load(TopCameraScene(objects)); }

  ScratchDir dir;
};

TEST_F(ModelRenderTest, ModelsAreFittedWhereTheyStandAndBrokenOnesShowAsLoggedPlaceholders) {
  Write(dir / "crate.glb", Crate());
  auto broken = Crate();
  broken.resize(broken.size() / 2);
  Write(dir / "broken.glb", broken);
  Scene(R"(
    {"name": "Plain", "position": [-4, 0, 0], "behaviours": [{"type": "Model", "fields": {"model": "crate"}}]},
    {"name": "Wide", "position": [3, 0, 3], "behaviours": [{"type": "Model", "fields": {"model": "crate", "size": [3, 0, 1]}}]},
    {"name": "Broken", "position": [3, 0, -3], "behaviours": [{"type": "Model", "fields": {"model": "broken", "size": [1, 1, 1]}}]},
    {"name": "Missing", "position": [-3, 0, -3], "behaviours": [{"type": "Model", "fields": {"model": "nowhere"}}]},
    {"name": "Sneaky", "position": [0, 0, -6], "behaviours": [{"type": "Model", "fields": {"model": "../crate"}}]}
  )");
  Log::StartCapture();
  gl::Image image = Draw();
  image = Draw();  // a second round logs nothing new
  const std::vector<std::string> log = Log::StopCapture();

  // The lower cube lit red, the top cube glowing green (wound so the camera sees their top faces).
  EXPECT_TRUE(Greenish(Colour(image, {-4, 1.4f, 0})));
  EXPECT_TRUE(Reddish(Colour(image, {-4.4f, 1, 0.4f})));
  // Fitted to three metres wide: red well beside the green top, where a plain crate would show floor.
  EXPECT_TRUE(Reddish(Colour(image, {4.3f, 1, 3})));
  EXPECT_TRUE(Reddish(Colour(image, {1.7f, 1, 3})));
  for (glm::vec3 at : {glm::vec3(3, 1, -3), glm::vec3(-3, 0.8f, -3), glm::vec3(0, 0.8f, -6)})
    EXPECT_TRUE(Magentaish(Colour(image, at))) << at.x << " " << at.z;

  ASSERT_EQ(log.size(), 3u) << ::testing::PrintToString(log);
  auto logged = [&](const std::string& what) {
    return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(what) != std::string::npos; });
  };
  EXPECT_TRUE(logged(dir / "broken.glb")) << "the log names the broken file";
  EXPECT_TRUE(logged("truncated"));
  EXPECT_TRUE(logged(dir / "nowhere.glb"));
  EXPECT_TRUE(logged("not a plain model name"));

  // A new adapter on the same renderer finds the meshes the first one registered.
  scene = std::make_unique<SceneRenderer>(context->renderer, context->ui);
  scene->SetModelDirectory(dir.path());
  image = Draw();
  EXPECT_TRUE(Greenish(Colour(image, {-4, 1.4f, 0})));
}

TEST_F(ModelRenderTest, CharactersWalkOnTheGpuFromTheirAnimatorAndShareOneDrawCall) {
  Write(dir / "walker.glb", Crate(2.0f));  // walking moves it 2 m toward the game's -X
  std::string objects;
  for (int i = 0; i < 6; ++i)
    objects += (i ? "," : "") + std::string(R"({"name": "W)") + std::to_string(i) + R"(", "position": [)" +
               std::to_string(-5 + 2.5 * (i % 3)) + ", 0, " + std::to_string(i < 3 ? 3 : -3) +
               R"(], "behaviours": [{"type": "Animator", "fields": {"parameters": [{"name": "Speed", "type": "float"}]}},
                  {"type": "Model", "fields": {"model": "walker"}}]})";
  Scene(objects);
  gl::Image still = Draw(30);
  EXPECT_TRUE(Greenish(Colour(still, {-5, 1.4f, 3})));
  EXPECT_EQ(scene->stats().skinned, 6);
  const int callsStill = scene->stats().drawCalls;

  // Only the first walks; the blend eases it over to the walk clip within a few frames.
  world().Find("W0")->GetComponent<Animator>()->SetFloat("Speed", 2.5f);
  gl::Image walking = Draw(40);
  EXPECT_TRUE(Greenish(Colour(walking, {-7, 1.4f, 3}))) << "the walk clip did not move the joint";
  EXPECT_FALSE(Greenish(Colour(walking, {-5, 1.4f, 3})));
  EXPECT_TRUE(Greenish(Colour(walking, {-2.5f, 1.4f, 3}))) << "the others still stand";
  EXPECT_EQ(scene->bones().size(), 12u);  // two joints each
  EXPECT_EQ(scene->stats().drawCalls, callsStill) << "posing must not split the instanced draw";
}

// A bone the game turns is drawn turned: the crate's joint tipped forward by its source lays the green top down in
// front of it, while the same crate with no source stands as its clip has it.
TEST_F(ModelRenderTest, ABoneTheGameTurnsIsDrawnTurnedOverItsClip) {
  Write(dir / "walker.glb", Crate(2.0f));
  Scene(R"(
    {"name": "Tipped", "position": [-3, 0, 0], "children": [{"name": "Tilt", "rotation": [90, 0, 0]}], "behaviours": [
      {"type": "Model", "fields": {"model": "walker", "bone": "Joint", "boneSource": "Tipped/Tilt", "boneLimit": 90}}]},
    {"name": "Upright", "position": [3, 0, 0], "behaviours": [
      {"type": "Model", "fields": {"model": "walker", "bone": "Joint", "boneSource": null}}]}
  )");
  const gl::Image image = Draw(5);
  EXPECT_TRUE(Greenish(Colour(image, {3, 1.4f, 0})));
  EXPECT_FALSE(Greenish(Colour(image, {-3, 1.4f, 0})));
  EXPECT_TRUE(Greenish(Colour(image, {-3, 0.2f, 1.2f}))) << "the top should lie 1.2 m in front, tipped over";
}

}  // namespace
}  // namespace orbit::test
