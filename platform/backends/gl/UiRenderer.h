// The 2D interface renderer: panels, sprites with fills, and text, batched into one draw call.
#pragma once

#include "platform/backends/gl/FontAtlas.h"
#include "platform/backends/gl/ShaderProgram.h"
#include "platform/backends/gl/SpriteAtlas.h"

#include <glm/glm.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace orbit::gl {

enum class FillMethod {
    none,
    horizontal,  ///< Shows the left `fillAmount` of the image.
    radial,      ///< Shows a sector clockwise from twelve o'clock.
};

enum class TextAlign { left, center, right };

/// An image or panel. Units are UI units with the origin at the top left (see Begin).
struct UiImage {
    glm::vec2 position{0.0f};  ///< Top-left corner.
    glm::vec2 size{0.0f};
    SpriteId sprite = kNoSprite;  ///< kNoSprite draws a plain rectangle.
    glm::vec4 color{1.0f};        ///< Tint, straight alpha.
    float cornerRadius = 0.0f;    ///< Rounds the corners of whatever is drawn.
    FillMethod fillMethod = FillMethod::none;
    float fillAmount = 1.0f;      ///< [Limit: 0..1]
    bool flipX = false;           ///< Mirrored left to right: a radial fill then runs anticlockwise.
};

struct UiStats {
    int drawCalls = 0;
    int quads = 0;
};

class UiRenderer {
public:
    UiRenderer() = default;
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    /// Needs a current GL context. Bakes the fonts (a few tens of milliseconds).
    bool Init(std::string* error = nullptr, const std::string& fontPath = kDefaultFontPath,
              const std::string& boldFontPath = kDefaultBoldFontPath);
    /// Frees the GL objects; call it (or destroy the renderer) while the context still lives.
    void Shutdown();

    /// Starts a batch for a framebuffer of `viewport` pixels; one UI unit is `scale` pixels.
    void Begin(glm::ivec2 viewport, float scale = 1.0f);
    void DrawRect(glm::vec2 position, glm::vec2 size, glm::vec4 color, float cornerRadius = 0.0f);
    void DrawImage(const UiImage& image);
    /// `position.x` is the left edge, centre or right edge by `align`; `position.y` is the top of
    /// the first line. '\n' starts a new line, each aligned on its own.
    void DrawText(std::string_view utf8, glm::vec2 position, float size, glm::vec4 color,
                  TextAlign align = TextAlign::left, FontStyle style = FontStyle::regular);
    /// Draws everything since Begin over the current framebuffer in one call (more only if the
    /// batch outgrows 32-bit indices, which it will not).
    void End();
    const UiStats& LastStats() const { return stats_; }

    float MeasureText(std::string_view utf8, float size, FontStyle style = FontStyle::regular) const {
        return font_.MeasureWidth(utf8, size, style);
    }
    float LineHeight(float size, FontStyle style = FontStyle::regular) const { return font_.LineHeight(size, style); }
    std::string WrapText(std::string_view utf8, float size, float maxWidth, FontStyle style = FontStyle::regular) const {
        return font_.Wrap(utf8, size, maxWidth, style);
    }
    FittedText FitText(std::string_view utf8, float size, glm::vec2 box, FontStyle style = FontStyle::regular) const {
        return font_.Fit(utf8, size, box, style);
    }

    SpriteId FindSprite(std::string_view name) const { return sprites_.Find(name); }
    SpriteId RegisterSprite(std::string name, int resolution, const SpriteGenerator& generator) {
        return sprites_.Register(std::move(name), resolution, generator);
    }
    const FontAtlas& Font() const { return font_; }
    const SpriteAtlas& Sprites() const { return sprites_; }

private:
    struct Vertex {
        glm::vec2 position;  ///< Pixels.
        glm::vec2 uv;
        glm::vec2 local;     ///< 0..1 across the quad.
        glm::vec4 shape;     ///< Width and height in pixels, corner radius in pixels, fill amount.
        glm::u8vec4 color;
        glm::vec2 mode;      ///< Kind (0 plain, 1 sprite, 2 glyph) and fill method.
    };
    void Quad(glm::vec2 topLeft, glm::vec2 bottomRight, glm::vec4 uv, glm::vec4 color, glm::vec4 shape, float kind, float fill);
    void UploadTextures();

    FontAtlas font_;
    SpriteAtlas sprites_;
    ShaderProgram program_;
    GLint viewportUniform_ = -1;
    GLuint vao_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0, fontTexture_ = 0, spriteTexture_ = 0;
    std::size_t vertexCapacity_ = 0, indexCapacity_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<std::uint32_t> indices_;
    glm::ivec2 viewport_{0};
    float scale_ = 1.0f;
    UiStats stats_;
    bool ready_ = false;
};

}  // namespace orbit::gl
