// The fixture of the GL render tests and the picture probes they share.
#pragma once

#include "render/GlTestContext.h"

#include "platform/backends/gl/Screenshot.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <functional>

namespace orbit::gl::testing {

class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        context = &GlTestContext::Get();
        ASSERT_TRUE(context->Ok()) << "no GL context:" << context->error;
        ASSERT_TRUE(context->window->MakeCurrent());
        renderer().environment = Environment{};
        viewport = context->Viewport();
        ASSERT_GT(viewport.x, 0);
    }

    Renderer& renderer() { return context->renderer; }
    UiRenderer& ui() { return context->ui; }

    /// Renders one frame and reads it back before the buffers swap.
    Image Frame(const Camera& camera, std::span<const Instance> instances, const std::function<void()>& overlay = {}) {
        renderer().Render(camera, instances, viewport);
        if (overlay) overlay();
        Image image = ReadFramebuffer(viewport);
        context->window->Swap();
        return image;
    }

    /// A black frame with only UI drawn on it.
    Image UiFrame(const std::function<void(UiRenderer&)>& draw, float scale = 1.0f) {
        glViewport(0, 0, viewport.x, viewport.y);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ui().Begin(viewport, scale);
        draw(ui());
        ui().End();
        Image image = ReadFramebuffer(viewport);
        context->window->Swap();
        return image;
    }

    GlTestContext* context = nullptr;
    glm::ivec2 viewport{0};
};

inline glm::mat4 Trs(glm::vec3 position, glm::vec3 scale = glm::vec3(1.0f), glm::quat rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) {
    return glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation) * glm::scale(glm::mat4(1.0f), scale);
}

inline Instance Solid(MeshId mesh, glm::vec3 position, glm::vec4 color, glm::vec3 scale = glm::vec3(1.0f)) {
    Instance instance;
    instance.mesh = mesh;
    instance.model = Trs(position, scale);
    instance.color = color;
    return instance;
}

/// Looks along `forward` with world +Y as up as far as it can.
inline glm::quat LookRotation(glm::vec3 forward) {
    forward = glm::normalize(forward);
    glm::vec3 up = std::abs(forward.y) > 0.999f ? glm::vec3(0.0f, 0.0f, 1.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
    // Left-handed basis: right = up x forward.
    const glm::vec3 right = glm::normalize(glm::cross(up, forward));
    up = glm::cross(forward, right);
    return glm::quat_cast(glm::mat3(right, up, forward));
}

inline glm::vec3 Rgb(glm::u8vec4 p) { return glm::vec3(p.x, p.y, p.z); }

inline float Luminance(glm::u8vec4 p) { return 0.2126f * p.x + 0.7152f * p.y + 0.0722f * p.z; }

/// Mean colour of the (2r+1)^2 pixels around (x, y), clipped to the image.
inline glm::vec3 MeanAround(const Image& image, glm::vec2 at, int r = 1) {
    glm::vec3 sum(0.0f);
    int n = 0;
    for (int y = static_cast<int>(at.y) - r; y <= static_cast<int>(at.y) + r; ++y)
        for (int x = static_cast<int>(at.x) - r; x <= static_cast<int>(at.x) + r; ++x)
            if (x >= 0 && y >= 0 && x < image.size.x && y < image.size.y) {
                sum += Rgb(image.At(x, y));
                ++n;
            }
    return n ? sum / static_cast<float>(n) : sum;
}

/// Centroid of the pixels that pass `match`; count in `n`.
inline glm::vec2 Centroid(const Image& image, const std::function<bool(glm::vec3)>& match, int* n = nullptr) {
    glm::dvec2 sum(0.0);
    int count = 0;
    for (int y = 0; y < image.size.y; ++y)
        for (int x = 0; x < image.size.x; ++x)
            if (match(Rgb(image.At(x, y)))) {
                sum += glm::dvec2(x, y);
                ++count;
            }
    if (n) *n = count;
    return count ? glm::vec2(sum / static_cast<double>(count)) : glm::vec2(-1.0f);
}

inline bool Reddish(glm::vec3 c) { return c.x > 120.0f && c.x > 2.0f * c.y + 30.0f && c.x > 2.0f * c.z + 30.0f; }
inline bool Greenish(glm::vec3 c) { return c.y > 120.0f && c.y > 2.0f * c.x + 30.0f && c.y > 2.0f * c.z + 30.0f; }
inline bool Bluish(glm::vec3 c) { return c.z > 120.0f && c.z > 2.0f * c.x + 30.0f && c.z > 2.0f * c.y + 30.0f; }

}  // namespace orbit::gl::testing
