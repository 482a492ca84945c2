// The game in a real window: SDL events, the paced loop, drawing, screenshots and the stats line.
#include "app/window/WindowRunner.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "app/Recording.h"
#include "app/Replay.h"
#include "app/Session.h"
#include "app/window/InputDevices.h"
#include "app/window/RenderScaler.h"
#include "app/window/SceneRenderer.h"
#include "platform/Audio.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Screen.h"
#include "platform/Ui.h"
#include "platform/World.h"
#include "platform/backends/OpenAlBackend.h"
#include "platform/backends/gl/Renderer.h"
#include "platform/backends/gl/Screenshot.h"
#include "platform/backends/gl/UiRenderer.h"
#include "platform/backends/gl/Window.h"

namespace orbit {

void WindowEvents::SetReason(unsigned reason, bool on) {
  const bool was = paused();
  pauseReasons_ = on ? (pauseReasons_ | reason) : (pauseReasons_ & ~reason);
  if (paused() == was) return;
  if (recorder_) recorder_->NotePause(paused());
  world_->SendPause(paused());
}

void WindowEvents::Click(glm::vec2 at, glm::vec2 windowSize) {
  if (recorder_) recorder_->NoteClick(at);
  Ui::ClickScreen(*world_, at, windowSize);
}

bool WindowEvents::Pointing(const SDL_Event& e, glm::vec2 windowSize) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN: {
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
      if (uiPointer_ != Pointer::none || devices_->joystick().active) return false;
      const glm::vec2 p(float(e.button.x), float(e.button.y));
      if (!Ui::RaycastScreen(*world_, p, windowSize).target) return false;
      uiPointer_ = Pointer::mouse;
      return true;
    }
    case SDL_MOUSEMOTION:
      return uiPointer_ == Pointer::mouse && e.motion.which != SDL_TOUCH_MOUSEID;
    case SDL_MOUSEBUTTONUP: {
      if (uiPointer_ != Pointer::mouse || e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
        return false;
      uiPointer_ = Pointer::none;
      // Clicks where it is let go, so sliding off a button cancels it.
      Click(glm::vec2(float(e.button.x), float(e.button.y)), windowSize);
      return true;
    }
    case SDL_FINGERDOWN: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || uiPointer_ != Pointer::none) return false;
      if (!Ui::RaycastScreen(*world_, glm::vec2(e.tfinger.x, e.tfinger.y) * windowSize, windowSize).target) return false;
      uiPointer_ = Pointer::finger;
      uiFinger_ = e.tfinger.fingerId;
      return true;
    }
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (uiPointer_ != Pointer::finger || e.tfinger.fingerId != uiFinger_) return false;
      if (e.type == SDL_FINGERUP) {
        uiPointer_ = Pointer::none;
        Click(glm::vec2(e.tfinger.x, e.tfinger.y) * windowSize, windowSize);
      }
      return true;
    }
    default: return false;
  }
}

glm::vec2 WindowEvents::Axes() {
  devices_->SetHeld(UiImage::ModalShown(*world_));  // a click may just have opened or closed a dialog
  return devices_->Axes();
}

WindowEvents::Action WindowEvents::Handle(const SDL_Event& e, glm::vec2 windowSize) {
  // A dialog that opened or closed since the last event holds or frees the devices before this one reaches them.
  devices_->SetHeld(UiImage::ModalShown(*world_));
  Action action = Action::none;
  switch (e.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      quit_ = true;
      return Action::quit;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          quit_ = true;
          return Action::quit;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          uiPointer_ = Pointer::none;
          SetReason(unfocused, true);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: SetReason(unfocused, false); break;
        case SDL_WINDOWEVENT_MINIMIZED: SetReason(minimised, true); break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: SetReason(minimised, false); break;
        default: break;
      }
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      uiPointer_ = Pointer::none;
      SetReason(background, true);
      break;
    case SDL_APP_DIDENTERFOREGROUND: SetReason(background, false); break;
    case SDL_KEYDOWN:
      if (e.key.repeat) break;
      if (e.key.keysym.scancode == SDL_SCANCODE_F11 ||
          ((e.key.keysym.scancode == SDL_SCANCODE_RETURN || e.key.keysym.scancode == SDL_SCANCODE_KP_ENTER) &&
           (e.key.keysym.mod & KMOD_ALT)))
        action = Action::toggleFullscreen;
      else if (e.key.keysym.scancode == SDL_SCANCODE_F3)
        action = Action::toggleStats;
      else if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK)
        action = Action::back;
      break;
    default: break;
  }
  if (!Pointing(e, windowSize)) devices_->Handle(e);
  return action;
}

