// Framing by window shape: the level's start view shows the first place and the player in every window shape.
#include <gtest/gtest.h>

#include "support/game/GameScenes.h"
#include "platform/Camera.h"

namespace orbit::test {
namespace {

class CameraFramingTest : public PlayerWorld {};

TEST_F(CameraFramingTest, TheStartViewShowsTheFirstPlaceWhateverTheWindowShape) {
  world().LoadSceneNow("Level_1");
  RunFor(2.5);  // the rig has settled on the player
  Camera* cam = Camera::Main(world());
  ASSERT_NE(cam, nullptr);
  Object* place = Find("Places/Place_ReceptionDesk1");
  ASSERT_NE(place, nullptr);
  ASSERT_TRUE(place->activeInHierarchy());
  const Vec3 c = place->transform().position();
  const Vec3 player = world().FindObjectOfType<Player>()->MyTransform().position();
  // The place's floor square, 2 units wide, and its price tag in front of it.
  const Vec3 points[] = {c + Vec3(-1, 0, -1), c + Vec3(1, 0, -1), c + Vec3(-1, 0, 1), c + Vec3(1, 0, 1),
                         c + Vec3(0, 0.35f, -1.45f), player, player + Vec3(0, 2, 0)};
  const struct { int w, h; } windows[] = {{480, 800}, {540, 960}, {720, 1280}, {1080, 1080},
                                          {800, 450}, {1280, 720}, {1024, 768}, {2560, 1440}, {3440, 1440}};
  for (auto [w, h] : windows)
    for (const Vec3& p : points) {
      bool inFront = false;
      const Vec2 v = cam->WorldToViewport(p, float(w) / float(h), &inFront);
      EXPECT_TRUE(inFront && v.x >= 0.02f && v.x <= 0.98f && v.y >= 0.02f && v.y <= 0.98f)
          << w << "x" << h << ": (" << p.x << ", " << p.y << ", " << p.z << ") lands at " << v.x << ", " << v.y;
    }
}

TEST(CameraFovTest, PortraitSpansTheFieldOfViewAcrossItsWidth) {
  World world;
  world.RegisterSceneSource("C", R"({"objects":[{"name":"Cam","rotation":[90,0,0],"position":[0,10,0],
    "behaviours":[{"type":"Camera","fields":{"fieldOfView":40,"fovOnShortSide":true}}]}]})");
  world.LoadSceneNow("C");
  Camera& cam = *Camera::Main(world);
  EXPECT_FLOAT_EQ(cam.VerticalFov(16.0f / 9.0f), 40.0f);
  EXPECT_FLOAT_EQ(cam.VerticalFov(1.0f), 40.0f);
  // A portrait picture's width spans 40 degrees: a point at 20 degrees to the side lands on its edge.
  const float side = 10.0f * std::tan(glm::radians(20.0f));
  for (float aspect : {0.5f, 9.0f / 16.0f, 0.75f}) {
    EXPECT_NEAR(cam.WorldToViewport(Vec3(side, 0, 0), aspect).x, 1.0f, 1e-4f) << aspect;
    EXPECT_NEAR(cam.WorldToViewport(Vec3(-side, 0, 0), aspect).x, 0.0f, 1e-4f) << aspect;
  }
  cam.fovOnShortSide = false;
  EXPECT_FLOAT_EQ(cam.VerticalFov(0.5f), 40.0f);
}

}  // namespace
}  // namespace orbit::test
