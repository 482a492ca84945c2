// The game in a real window, and what the window's events mean to the game.
#pragma once
#include <SDL2/SDL.h>

#include <glm/vec2.hpp>

#include "app/Options.h"

namespace orbit {

class World;
class InputDevices;
class RecordingWriter;

// Turns SDL events into the game's notifications: pause while the window is unfocused, minimised or the app is in
// the background; presses on the interface click its buttons and never reach the joystick; keys for fullscreen
// (F11, Alt+Enter) and the frame-rate readout (F3); Escape and the phone's back key go to the game as back.
class WindowEvents {
public:
  enum class Action { none, toggleFullscreen, toggleStats, back, quit };

  WindowEvents(World& world, InputDevices& devices) : world_(&world), devices_(&devices) {}
  // windowSize: in window units, the units of mouse events.
  Action Handle(const SDL_Event& e, glm::vec2 windowSize);
  // The devices' axes for this frame; none while a dialog with a backdrop is open.
  glm::vec2 Axes();
  bool paused() const { return pauseReasons_ != 0; }
  bool quitRequested() const { return quit_; }
  // A session being recorded notes the clicks and pauses the game is handed here.
  void Record(RecordingWriter* recorder) { recorder_ = recorder; }

private:
  enum Reason : unsigned { unfocused = 1, minimised = 2, background = 4 };
  enum class Pointer { none, mouse, finger };
  void SetReason(unsigned reason, bool on);
  // True when the press belongs to the interface and must not reach the joystick.
  bool Pointing(const SDL_Event& e, glm::vec2 windowSize);
  void Click(glm::vec2 at, glm::vec2 windowSize);

  World* world_;
  InputDevices* devices_;
  RecordingWriter* recorder_ = nullptr;
  unsigned pauseReasons_ = 0;
  bool quit_ = false;
  Pointer uiPointer_ = Pointer::none;
  SDL_FingerID uiFinger_ = 0;
};

int RunWindowed(const AppOptions& options);

}  // namespace orbit
