// The game in a real window (placeholder until the renderer lands: runs the same loop without drawing).
#include "app/WindowRunner.h"

#include <chrono>
#include <thread>

#include "app/Session.h"
#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/backends/OpenAlBackend.h"

namespace orbit {

int RunWindowed(const AppOptions& options) {
  Log::Info("The window is not available in this build; running without one");
  Session session(options);
  InstallStopSignals();
  OpenAlBackend::Install(session.world());  // without a device the game stays on the silent backend
  session.Start();
  auto last = std::chrono::steady_clock::now();
  while (!session.ShouldStop()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
    auto now = std::chrono::steady_clock::now();
    session.Frame(std::chrono::duration<float>(now - last).count());
    session.world().Service<AudioSystem>().Present();
    last = now;
  }
  return session.Finish();
}

}  // namespace orbit
