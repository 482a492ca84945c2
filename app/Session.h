// One run of the game: the world, its start scene, scripted input, stopping and the dump. Shared by window and headless.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "app/Autoplay.h"
#include "app/InputScript.h"
#include "app/Observer.h"
#include "app/Report.h"
#include "app/Options.h"
#include "app/Recording.h"
#include "platform/Files.h"
#include "platform/World.h"
#include "ui/RecordSessionsToggle.h"

namespace orbit {

class Session {
public:
  // Throws std::runtime_error for a bad input file or data directory. A replay passes its recording's header:
  // the input script, margins and language then come from it, and links are never handed to the desktop.
  explicit Session(const AppOptions& options, const RecordingHeader* replaying = nullptr);
  ~Session();

  World& world() { return *world_; }
  const AppOptions& options() const { return options_; }
  // The scene given on the command line, else the boot scene. Throws SceneError, or std::runtime_error
  // when there is no boot scene: a game without one cannot start, and guessing another hides a broken install.
  void Start();
  // Scripted clicks and a pending back key go in first, as window events do.
  void Frame(double dt);
  bool ShouldStop() const;
  // Sends the quit notification (the game saves), then writes the dump. Returns the exit status: 1 when a save,
  // the preferences, the dump or a screenshot was not written, each named on standard error.
  int Finish();
  void NoteFailure(std::string message);

  // Devices (keyboard, gamepad, touch) write the axes here; a script entry in force takes precedence.
  float deviceHorizontal = 0;
  float deviceVertical = 0;

  // Escape or the phone's back key: "Cancel" is down for the next frame.
  void PressBack() {
    backPending_ = true;
    if (recorder_) recorder_->NoteBack();
  }
  // With --record: where the window notes the clicks and pauses it hands the game. Null otherwise.
  RecordingWriter* recorder() { return recorder_.get(); }
  // The kept setting that records every session, and how many of those recordings stay.
  static constexpr const char* kRecordSessionsKey = RecordSessionsToggle::kKey;
  static constexpr int kSessionRecordingsKept = 5;
  // Runs in Finish once the game has quit, before the dump is written (a replay compares the final state there).
  std::function<void()> onQuit;
  // The screen the interface is laid out on: the window, or the virtual screen of a headless run (--window).
  glm::vec2 screenSize;
  // Notch and rounded-corner margins in window units (left, top, right, bottom). SDL2 reports none, so they come
  // from ORBIT_SAFE_INSETS="l,t,r,b" where a platform needs them (and to try a phone's layout on a desktop).
  glm::vec4 safeInsets{0, 0, 0, 0};
  // A press and release at the centre of the interface object, through the hit test a finger uses. Returns
  // whether its button took the click; the log line says why not (missing, hidden, covered, no button).
  bool ClickAt(const std::string& path);
  const std::vector<std::string>& inputLog() const { return inputLog_; }

  static std::string StartScene(const World& w, const AppOptions& o);

  // Present with --autoplay or --report.
  Observer* observer() { return observer_.get(); }
  Autoplay* autoplay() { return autoplay_.get(); }

private:
  void StartRecording(const std::string& file);
  // With the "recordSessions" setting on: a new file under recordings/ in the data directory, the oldest beyond
  // the last few removed.
  std::string SessionRecordingFile();

  bool backPending_ = false;
  bool replaying_ = false;
  size_t nextAction_ = 0;
  std::vector<std::string> inputLog_;
  AppOptions options_;
  DataDirLock dataDirLock_;
  std::unique_ptr<World> world_;
  std::optional<InputScript> script_;
  std::optional<std::string> scriptText_;
  std::unique_ptr<RecordingWriter> recorder_;
  std::unique_ptr<Observer> observer_;
  std::unique_ptr<Autoplay> autoplay_;
  std::unique_ptr<Report> report_;
};

// Set by SIGINT and SIGTERM; the loop then ends the run like a closed window.
// The data folder of an installed game, found from the binary's own place; empty when this binary is not an
// installed one (the build's asset folder then stands).
std::string InstalledAssetDir();
bool StopSignalled();
// From the first call on, a termination signal ends the process at once, until EnterFrameLoop: inside the loop the
// first one asks the run to stop (and save), and a second one ends it.
void InstallStopSignals();
void EnterFrameLoop();

int RunHeadless(const AppOptions& options);

}  // namespace orbit