namespace {

// Longest frame the game is told about: after a stall it slows down for a moment instead of racing through
// hundreds of physics steps.
constexpr double kMaxFrameTime = 0.1;

double Seconds(Uint64 ticks) { return double(ticks) / double(SDL_GetPerformanceFrequency()); }

const char* Renderer() {
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return name ? name : "";
}

bool SoftwareRenderer() {
  const char* name = Renderer();
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "SWR"})
    if (std::strstr(name, soft)) return true;
  return false;
}

// Without a GPU device node Mesa can only rasterise in software, where automatic smoothing is the post pass: a
// window asked for with multisampling would only be thrown away, and a software driver takes about 100 ms to make it.
bool MayHaveGpu() {
  std::error_code ec;
  return std::filesystem::is_directory("/dev/dri", ec) && !std::filesystem::is_empty("/dev/dri", ec);
}

struct SdlLife {
  SdlLife() {
    InputDevices::ConfigureHints();
    // SIGINT and SIGTERM end the run through the session's own handlers.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Windows: window units become DPI-scaled points, as on macOS and Wayland; the drawable has the pixels.
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_SCALING, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0)
      throw std::runtime_error(std::string("SDL cannot start: ") + SDL_GetError());
  }
  ~SdlLife() { SDL_Quit(); }
};

// Frame times over one second, for --stats and the F3 readout.
struct FrameMeter {
  double start = -1, sum = 0, worst = 0, work = 0, swap = 0;
  int frames = 0;
  char text[256] = "";
  bool Add(double now, double frame, double workTime, double swapTime) {
    if (start < 0) start = now;
    swap += swapTime;
    sum += frame;
    worst = std::max(worst, frame);
    work += workTime;
    ++frames;
    return now - start >= 1.0;
  }
  void Reset(double now) {
    start = now;
    sum = worst = work = swap = 0;
    frames = 0;
  }
};

// A window for the options' size and smoothing; a software rasteriser that was given multisampling gets a window
// without it.
std::unique_ptr<gl::Window> OpenWindow(const AppOptions& options) {
  gl::WindowOptions wo;
  wo.size = {std::max(options.windowWidth, 64), std::max(options.windowHeight, 64)};
  wo.fullscreen = options.fullscreen;
  const Antialias aa = options.antialias;
  if (aa == Antialias::off || aa == Antialias::fxaa || (aa == Antialias::automatic && !MayHaveGpu())) wo.msaaSamples = 0;
  std::string error;
  std::unique_ptr<gl::Window> window = gl::Window::Create(wo, &error);
  if (window && aa == Antialias::automatic && window->MsaaSamples() > 0 && SoftwareRenderer()) {
    // Multisampling costs a software rasteriser a quarter of its frame rate; the post pass smooths for far less.
    window.reset();
    wo.msaaSamples = 0;
    window = gl::Window::Create(wo, &error);
  }
  if (!window) throw std::runtime_error("no window: " + error);
  return window;
}

void StartRenderers(const gl::Window& window, gl::Renderer& renderer, gl::UiRenderer& ui, Antialias aa) {
  std::string error;
  if (!renderer.Init(&error) || !ui.Init(&error)) throw std::runtime_error("renderer: " + error);
  // Where the context has no multisampling (a software rasteriser, or a driver that refused it), edges are
  // smoothed by the post pass instead.
  renderer.postAntialias = aa == Antialias::fxaa || (aa == Antialias::automatic && window.MsaaSamples() == 0);
  Log::Info("Window {}x{} ({} pixels), {}, vsync {}, multisampling {}, edge smoothing {}", window.WindowSize().x,
            window.WindowSize().y, window.DrawableSize().x, Renderer(), window.VsyncEnabled() ? "on" : "off",
            window.MsaaSamples(), renderer.postAntialias ? "on" : "off");
}

// The first preferred language the game knows; the environment's choice stays when none is.
void UsePreferredLanguage(World& world) {
  SDL_Locale* locales = SDL_GetPreferredLocales();
  if (!locales) return;
  for (const SDL_Locale* l = locales; l->language; ++l) {
    const int language = Localization::FromLocaleName(l->language);
    if (language != int(SystemLanguage::unknown)) {
      world.Service<Localization>().deviceLanguage = language;
      break;
    }
  }
  SDL_free(locales);
}

