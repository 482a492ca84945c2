// The built-in UI sprites, drawn as signed distance shapes, and the shelf packer that holds them.
#include "platform/backends/gl/SpriteAtlas.h"

#include <string>

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace orbit::gl {

namespace {

// Each sprite is a function from a point in a square spanning -1 to 1, y up, to a colour, mostly
// built from signed distances that are negative inside the shape. The constructor passes these
// functions to Register, which samples them at texel centres into bytes, finds room through
// Allocate and copies the rows into one shared RGBA picture. Allocate fills shelves from left to
// right and top to bottom, so placement depends on the order of registration. Sprite ids are
// indices into the list that Find searches by name.
constexpr int kPadding = 2;  // transparent texels around each sprite so bilinear taps stay inside
constexpr int kDefaultResolution = 96;

// `half` is the full half-extent with the rounding included: with half 0.96 and radius 0.36, the
// point (0.96, 0) gives q = (0.36, -0.6) and a distance of 0.
float Box(glm::vec2 p, glm::vec2 half, float radius) {
    const glm::vec2 q = glm::abs(p) - half + radius;
    return glm::length(glm::max(q, 0.0f)) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

// Projects p onto the line and clamps to the end points, so subtracting a thickness from the
// result gives a stroke with round caps. a and b must differ, since their squared distance is the
// divisor.
float Segment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 pa = p - a, ba = b - a;
    const float h = glm::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h);
}

// Signed distance to a simple polygon; inside by the even-odd rule.
float Polygon(glm::vec2 p, std::initializer_list<glm::vec2> points) {
    const glm::vec2* v = points.begin();
    const std::size_t n = points.size();
    float d = 1e9f;
    bool inside = false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        d = std::min(d, Segment(p, v[j], v[i]));
        // The first test passes only when the edge crosses the height of p, so horizontal edges
        // never reach the division by their zero height. Each crossing to the right of p flips the
        // state.
        if ((v[i].y > p.y) != (v[j].y > p.y) && p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
            inside = !inside;
    }
    return inside ? -d : d;
}

glm::vec4 White(float coverage) { return {1.0f, 1.0f, 1.0f, coverage}; }

// Source-over blending with straight alpha: the weighted colours are divided by the combined alpha
// again. The early return keeps two fully transparent inputs from dividing by zero.
glm::vec4 Over(glm::vec4 top, glm::vec4 bottom) {
    const float a = top.w + bottom.w * (1.0f - top.w);
    if (a <= 0.0f) return glm::vec4(0.0f);
    return {(glm::vec3(top) * top.w + glm::vec3(bottom) * bottom.w * (1.0f - top.w)) / a, a};
}

glm::vec4 Coin(glm::vec2 p, float px) {
    const float r = glm::length(p);
    const glm::vec4 rim{0.8f, 0.5f, 0.08f, SpriteCoverage(r - 0.96f, px)};
    // Shading runs from 0.7 to 1.0, brightest towards the upper left. The small offset keeps
    // normalize from getting a zero vector at the exact centre.
    const float light = 0.85f + 0.15f * glm::dot(glm::normalize(p + glm::vec2(1e-4f)), glm::vec2(-0.6f, 0.8f));
    const glm::vec4 face{1.0f * light, 0.8f * light, 0.2f * light, SpriteCoverage(r - 0.78f, px)};
    const glm::vec4 groove{0.86f, 0.58f, 0.1f, SpriteCoverage(std::abs(r - 0.62f) - 0.035f, px)};
    // Scaling p by 1.9 shrinks the star by that factor; dividing the distance by 1.9 below brings
    // it back to sprite units, so its edge is as sharp as the other layers.
    const float star = Polygon(p * 1.9f, {{0.0f, 0.95f}, {0.22f, 0.3f}, {0.9f, 0.29f}, {0.36f, -0.12f}, {0.56f, -0.77f},
                                          {0.0f, -0.38f}, {-0.56f, -0.77f}, {-0.36f, -0.12f}, {-0.9f, 0.29f}, {-0.22f, 0.3f}});
    const glm::vec4 emblem{0.9f, 0.62f, 0.12f, SpriteCoverage(star / 1.9f, px)};
    return Over(emblem, Over(groove, Over(face, rim)));
}

float Gear(glm::vec2 p) {
    const float r = glm::length(p);
    const float a = std::atan2(p.y, p.x);
    // Eight teeth around the circle: the gain of 2.5 with the clamp flattens the cosine into tips
    // and gaps with short ramps between. The outer radius thus moves between 0.72 and 0.96.
    const float tooth = glm::clamp(std::cos(a * 8.0f) * 2.5f, -1.0f, 1.0f) * 0.5f + 0.5f;
    const float outer = r - (0.72f + 0.24f * tooth);
    // The larger of the two distances intersects the toothed disc with the outside of a 0.3
    // circle, which cuts the hole.
    return std::max(outer * 0.8f, 0.3f - r);
}

}  // namespace

