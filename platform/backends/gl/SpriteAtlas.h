// Sprites drawn in code (circle, ring, coin...) and packed into one RGBA texture.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orbit::gl {

using SpriteId = std::int32_t;
inline constexpr SpriteId kNoSprite = -1;

/// Colour (straight alpha) at `p` in [-1, 1]^2, +y up; `pixel` is the width of one texel in
/// those units, for antialiased edges.
using SpriteGenerator = std::function<glm::vec4(glm::vec2 p, float pixel)>;

class SpriteAtlas {
public:
    /// Adds the built-in sprites: "white", "circle", "softCircle", "ring", "roundedSquare",
    /// "coin", "star", "arrowUp", "arrowDown", "cross", "check", "gear".
    explicit SpriteAtlas(int size = 1024);

    /// Square sprite of `resolution` texels. kNoSprite if the name is taken or the atlas is full.
    SpriteId Register(std::string name, int resolution, const SpriteGenerator& generator);
    /// Straight-alpha RGBA rows, top row first.
    SpriteId Register(std::string name, glm::ivec2 size, const std::uint8_t* rgba);

    SpriteId Find(std::string_view name) const;
    const std::string& Name(SpriteId id) const { return sprites_[static_cast<std::size_t>(id)].name; }
    std::size_t Count() const { return sprites_.size(); }
    /// Texture coordinates, top-left and bottom-right.
    glm::vec4 Uv(SpriteId id) const { return sprites_[static_cast<std::size_t>(id)].uv; }

    glm::ivec2 Size() const { return {size_, size_}; }
    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
    /// Set by every registration; the renderer re-uploads and clears it.
    bool dirty = true;

private:
    struct Sprite {
        std::string name;
        glm::vec4 uv;
    };
    bool Allocate(glm::ivec2 size, glm::ivec2& origin);

    int size_;
    std::vector<std::uint8_t> pixels_;
    std::vector<Sprite> sprites_;
    glm::ivec2 cursor_{0};
    int shelfHeight_ = 0;
};

/// Antialiased coverage of a signed distance `d` (negative inside), for generators.
float SpriteCoverage(float d, float pixel);

}  // namespace orbit::gl