// The frames of a started session until it stops or the window closes: input, the game's frame, drawing, the
// swap, pacing and the frame figures.
class FrameLoop {
public:
  FrameLoop(gl::Window& window, gl::Renderer& renderer, Session& session, InputDevices& devices, WindowEvents& events,
            SceneRenderer& scene, ReplayPlayer* player, const AppOptions& options)
      : window_(window), renderer_(renderer), session_(session), devices_(devices), events_(events), scene_(scene),
        player_(player), options_(options), period_(RefreshPeriod(window)), scaler_(Scaling(period_)) {
    if (options.renderScale > 0) scaler_.Pin(float(options.renderScale));
    // A multisampled screen cannot take the small picture's blit; such a window has a GPU that can draw it whole.
    if (window.MsaaSamples() > 0) scaler_.Pin(1.0f);
    // Some drivers (a virtual X server) accept vsync and never wait; then the loop paces itself.
    selfPaced_ = !window.VsyncEnabled();
    shotTaken_ = options.screenshotFile.empty();
    last_ = SDL_GetPerformanceCounter();
  }

  void Run() {
    EnterFrameLoop();
    while (!session_.ShouldStop() && !events_.quitRequested()) {
      if (!(player_ ? PollReplayWindow() : PollInput())) break;
      const Uint64 frameStart = SDL_GetPerformanceCounter();
      double dt = Seconds(frameStart - last_);  // a replay's own frame time replaces it
      last_ = frameStart;
      if (player_) {
        if (!player_->NextFrame(dt)) break;
        session_.Frame(dt);
      } else {
        session_.Frame(std::min(dt, kMaxFrameTime));
      }
      session_.world().Service<AudioSystem>().Present();
      Draw();
      const Uint64 swapStart = SDL_GetPerformanceCounter();
      const double work = Seconds(swapStart - frameStart);
      window_.Swap();
      const double swap = Seconds(SDL_GetPerformanceCounter() - swapStart);
      // Paced by ourselves, the swap is the wait for the rasteriser; paced by a real vsync it also holds the wait
      // for the display, so there only a missed refresh says the frame was too dear.
      scaler_.Add(selfPaced_ ? work + swap : (dt > 1.2 * period_ ? dt : work));
      Pace(frameStart, dt);
      Measure(dt, work, swap);
    }
    if (!shotTaken_)
      session_.NoteFailure(fmt::format("screenshot {} not taken: the run ended at {:.2f} s, before --screenshot-at {}",
                                       options_.screenshotFile, session_.world().time().time, options_.screenshotAt));
  }

private:
  static double RefreshPeriod(const gl::Window& window) {
    SDL_DisplayMode mode{};
    const int refresh =
        SDL_GetWindowDisplayMode(window.Handle(), &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
    return 1.0 / refresh;
  }
  static RenderScaler::Settings Scaling(double period) {
    RenderScaler::Settings s;
    s.budget = period;
    return s;
  }

  // The recording is the input: the window's own keys, clicks and focus changes never reach the game. False once
  // the window is closed.
  bool PollReplayWindow() {
    SDL_Event e;
    bool closed = false;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE))
        closed = true;
      else if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.scancode == SDL_SCANCODE_F3)
        showStats_ = !showStats_;
      else if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.scancode == SDL_SCANCODE_F11)
        window_.ToggleFullscreen();
    }
    return !closed;
  }

  // The window's events and the devices' axes for this frame. False once the player quits.
  bool PollInput() {
    const glm::vec2 windowSize(window_.WindowSize());
    session_.screenSize = windowSize;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (events_.Handle(e, windowSize)) {
        case WindowEvents::Action::toggleFullscreen: window_.ToggleFullscreen(); break;
        case WindowEvents::Action::toggleStats: showStats_ = !showStats_; break;
        case WindowEvents::Action::back: session_.PressBack(); break;
        default: break;
      }
    }
    if (events_.quitRequested()) return false;
    const glm::vec2 axes = events_.Axes();
    session_.deviceHorizontal = axes.x;
    session_.deviceVertical = axes.y;
    return true;
  }

  // The scene and its overlay, and the screenshot once its time has come.
  void Draw() {
    const glm::ivec2 drawable = window_.DrawableSize();
    if (drawable.x <= 0 || drawable.y <= 0) return;
    SceneOverlay overlay;
    const OnScreenJoystick& j = devices_.joystick();
    overlay.joystickActive = j.active;
    overlay.joystickBase = j.base;
    overlay.joystickKnob = j.knob;
    overlay.joystickRadius = j.radius;
    if (showStats_) overlay.statsText = meter_.text;
    renderer_.renderScale = scaler_.scale();
    scene_.Render(session_.world(), drawable, window_.PixelScale(), overlay);
    if (!shotTaken_ && session_.world().time().time + 1e-7 >= options_.screenshotAt) {
      shotTaken_ = true;
      std::string error;
      if (gl::SaveScreenshot(options_.screenshotFile, drawable, &error))
        Log::Info("Screenshot at {:.2f} s: {}", session_.world().time().time, options_.screenshotFile);
      else
        session_.NoteFailure("screenshot not written: " + error);
    }
  }

  void Pace(Uint64 frameStart, double dt) {
    if (events_.paused() && (SDL_GetWindowFlags(window_.Handle()) & SDL_WINDOW_MINIMIZED)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // nothing to show: do not spin
    } else if (selfPaced_ || player_) {
      // A replay shows each frame for as long as it took when it was recorded.
      const double target = player_ ? dt : period_;
      const double spent = Seconds(SDL_GetPerformanceCounter() - frameStart);
      if (spent < target) std::this_thread::sleep_for(std::chrono::duration<double>(target - spent));
    }
  }

  // Once a second: the F3 readout's text, the --stats line, and self-pacing where vsync does not wait.
  void Measure(double dt, double work, double swap) {
    const double now = Seconds(SDL_GetPerformanceCounter());
    if (!meter_.Add(now, dt, work, swap)) return;
    const double mean = meter_.sum / meter_.frames;
    const SceneFrameStats& s = scene_.stats();
    std::snprintf(meter_.text, sizeof meter_.text,
                  "%.0f fps  frame %.2f ms (max %.2f)  cpu %.2f ms  scale %.2f\ndraws %d  instances %d  triangles %lld  objects %zu",
                  meter_.frames / (now - meter_.start), mean * 1000, meter_.worst * 1000,
                  meter_.work / meter_.frames * 1000, renderer_.renderScale, s.drawCalls, s.instances,
                  (long long)s.triangles, session_.world().objectCount());
    if (options_.stats) {
      std::printf("frame %.2f ms (max %.2f, %.0f fps)  cpu %.2f ms  swap %.2f ms  scale %.2f  draws %d  instances %d  triangles %lld  objects %zu\n",
                  mean * 1000, meter_.worst * 1000, meter_.frames / (now - meter_.start), meter_.work / meter_.frames * 1000,
                  meter_.swap / meter_.frames * 1000, renderer_.renderScale, s.drawCalls, s.instances, (long long)s.triangles,
                  session_.world().objectCount());
      std::fflush(stdout);
    }
    if (!selfPaced_ && mean < period_ * 0.5) selfPaced_ = true;
    meter_.Reset(now);
  }

  gl::Window& window_;
  gl::Renderer& renderer_;
  Session& session_;
  InputDevices& devices_;
  WindowEvents& events_;
  SceneRenderer& scene_;
  ReplayPlayer* player_;
  const AppOptions& options_;
  double period_;
  RenderScaler scaler_;
  bool selfPaced_ = false;
  bool showStats_ = false;
  bool shotTaken_ = true;
  FrameMeter meter_;
  Uint64 last_ = 0;
};

}  // namespace

