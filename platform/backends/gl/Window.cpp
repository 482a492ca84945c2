// The SDL2 window with its OpenGL 3.3 core context.
#include "platform/backends/gl/Window.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>

namespace orbit::gl {

namespace {

// Opens an SDL window with an OpenGL or OpenGL ES context and hands it out only once the context
// is current and its version is high enough. Create works in a fixed order: video subsystem,
// attributes, window, context, version check, swap interval. The window object records what it has
// acquired so far, so a failure at any step just drops it and the destructor releases that much.
// An empty display variable counts as no display.
bool HasDisplayServer() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// Must run before SDL_CreateWindow, because the window's pixel format is chosen from these
// attributes. The reset drops values left by an earlier attempt.
void SetContextAttributes(int samples, bool gles) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    if (!gles) SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
}

void Fail(std::string* error, const std::string& what) {
    if (error) *error = what + ": " + SDL_GetError();
}

}  // namespace

// Uses new directly because the private constructor is out of reach for std::make_unique.
std::unique_ptr<Window> Window::Create(const WindowOptions& options, std::string* error) {
    std::unique_ptr<Window> self(new Window());
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        // The hint only works before video starts, as that is when SDL picks its driver.
        if (options.offscreen && !HasDisplayServer()) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            Fail(error, "SDL video");
            return nullptr;
        }
        // Only a window that started video shuts it down again.
        self->ownsVideo_ = true;
    }

    Uint32 flags = SDL_WINDOW_OPENGL;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.offscreen ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (options.fullscreen && !options.offscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;

    // Multisampling is a wish: retry without it before giving up.
    for (int samples : {options.msaaSamples, 0}) {
        // A request for 4 tries 4, then 0. A negative request goes straight to 0, and a request
        // for 0 stops after one attempt.
        if (samples < 0) continue;
        SetContextAttributes(samples, options.gles);
        self->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                         options.size.x, options.size.y, flags);
        if (self->window_) {
            self->context_ = SDL_GL_CreateContext(self->window_);
            if (self->context_) {
                self->msaaSamples_ = samples;
                break;
            }
            // The sample count belongs to the window's pixel format, so the retry needs a new
            // window, not just a new context.
            SDL_DestroyWindow(self->window_);
            self->window_ = nullptr;
        }
        if (samples == 0) break;
    }
    if (!self->context_) {
        Fail(error, options.gles ? "OpenGL ES 3.0 context" : "OpenGL 3.3 core context");
        return nullptr;
    }
    if (SDL_GL_MakeCurrent(self->window_, self->context_) != 0) {
        Fail(error, "SDL_GL_MakeCurrent");
        return nullptr;
    }
    // Asks the context itself, not the options; epoxy needs it current for this. Versions are ten
    // times major plus minor, so 3.3 reads as 33.
    self->gles_ = !epoxy_is_desktop_gl();
    if (epoxy_gl_version() < (self->gles_ ? 30 : 33)) {
        if (error) *error = std::string(self->gles_ ? "OpenGL ES 3.0" : "OpenGL 3.3") + " is required, the driver gives " + std::to_string(epoxy_gl_version());
        return nullptr;
    }
    self->vsync_ = options.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!self->vsync_) SDL_GL_SetSwapInterval(0);
    return self;
}

// Releases in reverse order of creation; the checks allow for a window that Create gave up on
// halfway.
Window::~Window() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 Window::WindowSize() const {
    glm::ivec2 size{0};
    SDL_GetWindowSize(window_, &size.x, &size.y);
    return size;
}

glm::ivec2 Window::DrawableSize() const {
    glm::ivec2 size{0};
    SDL_GL_GetDrawableSize(window_, &size.x, &size.y);
    return size;
}

// A drawable 2560 wide in a window 1280 wide gives 2; a zero width gives 1 instead of dividing by
// zero.
float Window::PixelScale() const {
    glm::ivec2 window = WindowSize();
    return window.x > 0 ? static_cast<float>(DrawableSize().x) / static_cast<float>(window.x) : 1.0f;
}

// The desktop flag contains the plain fullscreen bit, so the comparison needs the full value, not
// just a nonzero result.
bool Window::IsFullscreen() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

bool Window::SetFullscreen(bool fullscreen) {
    return SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

bool Window::MakeCurrent() { return SDL_GL_MakeCurrent(window_, context_) == 0; }

void Window::Swap() { SDL_GL_SwapWindow(window_); }

// SDL returns null while video is not started; callers get an empty string.
const char* Window::VideoDriver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver ? driver : "";
}

}  // namespace orbit::gl
