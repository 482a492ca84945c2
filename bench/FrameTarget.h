// An offscreen 1280 x 720 colour and depth target for the drawing benchmarks, so rasterising costs what a frame would.
#pragma once
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "render/GlTestContext.h"

namespace orbit::bench {

// Builds an offscreen GL framebuffer with colour and depth-stencil renderbuffers, and opens one
// for a benchmark. The constructor leaves its framebuffer bound, so later drawing lands there
// until something else is bound. Construction and destruction both issue GL calls, so a context
// must be current for each. OpenFrameTarget checks the context before it constructs a target, and
// a caller that gets null should return at once.
class FrameTarget {
public:
  explicit FrameTarget(glm::ivec2 size) : size_(size) {
    glGenFramebuffers(1, &framebuffer_);
    glGenRenderbuffers(2, renderbuffers_);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.x, size.y);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers_[0]);
    // The storage packs depth and stencil together, so one attachment point serves both.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, renderbuffers_[1]);
    ok_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  // Binds the default framebuffer first, so later drawing doesn't depend on the deleted one.
  ~FrameTarget() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteRenderbuffers(2, renderbuffers_);
  }
  // Copying is off because two owners would delete the same GL names.
  FrameTarget(const FrameTarget&) = delete;
  FrameTarget& operator=(const FrameTarget&) = delete;
  bool Ok() const { return ok_; }
  glm::ivec2 Size() const { return size_; }

private:
  glm::ivec2 size_;
  GLuint framebuffer_ = 0, renderbuffers_[2] = {0, 0};
  bool ok_ = false;
};

// The GL context and a 1280 x 720 target for one benchmark, or null with the benchmark marked skipped.
inline std::unique_ptr<FrameTarget> OpenFrameTarget(benchmark::State& state) {
  auto& context = orbit::gl::testing::GlTestContext::Get();
  if (!context.Ok()) {
    state.SkipWithError(("no GL context:" + context.error).c_str());
    return nullptr;
  }
  auto target = std::make_unique<FrameTarget>(glm::ivec2(1280, 720));
  // On failure the unique_ptr frees the GL objects on return.
  if (!target->Ok()) {
    state.SkipWithError("framebuffer incomplete");
    return nullptr;
  }
  return target;
}

}  // namespace orbit::bench
