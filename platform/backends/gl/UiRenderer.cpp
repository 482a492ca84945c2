// The 2D interface renderer: one vertex stream for panels, sprites and glyphs.
#include "platform/backends/gl/UiRenderer.h"

#include "platform/backends/gl/Utf8.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "shaders/Shaders.h"  // generated from shaders/*.vert, *.frag

namespace orbit::gl {

namespace {

// Collects panels, sprites and glyphs as textured quads in CPU-side vertex and index lists, then
// draws the whole batch with one indexed call. Begin empties the lists and fixes the viewport and
// scale; the draw methods append through Quad, and their call order is the paint order because
// depth testing is off. Drawing text can add glyphs to the font atlas, so End refreshes the
// textures before it fills the buffers and draws. Init must have succeeded first, or End draws
// nothing.
glm::u8vec4 ToBytes(glm::vec4 color) { return glm::u8vec4(glm::round(glm::clamp(color, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

UiRenderer::~UiRenderer() { Shutdown(); }

// Starts with Shutdown, so a repeated Init does not leak the earlier GL objects. A font or shader
// failure returns before any buffer or texture exists, with ready_ still false.
bool UiRenderer::Init(std::string* error, const std::string& fontPath, const std::string& boldFontPath) {
    Shutdown();
    if (!font_.Load(fontPath, boldFontPath, error)) return false;
    if (!program_.Build("ui", kUiVertex, kUiFragment, error)) return false;
    viewportUniform_ = program_.Uniform("u_viewport");

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vertexBuffer_);
    glGenBuffers(1, &indexBuffer_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    // The vertex array records this index buffer binding, so it has to be made while vao_ is
    // bound. The GL_ARRAY_BUFFER binding is not recorded, which is why End binds the vertex buffer
    // again.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    const GLsizei stride = sizeof(Vertex);
    const auto attribute = [stride](GLuint location, GLint count, GLenum type, GLboolean normalized, std::size_t offset) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, count, type, normalized, stride, reinterpret_cast<void*>(offset));
    };
    attribute(0, 2, GL_FLOAT, GL_FALSE, offsetof(Vertex, position));
    attribute(1, 2, GL_FLOAT, GL_FALSE, offsetof(Vertex, uv));
    attribute(2, 2, GL_FLOAT, GL_FALSE, offsetof(Vertex, local));
    attribute(3, 4, GL_FLOAT, GL_FALSE, offsetof(Vertex, shape));
    // Normalised, so a colour byte of 255 reaches the shader as 1.0.
    attribute(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(Vertex, color));
    attribute(5, 2, GL_FLOAT, GL_FALSE, offsetof(Vertex, mode));
    glBindVertexArray(0);

    glGenTextures(1, &fontTexture_);
    glGenTextures(1, &spriteTexture_);
    for (GLuint texture : {fontTexture_, spriteTexture_}) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // Font rows are tightly packed single bytes. With GL's default alignment of 4, a width that is
    // not a multiple of 4 would be read with skewed rows.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    const glm::ivec2 fontSize = font_.Size();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, fontSize.x, fontSize.y, 0, GL_RED, GL_UNSIGNED_BYTE, font_.Pixels().data());
    // The result is dropped because the full upload above has just sent every row.
    font_.TakeDirtyRows();
    // An earlier Init may have left the flag cleared, but this texture is new and has no storage
    // until UploadTextures fills it.
    sprites_.dirty = true;
    UploadTextures();
    glBindTexture(GL_TEXTURE_2D, 0);

    glUseProgram(program_.Id());
    // Sampler uniforms stay with the program, so setting them once is enough. Units 0 and 1 must
    // match the ones End binds.
    glUniform1i(program_.Uniform("u_sprites"), 0);
    glUniform1i(program_.Uniform("u_font"), 1);
    glUseProgram(0);

    ready_ = CheckGlError("UiRenderer::Init", error);
    return ready_;
}

void UiRenderer::Shutdown() {
    program_.Destroy();
    // The buffers, textures and vertex array are created together, so vao_ stands for all of them.
    // It is zeroed below, which makes a second Shutdown harmless.
    if (vao_) {
        GLuint buffers[] = {vertexBuffer_, indexBuffer_};
        GLuint textures[] = {fontTexture_, spriteTexture_};
        glDeleteBuffers(2, buffers);
        glDeleteTextures(2, textures);
        glDeleteVertexArrays(1, &vao_);
    }
    vao_ = vertexBuffer_ = indexBuffer_ = fontTexture_ = spriteTexture_ = 0;
    vertexCapacity_ = indexCapacity_ = 0;
    ready_ = false;
}

void UiRenderer::UploadTextures() {
    // Glyphs rasterised since the last upload: only the rows they touched.
    if (const glm::ivec2 rows = font_.TakeDirtyRows(); rows.y > rows.x) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glBindTexture(GL_TEXTURE_2D, fontTexture_);
        // The row range is half open: rows {10, 14} in an atlas 512 texels wide sends 4 rows
        // starting at byte 5120.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, rows.x, font_.Size().x, rows.y - rows.x, GL_RED, GL_UNSIGNED_BYTE,
                        font_.Pixels().data() + static_cast<std::size_t>(rows.x) * static_cast<std::size_t>(font_.Size().x));
    }
    if (!sprites_.dirty) return;
    const glm::ivec2 size = sprites_.Size();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, spriteTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, sprites_.Pixels().data());
    sprites_.dirty = false;
}

void UiRenderer::Begin(glm::ivec2 viewport, float scale) {
    viewport_ = viewport;
    // A zero, negative or NaN scale falls back to 1.
    scale_ = scale > 0.0f ? scale : 1.0f;
    vertices_.clear();
    indices_.clear();
    // When End returns early these zeros remain, so LastStats reports an empty batch.
    stats_ = {};
}

// Adds four corners clockwise from the top left and two triangles that share the diagonal. With 4
// vertices already stored, the indices are 4, 5, 6 and 4, 6, 7. Shape, colour and mode are
// repeated on all four corners, so they stay constant across the quad.
void UiRenderer::Quad(glm::vec2 topLeft, glm::vec2 bottomRight, glm::vec4 uv, glm::vec4 color, glm::vec4 shape, float kind, float fill) {
    const auto base = static_cast<std::uint32_t>(vertices_.size());
    const glm::u8vec4 bytes = ToBytes(color);
    vertices_.push_back({topLeft, {uv.x, uv.y}, {0.0f, 0.0f}, shape, bytes, {kind, fill}});
    vertices_.push_back({{bottomRight.x, topLeft.y}, {uv.z, uv.y}, {1.0f, 0.0f}, shape, bytes, {kind, fill}});
    vertices_.push_back({bottomRight, {uv.z, uv.w}, {1.0f, 1.0f}, shape, bytes, {kind, fill}});
    vertices_.push_back({{topLeft.x, bottomRight.y}, {uv.x, uv.w}, {0.0f, 1.0f}, shape, bytes, {kind, fill}});
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void UiRenderer::DrawRect(glm::vec2 position, glm::vec2 size, glm::vec4 color, float cornerRadius) {
    UiImage image;
    image.position = position;
    image.size = size;
    image.color = color;
    image.cornerRadius = cornerRadius;
    DrawImage(image);
}

void UiRenderer::DrawImage(const UiImage& image) {
    if (image.size.x <= 0.0f || image.size.y <= 0.0f || image.color.w <= 0.0f) return;
    float fill = 0.0f;
    if (image.fillMethod != FillMethod::none) {
        // Tested only when a fill method is set; with FillMethod::none the amount does not hide
        // the image.
        if (image.fillAmount <= 0.0f) return;
        fill = image.fillMethod == FillMethod::horizontal ? 1.0f : 2.0f;
    }
    // An id outside the atlas falls back to a plain rectangle, so Uv is not indexed out of range.
    const bool sprite = image.sprite >= 0 && static_cast<std::size_t>(image.sprite) < sprites_.Count();
    const glm::vec4 uv = sprite ? sprites_.Uv(image.sprite) : sprites_.Uv(sprites_.Find("white"));
    const glm::vec2 topLeft = image.position * scale_;
    const glm::vec2 size = image.size * scale_;
    const glm::vec4 shape{size, image.cornerRadius * scale_, glm::clamp(image.fillAmount, 0.0f, 1.0f)};
    // Swapping the x of the corners mirrors where the quad's own coordinates run; the interface draws both faces.
    const glm::vec2 a = image.flipX ? glm::vec2(topLeft.x + size.x, topLeft.y) : topLeft;
    // An image at x 10 and 40 wide, flipped at scale 1, runs from x 50 to x 10. This reverses the
    // winding, so End has to keep face culling off.
    const glm::vec2 b = image.flipX ? glm::vec2(topLeft.x, topLeft.y + size.y) : topLeft + size;
    Quad(a, b, uv, image.color, shape, sprite ? 1.0f : 0.0f, fill);
}

void UiRenderer::DrawText(std::string_view utf8, glm::vec2 position, float size, glm::vec4 color, TextAlign align, FontStyle style) {
    if (utf8.empty() || size <= 0.0f || color.w <= 0.0f) return;
    const float pixelSize = size * scale_;
    const float lineHeight = font_.LineHeight(pixelSize, style);
    const glm::vec2 origin = position * scale_;
    // The first baseline and each line step are rounded, which keeps every baseline on a whole
    // pixel.
    float baseline = std::round(origin.y + font_.Ascent(pixelSize, style));
    std::size_t lineStart = 0;
    // The test is <= so that a trailing newline still yields an empty last line. For "a\n" the
    // starts are 0 and 2, then 3 ends the loop. Without any newline, find returns npos and min
    // cuts it to the text size.
    while (lineStart <= utf8.size()) {
        const std::size_t lineEnd = std::min(utf8.find('\n', lineStart), utf8.size());
        const std::string_view line = utf8.substr(lineStart, lineEnd - lineStart);
        float x = origin.x;
        if (align != TextAlign::left) {
            const float width = font_.MeasureWidth(line, pixelSize, style);
            x -= align == TextAlign::center ? width * 0.5f : width;
        }
        // Centring can leave half a pixel, so the line start is rounded after alignment. Later pen
        // positions keep their fractions.
        x = std::round(x);
        char32_t previous = 0;
        for (std::size_t pos = 0; pos < line.size();) {
            // DecodeUtf8 moves pos by at least one byte even on malformed input, so the loop ends.
            const char32_t cp = DecodeUtf8(line, pos);
            // Kerning moves this glyph; its own advance moves the pen afterwards.
            if (previous) x += font_.Advance(previous, cp, pixelSize, style) - font_.Advance(0, cp, pixelSize, style);
            GlyphQuad glyph;
            // A glyph that yields no quad still advances the pen below.
            if (font_.Glyph(cp, pixelSize, style, glyph)) {
                const glm::vec2 pen{x, baseline};
                Quad(pen + glyph.topLeft, pen + glyph.bottomRight, {glyph.uvTopLeft, glyph.uvBottomRight}, color, glm::vec4(0.0f), 2.0f, 0.0f);
            }
            x += font_.Advance(0, cp, pixelSize, style);
            previous = cp;
        }
        baseline += std::round(lineHeight);
        lineStart = lineEnd + 1;
    }
}

void UiRenderer::End() {
    if (!ready_ || indices_.empty() || viewport_.x <= 0 || viewport_.y <= 0) return;
    // Has to follow the DrawText calls of the batch, since they may have rasterised glyphs that
    // the texture lacks.
    UploadTextures();
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    const std::size_t vertexBytes = vertices_.size() * sizeof(Vertex);
    // Grows to at least double: from 1000 bytes, a need of 1100 gives 2000 and a need of 5000
    // gives 5000.
    if (vertexBytes > vertexCapacity_) vertexCapacity_ = std::max(vertexBytes, vertexCapacity_ * 2);
    // Passing null requests fresh storage, so the driver need not wait for an earlier draw that
    // still reads the old contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCapacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertexBytes), vertices_.data());
    const std::size_t indexBytes = indices_.size() * sizeof(std::uint32_t);
    if (indexBytes > indexCapacity_) indexCapacity_ = std::max(indexBytes, indexCapacity_ * 2);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCapacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indexBytes), indices_.data());

    glViewport(0, 0, viewport_.x, viewport_.y);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha uses GL_ONE so coverage accumulates properly: 0.5 over an opaque target gives 0.5 +
    // 0.5 = 1, where GL_SRC_ALPHA would leave 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_.Id());
    glUniform2f(viewportUniform_, static_cast<float>(viewport_.x), static_cast<float>(viewport_.y));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, spriteTexture_);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices_.size()), GL_UNSIGNED_INT, nullptr);
    stats_.drawCalls = 1;
    stats_.quads = static_cast<int>(indices_.size() / 6);

    // Later texture binds go to unit 0 again. Depth testing and culling stay disabled, so a
    // following pass that needs them must enable them itself.
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_BLEND);
    // Depth clears obey this mask too, so leaving it off would stop the next glClear from
    // resetting depth.
    glDepthMask(GL_TRUE);
}

}  // namespace orbit::gl