// Turns a distance into antialiased alpha over a ramp one texel wide: 1 at half a texel inside,
// 0.5 on the edge, 0 at half a texel outside. `pixel` must be above zero.
float SpriteCoverage(float d, float pixel) { return glm::clamp(0.5f - d / pixel, 0.0f, 1.0f); }

// The picture starts all zero, so the padding that Register never writes stays transparent.
// Built-ins that do not fit are left out, and Find then returns kNoSprite for them.
SpriteAtlas::SpriteAtlas(int size) : size_(size), pixels_(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4, 0) {
    const int res = kDefaultResolution;
    Register("white", 8, [](glm::vec2, float) { return glm::vec4(1.0f); });
    Register("circle", res, [](glm::vec2 p, float px) { return White(SpriteCoverage(glm::length(p) - 0.96f, px)); });
    Register("softCircle", res, [](glm::vec2 p, float) {
        const float t = 1.0f - glm::smoothstep(0.0f, 1.0f, glm::length(p));
        return White(t * t);
    });
    Register("ring", res, [](glm::vec2 p, float px) { return White(SpriteCoverage(std::abs(glm::length(p) - 0.82f) - 0.14f, px)); });
    Register("roundedSquare", res, [](glm::vec2 p, float px) { return White(SpriteCoverage(Box(p, glm::vec2(0.96f), 0.36f), px)); });
    Register("coin", res, Coin);
    Register("star", res, [](glm::vec2 p, float px) {
        std::initializer_list<glm::vec2> points = {{0.0f, 0.95f}, {0.22f, 0.3f}, {0.9f, 0.29f}, {0.36f, -0.12f}, {0.56f, -0.77f},
                                                   {0.0f, -0.38f}, {-0.56f, -0.77f}, {-0.36f, -0.12f}, {-0.9f, 0.29f}, {-0.22f, 0.3f}};
        return White(SpriteCoverage(Polygon(p, points), px));
    });
    // The same star as an outline: an unrated star of the rate dialog.
    Register("starEmpty", res, [](glm::vec2 p, float px) {
        std::initializer_list<glm::vec2> points = {{0.0f, 0.95f}, {0.22f, 0.3f}, {0.9f, 0.29f}, {0.36f, -0.12f}, {0.56f, -0.77f},
                                                   {0.0f, -0.38f}, {-0.56f, -0.77f}, {-0.36f, -0.12f}, {-0.9f, 0.29f}, {-0.22f, 0.3f}};
        // The absolute distance less 0.05 leaves a band 0.1 wide, centred on the star's outline.
        return White(SpriteCoverage(std::abs(Polygon(p, points)) - 0.05f, px));
    });
    const auto arrow = [](float direction) {
        // The direction is captured by value because the returned function outlives this call. -1
        // mirrors y, which turns the upward shape downward.
        return [direction](glm::vec2 p, float px) {
            const glm::vec2 q{p.x, p.y * direction};
            return White(SpriteCoverage(Polygon(q, {{0.0f, 0.95f}, {0.8f, 0.1f}, {0.3f, 0.1f}, {0.3f, -0.95f}, {-0.3f, -0.95f}, {-0.3f, 0.1f}, {-0.8f, 0.1f}}), px));
        };
    };
    Register("arrowUp", res, arrow(1.0f));
    Register("arrowDown", res, arrow(-1.0f));
    // The off-screen goal arrow in sixteen headings, clockwise from up: "edgeArrow0" .. "edgeArrow15".
    for (int i = 0; i < 16; ++i) {
        const float a = float(i) * 0.39269908f;  // 22.5 degrees
        const float c = std::cos(a), s = std::sin(a);
        Register("edgeArrow" + std::to_string(i), res, [c, s](glm::vec2 p, float px) {
            // Turned back by the heading (p has y up), so the shape is drawn pointing up.
            const glm::vec2 q{c * p.x - s * p.y, s * p.x + c * p.y};
            return White(SpriteCoverage(Polygon(q, {{0.0f, 0.92f}, {0.72f, 0.0f}, {0.28f, 0.0f}, {0.28f, -0.8f},
                                                    {-0.28f, -0.8f}, {-0.28f, 0.0f}, {-0.72f, 0.0f}}), px));
        });
    }
    Register("cross", res, [](glm::vec2 p, float px) {
        const float d = std::min(Segment(p, {-0.7f, -0.7f}, {0.7f, 0.7f}), Segment(p, {-0.7f, 0.7f}, {0.7f, -0.7f})) - 0.16f;
        return White(SpriteCoverage(d, px));
    });
    Register("check", res, [](glm::vec2 p, float px) {
        const float d = std::min(Segment(p, {-0.7f, 0.05f}, {-0.22f, -0.45f}), Segment(p, {-0.22f, -0.45f}, {0.72f, 0.55f})) - 0.15f;
        return White(SpriteCoverage(d, px));
    });
    Register("gear", res, [](glm::vec2 p, float px) { return White(SpriteCoverage(Gear(p), px)); });
}

