// The renderers on an OpenGL ES 3.0 context: the shaders must compile as GLSL ES 3.00 and draw.
#include "render/RenderFixture.h"

namespace orbit::gl::testing {
namespace {

// Draws an unlit red box and a little UI into a second, hidden OpenGL ES window, then reads the
// picture back and checks colours and draw calls. The shared context must come up first, because
// it settles which SDL video driver is used. The renderers live in an inner scope and shut down
// before their window goes, and the shared context is made current again at the end for the tests
// that follow.
TEST(GlesTest, RenderersDrawOnGles3) {
    GlTestContext& main = GlTestContext::Get();  // brings up SDL video the way that works here
    ASSERT_TRUE(main.Ok()) << main.error;
    WindowOptions options;
    options.offscreen = true;
    options.gles = true;
    options.size = {200, 120};
    options.highDpi = false;
    options.vsync = false;
    options.msaaSamples = 0;
    std::string error;
    std::unique_ptr<Window> window = Window::Create(options, &error);
    ASSERT_TRUE(window) << error;
    EXPECT_TRUE(window->IsGles());
    {
        Renderer renderer;
        ASSERT_TRUE(renderer.Init(&error)) << error;
        UiRenderer ui;
        ASSERT_TRUE(ui.Init(&error)) << error;
        const glm::ivec2 viewport = window->DrawableSize();
        Camera camera;
        camera.position = {0, 0, -6};
        Instance box = Solid(BuiltinMesh::box, {0, 0, 0}, {1, 0, 0, 1});
        box.emissive = 1.0f;
        box.castShadow = true;
        renderer.Render(camera, std::span(&box, 1), viewport);
        ui.Begin(viewport);
        ui.DrawRect({0, 0}, {30, 20}, {0, 1, 0, 1}, 4.0f);
        ui.DrawText("Ок", {40, 0}, 16.0f, glm::vec4(1.0f));
        ui.End();
        const Image image = ReadFramebuffer(viewport);
        EXPECT_TRUE(CheckGlError("GLES frame", &error)) << error;
        // Sky, box and the box's shadow make three; the UI's own draws are not counted here.
        EXPECT_EQ(renderer.LastStats().drawCalls, 3);
        EXPECT_EQ(image.At(viewport.x / 2, viewport.y / 2), glm::u8vec4(255, 0, 0, 255));
        EXPECT_EQ(image.At(15, 10), glm::u8vec4(0, 255, 0, 255));
        ui.Shutdown();
        renderer.Shutdown();
    }
    window.reset();
    ASSERT_TRUE(main.window->MakeCurrent());
}

}  // namespace
}  // namespace orbit::gl::testing
