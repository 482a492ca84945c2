// A small scene drawn through the real adapter offscreen: colours where the shapes, poses and canvases stand.
#include <gtest/gtest.h>

#include "platform/Animator.h"
#include "platform/Model.h"
#include "platform/Shape.h"
#include "platform/Ui.h"
#include "platform/World.h"
#include "window/SceneDrawTest.h"

namespace orbit::test {
namespace {

using gl::testing::Bluish;
using gl::testing::Centroid;
using gl::testing::Greenish;
using gl::testing::MeanAround;
using gl::testing::Reddish;

// Draws small JSON scenes through the real scene renderer into an offscreen picture and judges
// them by the colours found there. A test loads a scene, lets `Draw` step the world, render and
// read the picture back, then samples it where `At` projects a world point, or counts the pixels
// that pass a colour test such as this one. `At` uses the renderer's own camera, so the tests draw
// before they call it. The renderer's counts of instances, culled shapes and draw calls show what
// the picture alone cannot.
bool Yellowish(glm::vec3 c) { return c.x > 150 && c.y > 150 && c.z < 90; }
bool Magentaish(glm::vec3 c) { return c.x > 120 && c.z > 120 && c.y < 80; }

using SceneRendererTest = SceneDrawTest;
// A pointer to the function, so `Scene(...)` puts the top camera in front of the objects it is
// given.
constexpr auto Scene = TopCameraScene;

TEST_F(SceneRendererTest, ShapesShowTheirColoursWhereTheyStandAndHiddenOrUnseenOnesAreLeftOut) {
  Load(Scene(R"(
    {"name": "Red", "position": [-4, 0.5, 0], "behaviours": [{"type": "Shape", "fields": {"mesh": "box", "color": "#ff2020"}}]},
    {"name": "Green", "position": [4, 0.5, 0], "behaviours": [{"type": "Shape", "fields": {"mesh": "sphere", "size": [1.5, 1.5, 1.5], "color": "#20ff20"}}]},
    {"name": "Blue", "position": [0, 0, 3], "behaviours": [{"type": "Shape", "fields": {"mesh": "cylinder", "size": [1.5, 1, 1.5], "offset": [0, 0.5, 0], "color": "#2040ff"}}]},
    {"name": "Off", "position": [0, 0.5, -3], "behaviours": [{"type": "Shape", "enabled": false, "fields": {"color": "#ffff00"}}]},
    {"name": "Away", "active": false, "position": [0, 0.5, 0], "behaviours": [{"type": "Shape", "fields": {"color": "#ff00ff"}}]},
    {"name": "Parent", "position": [-4, 0, 3], "scale": [2, 2, 2],
     "children": [{"name": "Child", "position": [0, 0.25, 0], "behaviours": [{"type": "Shape", "fields": {"size": [0.5, 0.5, 0.5], "color": "#ffff00"}}]}]},
    {"name": "Edge", "position": [12, 0.5, -3], "behaviours": [{"type": "Shape", "fields": {"size": [6, 1, 1], "color": "#ff2020"}}]},
    {"name": "Far", "position": [40, 0.5, 0], "behaviours": [{"type": "Shape", "fields": {"color": "#ff2020"}}]}
  )"));
  const gl::Image image = Draw();
  // The sample points below are projected through this camera, so without one they would mean
  // nothing.
  ASSERT_TRUE(scene->hasCamera());
  EXPECT_TRUE(Reddish(MeanAround(image, At({-4, 1, 0}))));
  // Samples aim at the top of a shape, which is what a camera overhead sees: the sphere's centre
  // is at 0.5 and its radius 0.75, hence 1.25.
  EXPECT_TRUE(Greenish(MeanAround(image, At({4, 1.25f, 0}))));
  EXPECT_TRUE(Bluish(MeanAround(image, At({0, 1, 3}))));
  EXPECT_FALSE(Yellowish(MeanAround(image, At({0, 1, -3})))) << "a disabled shape is drawn";
  EXPECT_FALSE(Magentaish(MeanAround(image, At({0, 1, 0})))) << "an inactive object is drawn";
  // A child inherits its parent's scale: the 0.5 box becomes 1 wide, seen at the parent's place.
  int n = 0;
  // The child's height scales too: 0.25 x 2 puts its centre at 0.5 and the top of the box at 1.
  const glm::vec2 yellow = Centroid(image, Yellowish, &n);
  EXPECT_NEAR(glm::distance(yellow, At({-4, 1, 3})), 0, 3);
  // Measured at the height of the box's top, because in perspective a metre covers more pixels the
  // nearer it is to the camera.
  const float pixelsPerUnit = glm::distance(At({0, 1, 0}), At({1, 1, 0}));
  // The yellow pixels form a square, so the root of their count is its side, which should be one
  // unit.
  EXPECT_NEAR(std::sqrt(float(n)), pixelsPerUnit, pixelsPerUnit * 0.2f);
  // Past the picture's right edge: the far box is left out, the long one reaching in is drawn.
  ASSERT_GT(At({12, 1, -3}).x, float(viewport.x));
  // The long box spans x from 9 to 15, so its centre is outside but its left end is in view.
  // Culling by the centre alone would lose it.
  EXPECT_TRUE(Reddish(MeanAround(image, At({9.6f, 1, -3}))));
  // Red, Green, Blue, Child and Edge. Only Far counts as culled below, since the disabled and the
  // inactive shape are not counted at all.
  EXPECT_EQ(scene->instances().size(), 5u);
  EXPECT_EQ(scene->stats().culled, 1);
}

TEST_F(SceneRendererTest, EveryMeshCoversTheFullSizeItIsGiven) {
  // Seen from above each round mesh is a disc as wide as its size; the capsule's own mesh is half as wide as tall.
  struct Case {
    const char* mesh;
    // Perspective makes this height set the outline. The sphere is widest at its middle, 1, and
    // the box and cylinder at their top, 2. The capsule's straight part ends a quarter of its
    // height above the middle, at 1 + 0.5 = 1.5.
    float widest;  ///< Height of the outline seen from above.
  };
  for (const Case& c : {Case{"capsule", 1.5f}, Case{"cylinder", 2}, Case{"sphere", 1}, Case{"box", 2}}) {
    const std::string mesh = c.mesh;
    SCOPED_TRACE(mesh);
    // Emissive and without a shadow, so that lighting cannot push part of the shape out of the
    // range that counts as red.
    Load(Scene(R"({"name": "Thing", "behaviours": [{"type": "Shape", "fields": {"mesh": ")" + mesh +
               R"(", "size": [3, 2, 3], "offset": [0, 1, 0], "color": "#ff2020", "shadow": false, "emissive": true}}]})"));
    const gl::Image image = Draw(1);
    int n = 0;
    // Only the pixel count is wanted here, so the centre it returns is dropped.
    Centroid(image, Reddish, &n);
    const float r = glm::distance(At({0, c.widest, 0}), At({1.5f, c.widest, 0}));
    // `r` is half the width of 3 in pixels, so a box covers a square of side 2r and the round
    // meshes a disc of radius r.
    const float expected = mesh == "box" ? 4 * r * r : 3.14159f * r * r;
    // Wide enough for edge pixels and many-sided outlines, yet a mesh drawn at half its width
    // would cover only a quarter of the area and fail.
    EXPECT_NEAR(float(n), expected, expected * 0.15f);
  }
}