int RunWindowed(const AppOptions& given) {
  // A replay in a window shows the recording at its own screen size, from its own files, with its own input.
  std::optional<Recording> recording;
  std::unique_ptr<ReplayDataDir> replayDir;
  AppOptions options = given;
  if (!given.replayFile.empty()) {
    recording = LoadForReplay(given.replayFile);
    replayDir = std::make_unique<ReplayDataDir>(recording->header);
    options = ReplayOptions(given, recording->header, replayDir->path());
  }
  SdlLife sdl;
  std::unique_ptr<gl::Window> window = OpenWindow(options);
  gl::Renderer renderer;
  gl::UiRenderer ui;
  StartRenderers(*window, renderer, ui, options.antialias);

  int exitStatus = 0;
  {
    InstallStopSignals();
    Session session(options, recording ? &recording->header : nullptr);
    if (!recording) UsePreferredLanguage(session.world());
    InputDevices devices;
    devices.SetWindowSize(window->WindowSize().x, window->WindowSize().y);
    WindowEvents events(session.world(), devices);
    SceneRenderer scene(renderer, ui);
    // A desktop window: the keyboard and gamepads walk as well as a drag does.
    session.world().Service<Screen>().keyboard = !recording || recording->header.keyboard;
    OpenAlBackend::Install(session.world());  // without a device the game stays on the silent backend
    session.Start();
    events.Record(session.recorder());
    std::optional<ReplayPlayer> player;
    if (recording) player.emplace(session, *recording, given.replayFile);

    FrameLoop(*window, renderer, session, devices, events, scene, player ? &*player : nullptr, options).Run();
    exitStatus = player ? FinishReplay(session, *player, *recording, given) : session.Finish();
  }
  ui.Shutdown();
  renderer.Shutdown();
  window.reset();
  return exitStatus;
}

}  // namespace orbit
