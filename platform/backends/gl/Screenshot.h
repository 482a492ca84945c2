// Reading the framebuffer back and writing it as PNG.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace orbit::gl {

/// RGBA, 8 bits a channel, top row first.
struct Image {
    glm::ivec2 size{0};
    std::vector<std::uint8_t> rgba;

    glm::u8vec4 At(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(size.x) + static_cast<std::size_t>(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
};

/// Reads `size` pixels from the bottom-left of the bound read framebuffer (the back buffer
/// before Swap) and turns the rows so the top comes first.
Image ReadFramebuffer(glm::ivec2 size);
bool SavePng(const Image& image, const std::string& path, std::string* error = nullptr);
/// ReadFramebuffer then SavePng.
bool SaveScreenshot(const std::string& path, glm::ivec2 size, std::string* error = nullptr);

}  // namespace orbit::gl