TEST_F(SceneRendererTest, APlayedStateSlidesTheDoorPanelItPoses) {
  Load(Scene(R"(
    {"name": "Door", "position": [0, 0, 0],
     "behaviours": [{"type": "Animator", "fields": {"states": ["door", "door_close"],
       "poses": [{"target": "Door/Panel", "state": "door", "offset": [4, 0, 0], "blendTime": 0.2}]}}],
     "children": [{"name": "Panel", "behaviours": [{"type": "Shape", "fields": {"size": [1.5, 2, 1.5], "offset": [0, 1, 0], "color": "#ff2020"}}]}]}
  )"));
  gl::Image image = Draw();
  // Both points are at the panel's top, y = 2, and 4 m apart like the pose's offset.
  const glm::vec2 closed = At({0, 2, 0}), open = At({4, 2, 0});
  EXPECT_TRUE(Reddish(MeanAround(image, closed)));
  EXPECT_FALSE(Reddish(MeanAround(image, open)));

  Get<Animator>("Door")->Play("door");
  // Longer than the 0.2 s blend, so the panel has arrived and is not caught halfway.
  RunFor(0.5);
  image = Draw();
  EXPECT_FALSE(Reddish(MeanAround(image, closed)));
  EXPECT_TRUE(Reddish(MeanAround(image, open)));

  // No pose names this state, so entering it must bring the panel back to where it stands unposed.
  Get<Animator>("Door")->Play("door_close");
  RunFor(0.5);
  image = Draw();
  EXPECT_TRUE(Reddish(MeanAround(image, closed)));
}

TEST_F(SceneRendererTest, ScreenCanvasDrawsPanelsFillsAndTextWhereTheyAreLaidOut) {
  // Reference 400 x 240 on a 400 x 240 target: canvas pixels are picture pixels.
  Load(Scene(R"(
    {"name": "Hud", "behaviours": [{"type": "Canvas", "fields": {"referenceResolution": [400, 240]}}],
     "children": [
       {"name": "Panel", "behaviours": [
          {"type": "UiRect", "fields": {"anchor": [0, 0], "pivot": [0, 0], "anchoredPosition": [10, 10], "size": [120, 40]}},
          {"type": "UiImage", "fields": {"color": "#2040ff"}}]},
       {"name": "Bar", "behaviours": [
          {"type": "UiRect", "fields": {"anchor": [1, 0], "pivot": [1, 0], "anchoredPosition": [-10, 10], "size": [200, 30]}},
          {"type": "UiImage", "fields": {"color": "#20ff20", "fillMethod": "horizontal"}}]},
       {"name": "Label", "behaviours": [
          {"type": "UiRect", "fields": {"anchor": [0.5, 1], "pivot": [0.5, 1], "anchoredPosition": [0, -10], "size": [300, 60]}},
          {"type": "UiText", "fields": {"text": "Orbit Inn", "fontSize": 40, "color": "#ffff00", "bold": true}}]},
       {"name": "Clockwise", "behaviours": [
          {"type": "UiRect", "fields": {"anchor": [0, 0.5], "pivot": [0, 0.5], "anchoredPosition": [20, 0], "size": [80, 80]}},
          {"type": "UiImage", "fields": {"sprite": "circle", "color": "#20ff20", "fillMethod": "radial360"}}]},
       {"name": "Anticlockwise", "behaviours": [
          {"type": "UiRect", "fields": {"anchor": [0, 0.5], "pivot": [0, 0.5], "anchoredPosition": [120, 0], "size": [80, 80]}},
          {"type": "UiImage", "fields": {"sprite": "circle", "color": "#20ff20", "fillMethod": "radial360", "fillClockwise": false}}]},
       {"name": "Hidden", "active": false, "behaviours": [
          {"type": "UiRect", "fields": {"stretch": true}}, {"type": "UiImage", "fields": {"color": "#ff00ff"}}]}]}
  )"));
  // The points below are written as picture pixels, which holds only while the target has the
  // canvas's reference size.
  ASSERT_EQ(viewport, glm::ivec2(gl::testing::GlTestContext::kSize));
  // The bar hangs from the top right corner and spans x from 190 to 390. Half full it ends at 290,
  // so 240 is green and 340 is not.
  Get<UiImage>("Hud/Bar")->SetFillAmount(0.5f);
  Get<UiImage>("Hud/Clockwise")->SetFillAmount(0.25f);
  Get<UiImage>("Hud/Anticlockwise")->SetFillAmount(0.25f);
  const gl::Image image = Draw(1);
  EXPECT_TRUE(Bluish(MeanAround(image, {70, 30})));
  EXPECT_FALSE(Bluish(MeanAround(image, {200, 30})));
  EXPECT_TRUE(Greenish(MeanAround(image, {240, 25}))) << "the filled left half";
  EXPECT_FALSE(Greenish(MeanAround(image, {340, 25}))) << "the empty right half";
  // The hidden image would stretch over the whole canvas, so its middle is enough to tell.
  EXPECT_FALSE(Magentaish(MeanAround(image, {200, 120}))) << "an inactive widget is drawn";
  // A quarter from twelve o'clock: the upper right quarter clockwise, the upper left one the other way.
  EXPECT_TRUE(Greenish(MeanAround(image, {75, 105})));
  // The first circle is centred on (60, 120) and the second on (160, 120). Each is sampled 15
  // pixels to either side and 15 above.
  EXPECT_FALSE(Greenish(MeanAround(image, {45, 105})));
  EXPECT_TRUE(Greenish(MeanAround(image, {145, 105})));
  EXPECT_FALSE(Greenish(MeanAround(image, {175, 105})));
  int n = 0;
  const glm::vec2 text = Centroid(image, Yellowish, &n);
  // Checked before the position, since a centre taken from few or no pixels says nothing about the
  // layout.
  EXPECT_GT(n, 200) << "the label has no glyphs";
  // The label's box spans y from 170 to 230 around x = 200, so centred text has its middle near
  // (200, 200).
  EXPECT_NEAR(text.x, 200, 12);
  EXPECT_NEAR(text.y, 200, 15);
}

TEST_F(SceneRendererTest, WorldCanvasFloatsOverItsObjectAndHidesBehindTheCamera) {
  Load(Scene(R"(
    {"name": "Job", "position": [3, 1, 2],
     "children": [{"name": "Tag", "position": [0, 1, 0],
       "behaviours": [{"type": "Canvas", "fields": {"renderMode": "worldSpace", "referenceResolution": [100, 50], "worldPixelsPerUnit": 100}}],
       "children": [{"name": "Back", "behaviours": [{"type": "UiRect", "fields": {"stretch": true}},
                                                   {"type": "UiImage", "fields": {"color": "#ffff00"}}]}]}]}
  )"));
  gl::Image image = Draw(1);
  int n = 0;
  const glm::vec2 tag = Centroid(image, Yellowish, &n);
  // The tag's own height adds to its parent's, 1 + 1 = 2.
  EXPECT_NEAR(glm::distance(tag, At({3, 2, 2})), 0, 2);
  // 1 x 0.5 metres at the tag's depth.
  const float pixelsPerUnit = glm::distance(At({3, 2, 2}), At({4, 2, 2}));
  // 100 x 50 canvas pixels at 100 per unit make 1 x 0.5 m. The full half square metre shows only
  // if the canvas faces the camera, here straight up.
  EXPECT_NEAR(float(n), pixelsPerUnit * pixelsPerUnit * 0.5f, pixelsPerUnit * pixelsPerUnit * 0.1f);
  EXPECT_EQ(scene->stats().worldCanvases, 1);

  // A point behind the camera can still project into the picture, so the canvas has to be left
  // out, as the count of 0 confirms.
  Find("Job")->transform().SetPosition({3, 20, 2});  // above the camera
  image = Draw(1);
  Centroid(image, Yellowish, &n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(scene->stats().worldCanvases, 0);
}

TEST_F(SceneRendererTest, JoystickAndReadoutDrawOverEverythingAtTheirWindowPlaces) {
  // The floor fills the view with red, so a sample that is not red must have been covered by the
  // overlay.
  Load(Scene(R"({"name": "Floor", "behaviours": [{"type": "Shape", "fields": {"size": [40, 0.1, 40], "color": "#ff2020", "shadow": false}}]})"));
  // Done by hand because `Draw` passes no overlay. The picture is read before the swap, as it is
  // there.
  Step(1);
  SceneOverlay overlay;
  overlay.joystickActive = true;
  overlay.joystickBase = {100, 150};
  overlay.joystickKnob = {140, 150};
  overlay.joystickRadius = 50;
  overlay.statsText = "60 fps";
  scene->Render(world(), viewport, 1.0f, overlay);
  const gl::Image image = gl::ReadFramebuffer(viewport);
  context->window->Swap();
  const glm::vec3 knob = MeanAround(image, {140, 150});
  // The red floor has little green or blue, so high values of both can only come from the light
  // knob.
  EXPECT_GT(knob.y, 200) << "the knob is not drawn over the scene";
  EXPECT_GT(knob.z, 200);
  // Well outside the joystick's circle, which ends at x = 150, the floor must show through
  // unchanged.
  EXPECT_TRUE(Reddish(MeanAround(image, {300, 150})));
  EXPECT_FALSE(Reddish(MeanAround(image, {20, 18}))) << "no readout panel";
  // The joystick and the readout together add a single call.
  EXPECT_EQ(scene->stats().drawCalls, 3) << "the sky, the floor, the interface";
}

TEST_F(SceneRendererTest, TheFirstLevelShowsThePlayerOnTheFloorInAFewDrawCalls) {
  world().LoadSceneNow("Level_1");
  RunFor(1);
  const gl::Image image = Draw();
  ASSERT_TRUE(scene->hasCamera());
  // The player's rigged model: its orange suit shows at chest height.
  Object* body = Find("Player/Body/Model");
  // An ASSERT, because the pointer is used right after.
  ASSERT_NE(body, nullptr);
  ASSERT_NE(body->GetComponent<Model>(), nullptr);
  // As channels from 0 to 255: (240, 138, 36).
  const glm::vec3 want(0xf0, 0x8a, 0x24);
  const glm::vec3 seen = MeanAround(image, At(body->transform().position() + glm::vec3(0, 1.1f, 0)));
  // Lit, so not the exact colour: the same hue, well away from the dark sky.
  EXPECT_LT(glm::distance(glm::normalize(seen), glm::normalize(want)), 0.15f);
  // Normalising drops brightness, so (120, 69, 18) matches the hue exactly. This sum, 207 in that
  // case, keeps a nearly black pixel from passing.
  EXPECT_GT(seen.x + seen.y + seen.z, 150.0f);
  // Instancing: one call per mesh and pass, whatever the number of objects.
  EXPECT_GT(scene->instances().size(), 200u);
  EXPECT_LE(scene->stats().drawCalls, 24);
}

}  // namespace
}  // namespace orbit::test
