// The SDL2 window with its OpenGL 3.3 core context; the app owns the event loop.
#pragma once

#include <glm/glm.hpp>

#include <memory>
#include <string>

struct SDL_Window;

namespace orbit::gl {

struct WindowOptions {
    std::string title = "Orbit Inn";
    glm::ivec2 size{1280, 720};  ///< In window (logical) units. [Limit: > 0]
    bool resizable = true;
    bool highDpi = true;         ///< Ask for a drawable at the display's full resolution.
    bool vsync = true;           ///< Falls back to no vsync when the driver refuses.
    bool fullscreen = false;     ///< Desktop fullscreen.
    int msaaSamples = 4;         ///< 0 turns multisampling off; falls back to 0 when refused.
    bool gles = false;           ///< An OpenGL ES 3.0 context instead of GL 3.3 core; the renderers run on both.
    /// Never shown: for tests and screenshots. With no X11 or Wayland display this picks SDL's
    /// "offscreen" video driver (an EGL pbuffer), provided SDL video is not started yet.
    bool offscreen = false;
};

class Window {
public:
    /// Starts SDL video if needed. Returns null and fills `error` on failure.
    static std::unique_ptr<Window> Create(const WindowOptions& options, std::string* error = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* Handle() const { return window_; }
    void* GlContext() const { return context_; }

    glm::ivec2 WindowSize() const;    ///< Logical units; input events use these.
    glm::ivec2 DrawableSize() const;  ///< Pixels; the renderers take these.
    float PixelScale() const;         ///< Drawable pixels per window unit (2 on a typical high-DPI screen).

    bool IsFullscreen() const;
    bool SetFullscreen(bool fullscreen);  ///< Desktop fullscreen; returns false if SDL refused.
    bool ToggleFullscreen() { return SetFullscreen(!IsFullscreen()); }

    bool VsyncEnabled() const { return vsync_; }
    bool IsGles() const { return gles_; }
    int MsaaSamples() const { return msaaSamples_; }
    bool MakeCurrent();
    void Swap();

    /// "x11", "wayland", "offscreen"...
    static const char* VideoDriver();

private:
    Window() = default;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool vsync_ = false;
    int msaaSamples_ = 0;
    bool ownsVideo_ = false;
    bool gles_ = false;
};

}  // namespace orbit::gl
