// One run of the game: the world, its start scene, scripted input, stopping and the dump. Shared by window and headless.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/Autoplay.h"
#include "app/InputScript.h"
#include "app/Observer.h"
#include "app/Report.h"
#include "app/Options.h"
#include "platform/Files.h"
#include "platform/World.h"

namespace orbit {

class Session {
public:
  // Throws std::runtime_error for a bad input file or data directory.
  explicit Session(const AppOptions& options);
  ~Session();

  World& world() { return *world_; }
  const AppOptions& options() const { return options_; }
  // The scene given on the command line, else the boot scene. Throws SceneError, or std::runtime_error
  // when there is no boot scene: a game without one cannot start, and guessing another hides a broken install.
  void Start();
  void Frame(double dt) { world_->Frame(dt); }
  bool ShouldStop() const;
  // Sends the quit notification (the game saves), then writes the dump. Returns the exit status: 1 when a save,
  // the preferences, the dump or a screenshot was not written, each named on standard error.
  int Finish();
  void NoteFailure(std::string message);

  // Devices (keyboard, gamepad, touch) write the axes here; a script entry in force takes precedence.
  float deviceHorizontal = 0;
  float deviceVertical = 0;

  static std::string StartScene(const World& w, const AppOptions& o);

  // Present with --autoplay or --report.
  Observer* observer() { return observer_.get(); }
  Autoplay* autoplay() { return autoplay_.get(); }

private:
  AppOptions options_;
  DataDirLock dataDirLock_;
  std::unique_ptr<World> world_;
  std::optional<InputScript> script_;
  std::unique_ptr<Observer> observer_;
  std::unique_ptr<Autoplay> autoplay_;
  std::unique_ptr<Report> report_;
};

// Set by SIGINT and SIGTERM; the loop then ends the run like a closed window.
bool StopSignalled();
void InstallStopSignals();

int RunHeadless(const AppOptions& options);

}  // namespace orbit