// `origin` is written only on success and points past the padding: a 96 by 96 sprite takes 100 by
// 100 texels, and the first one in an empty atlas starts at (2, 2).
bool SpriteAtlas::Allocate(glm::ivec2 size, glm::ivec2& origin) {
    const glm::ivec2 padded = size + 2 * kPadding;
    if (padded.x > size_ || padded.y > size_) return false;
    // A full row opens a new shelf below the tallest sprite of the current one, so sprites of
    // mixed heights cannot overlap.
    if (cursor_.x + padded.x > size_) {
        cursor_ = {0, cursor_.y + shelfHeight_};
        shelfHeight_ = 0;
    }
    if (cursor_.y + padded.y > size_) return false;
    origin = cursor_ + kPadding;
    cursor_.x += padded.x;
    shelfHeight_ = std::max(shelfHeight_, padded.y);
    return true;
}

SpriteId SpriteAtlas::Register(std::string name, int resolution, const SpriteGenerator& generator) {
    if (resolution <= 0 || Find(name) != kNoSprite) return kNoSprite;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(resolution) * static_cast<std::size_t>(resolution) * 4);
    const float pixel = 2.0f / static_cast<float>(resolution);
    for (int y = 0; y < resolution; ++y) {
        for (int x = 0; x < resolution; ++x) {
            // Texel centres; the top row is +1.
            const glm::vec2 p{(static_cast<float>(x) + 0.5f) * pixel - 1.0f, 1.0f - (static_cast<float>(y) + 0.5f) * pixel};
            // Clamping first keeps the rounded value within 0 to 255, so the cast to a byte cannot
            // wrap.
            const glm::vec4 c = glm::clamp(generator(p, pixel), 0.0f, 1.0f);
            std::uint8_t* out = &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(resolution) + static_cast<std::size_t>(x)) * 4];
            for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(std::lround(c[i] * 255.0f));
        }
    }
    return Register(std::move(name), glm::ivec2(resolution), rgba.data());
}

SpriteId SpriteAtlas::Register(std::string name, glm::ivec2 size, const std::uint8_t* rgba) {
    glm::ivec2 origin;
    // Allocate comes last because it claims space: a null picture, an empty size or a name already
    // taken is turned down without using any of the atlas.
    if (!rgba || size.x <= 0 || size.y <= 0 || Find(name) != kNoSprite || !Allocate(size, origin)) return kNoSprite;
    for (int y = 0; y < size.y; ++y) {
        std::copy_n(rgba + static_cast<std::size_t>(y) * static_cast<std::size_t>(size.x) * 4, static_cast<std::size_t>(size.x) * 4,
                    pixels_.begin() + static_cast<std::ptrdiff_t>(((static_cast<std::size_t>(origin.y + y) * static_cast<std::size_t>(size_)) + static_cast<std::size_t>(origin.x)) * 4));
    }
    const float texel = 1.0f / static_cast<float>(size_);
    // Stores the texture rectangle as left, top, right, bottom in fractions of the atlas, without
    // the padding. In a 512 atlas, a 96-texel sprite at (2, 2) spans 2/512 to 98/512.
    sprites_.push_back({std::move(name), glm::vec4(glm::vec2(origin), glm::vec2(origin + size)) * texel});
    dirty = true;
    return static_cast<SpriteId>(sprites_.size() - 1);
}

SpriteId SpriteAtlas::Find(std::string_view name) const {
    for (std::size_t i = 0; i < sprites_.size(); ++i)
        if (sprites_[i].name == name) return static_cast<SpriteId>(i);
    return kNoSprite;
}

}  // namespace orbit::gl
