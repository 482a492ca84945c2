// Framebuffer read-back and PNG writing with stb_image_write.
#include "platform/backends/gl/Screenshot.h"

#include <epoxy/gl.h>

#include <algorithm>

// Static linkage keeps stb's symbols private to this file.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace orbit::gl {

// Turns what was just drawn into a PNG: pixels are read from the bound framebuffer, flipped to top
// row first, made opaque, then encoded to a file. SaveScreenshot chains the two steps. A
// non-positive size yields an empty image, which SavePng rejects, so that case surfaces as an
// error string and not as a GL call.
Image ReadFramebuffer(glm::ivec2 size) {
    Image image;
    if (size.x <= 0 || size.y <= 0) return image;
    image.size = size;
    const std::size_t row = static_cast<std::size_t>(size.x) * 4;
    image.rgba.resize(row * static_cast<std::size_t>(size.y));
    // Rows must land back to back, since the flip and the encoder both assume width * 4 bytes. An
    // alignment of 8 would add four bytes per row at odd widths. The setting stays in the context
    // afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    // GL's first row is the bottom one.
    for (int y = 0; y < size.y / 2; ++y)
        std::swap_ranges(image.rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)),
                         image.rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y + 1)),
                         image.rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(size.y - 1 - y)));
    // The window's alpha is not the picture's: keep the PNG opaque.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return image;
}

bool SavePng(const Image& image, const std::string& path, std::string* error) {
    // The buffer length is checked too, because the encoder reads height * width * 4 bytes on
    // trust.
    if (image.size.x <= 0 || image.size.y <= 0 || image.rgba.size() < static_cast<std::size_t>(image.size.x) * static_cast<std::size_t>(image.size.y) * 4) {
        if (error) *error = "screenshot: empty image";
        return false;
    }
    if (!stbi_write_png(path.c_str(), image.size.x, image.size.y, 4, image.rgba.data(), image.size.x * 4)) {
        if (error) *error = "screenshot: cannot write " + path;
        return false;
    }
    return true;
}

bool SaveScreenshot(const std::string& path, glm::ivec2 size, std::string* error) {
    return SavePng(ReadFramebuffer(size), path, error);
}

}  // namespace orbit::gl
