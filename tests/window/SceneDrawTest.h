// The base of the window tests that draw a world: the scene adapter on the shared offscreen context, a camera
// straight above the origin (so world x and z map to the picture without tilt), and a few frames through the loop.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "WorldFixture.h"
#include "app/window/SceneRenderer.h"
#include "render/RenderFixture.h"

namespace orbit::test {

inline constexpr const char* kTopCamera = R"(
  {"name": "Cam", "tag": "MainCamera", "position": [0, 14, 0], "rotation": [90, 0, 0],
   "behaviours": [{"type": "Camera", "fields": {"fieldOfView": 50, "nearClip": 0.3, "farClip": 60}}]})";

// A scene of the top camera and `objects` (a comma-separated list of objects, or nothing).
inline std::string TopCameraScene(const std::string& objects) {
  return std::string(R"({"objects": [)") + kTopCamera + (objects.empty() ? "" : ",") + objects + "]}";
}

class SceneDrawTest : public WorldTest {
protected:
  void SetUp() override {
    WorldTest::SetUp();
    context = &gl::testing::GlTestContext::Get();
    ASSERT_TRUE(context->Ok()) << "no GL context:" << context->error;
    ASSERT_TRUE(context->window->MakeCurrent());
    viewport = context->Viewport();
    scene = std::make_unique<SceneRenderer>(context->renderer, context->ui);
  }

  // A few frames through the loop and the adapter; the last one is read back before it is shown.
  gl::Image Draw(int frames = 3) {
    gl::Image image;
    for (int i = 0; i < frames; ++i) {
      Step(1);
      scene->Render(world(), viewport, 1.0f);
      if (i == frames - 1) image = gl::ReadFramebuffer(viewport);
      context->window->Swap();
    }
    return image;
  }
  glm::vec2 At(glm::vec3 p) const { return gl::Renderer::WorldToScreen(scene->camera(), p, viewport); }
  glm::vec3 Colour(const gl::Image& image, glm::vec3 p) const { return gl::testing::MeanAround(image, At(p), 2); }

  gl::testing::GlTestContext* context = nullptr;
  glm::ivec2 viewport{0};
  std::unique_ptr<SceneRenderer> scene;
};

}  // namespace orbit::test
