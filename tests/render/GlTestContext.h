// A GL context for render tests and benchmarks: a hidden window on the display there is,
// SDL's offscreen (EGL) driver, or a private Xvfb as the last resort.
#pragma once

#include "platform/backends/gl/Renderer.h"
#include "platform/backends/gl/UiRenderer.h"
#include "platform/backends/gl/Window.h"

#include <SDL2/SDL.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace orbit::gl::testing {

/// An Xvfb server on a display number it picks itself (-displayfd), so parallel test
/// processes never collide. Killed with its owner, also when the owner crashes.
class PrivateXvfb {
public:
    PrivateXvfb() = default;
    PrivateXvfb(const PrivateXvfb&) = delete;
    PrivateXvfb& operator=(const PrivateXvfb&) = delete;
    ~PrivateXvfb() { Stop(); }

    bool Start(std::string* error) {
        int fds[2];
        if (pipe(fds) != 0) return Fail(error, "pipe");
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp", nullptr};
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ < 0) return Fail(error, "fork");
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(127);
            close(fds[0]);
            const int null = open("/dev/null", O_RDWR);
            if (null >= 0) {
                dup2(null, STDOUT_FILENO);
                dup2(null, STDERR_FILENO);
            }
            execvp(argv[0], const_cast<char* const*>(argv));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd wait{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&wait, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) {
            Stop();
            return Fail(error, "Xvfb did not start");
        }
        display_ = ":" + number;
        return true;
    }

    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

    const std::string& Display() const { return display_; }

private:
    static bool Fail(std::string* error, const char* what) {
        if (error) *error = what;
        return false;
    }
    pid_t pid_ = -1;
    std::string display_;
};

/// One per process, made on first use and kept to the end: unloading the GL driver at exit
/// would turn its own bookkeeping into leaks the sanitizer cannot attribute. The private
/// Xvfb, if any, still stops at exit.
/// ORBIT_GL_CONTEXT=display|offscreen|xvfb forces one way, to check each of them.
struct GlTestContext {
    static constexpr glm::ivec2 kSize{400, 240};

    PrivateXvfb& xvfb;
    std::unique_ptr<Window> window;
    Renderer renderer;
    UiRenderer ui;
    std::string how;    ///< Which way worked.
    std::string error;  ///< Why none did.

    static GlTestContext& Get() {
        static PrivateXvfb server;
        static GlTestContext* context = new GlTestContext(server);
        return *context;
    }
    bool Ok() const { return window && renderer.IsReady(); }
    glm::ivec2 Viewport() const { return window ? window->DrawableSize() : glm::ivec2(0); }

private:
    explicit GlTestContext(PrivateXvfb& server) : xvfb(server) {
        const char* forced = std::getenv("ORBIT_GL_CONTEXT");
        const std::string force = forced ? forced : "";
        const char* display = std::getenv("DISPLAY");
        const bool hasDisplay = display && *display;
        if ((force.empty() && hasDisplay) || force == "display") Try("display", "");
        if (!window && (force.empty() || force == "offscreen")) {
            if (force == "offscreen") unsetenv("DISPLAY");
            Try("offscreen", "offscreen");
        }
        if (!window && (force.empty() || force == "xvfb")) {
            std::string why;
            if (xvfb.Start(&why)) {
                setenv("DISPLAY", xvfb.Display().c_str(), 1);
                Try("xvfb " + xvfb.Display(), "x11");
            } else {
                error += " | xvfb: " + why;
            }
        }
        if (!window && error.empty()) error = " unknown ORBIT_GL_CONTEXT '" + force + "'";
        if (!window) return;
        std::string why;
        if (!renderer.Init(&why) || !ui.Init(&why)) error += " | init: " + why;
    }

    void Try(const std::string& name, const char* driver) {
        if (*driver) SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        WindowOptions options;
        options.size = kSize;
        options.offscreen = true;
        options.highDpi = false;
        options.vsync = false;
        options.msaaSamples = 0;
        std::string why;
        window = Window::Create(options, &why);
        if (window) how = name + " (" + Window::VideoDriver() + ")";
        else error += " | " + name + ": " + why;
    }
};

}  // namespace orbit::gl::testing
