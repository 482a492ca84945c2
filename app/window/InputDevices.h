// Keyboard, gamepads and the floating on-screen joystick (mouse or touch), turned into the two joystick axes.
#pragma once
#include <SDL2/SDL.h>

#include <glm/vec2.hpp>
#include <vector>

namespace orbit {

// What the window draws for the on-screen joystick. Positions are in window coordinates, as mouse events give them.
struct OnScreenJoystick {
  bool active = false;  ///< A finger or the mouse button is down.
  glm::vec2 base{0, 0};  ///< Centre: where the press began.
  glm::vec2 knob{0, 0};  ///< The press now, kept within radius of base.
  float radius = 0;      ///< Pixels.
};

// The window runner feeds it every SDL event and copies Axes() into the session's device axes each frame.
// Sources in order of precedence: the on-screen joystick, the most deflected gamepad stick, the keyboard.
class InputDevices {
public:
  struct Settings {
    float joystickRadiusFraction = 0.09f;  ///< Of the window's shorter side.
    float joystickMinRadius = 40;          ///< Pixels. [Limit: > 0]
    float joystickDeadZone = 0.1f;         ///< Fraction of the radius. [Limit: 0..1)
    float gamepadDeadZone = 0.2f;          ///< Fraction of full stick travel. [Limit: 0..1)
  };

  InputDevices() : InputDevices(Settings{}) {}
  explicit InputDevices(Settings settings);
  ~InputDevices();  // closes the controllers it opened
  InputDevices(const InputDevices&) = delete;
  InputDevices& operator=(const InputDevices&) = delete;

  // Call before SDL_Init: touches then do not also arrive as mouse events, nor clicks as touches.
  static void ConfigureHints();

  void SetWindowSize(int width, int height);
  void Handle(const SDL_Event& e);
  // x is "Horizontal" (right +), y is "Vertical" (up +); the vector's length is at most 1.
  glm::vec2 Axes() const;
  const OnScreenJoystick& joystick() const { return joystick_; }
  // Everything lets go (focus lost, app sent to the background): no key or press stays stuck.
  void Release();
  // While a dialog holds the player: no axes and no joystick. When it ends, a key or stick held across counts only
  // once it is let go (released keys, a stick back inside its dead zone), so the player does not set off by itself.
  void SetHeld(bool held);
  bool held() const { return held_; }
  size_t gamepadCount() const { return pads_.size(); }

  // A stick value with a radial dead zone: zero inside it, rescaled so the rim still gives full deflection.
  static glm::vec2 RadialDeadZone(glm::vec2 v, float deadZone);

private:
  enum class Pointer { none, mouse, finger };
  struct Pad {
    SDL_JoystickID id;
    SDL_GameController* controller;  ///< Null when opened elsewhere; events still carry its id.
    float x = 0, y = 0;              ///< Raw left stick, -1..1, SDL's y down.
    bool stale = false;              ///< Held across a dialog: ignored until back in the dead zone.
  };

  Pad* FindPad(SDL_JoystickID id);
  void Press(Pointer source, glm::vec2 at);
  void Drag(glm::vec2 at);
  void Lift();
  glm::vec2 KeyboardAxes() const;
  glm::vec2 GamepadAxes() const;
  glm::vec2 JoystickAxes() const;

  Settings settings_;
  glm::vec2 window_{1280, 720};
  bool keys_[8] = {};  // W A S D Up Left Down Right
  bool staleKeys_[8] = {};  // down since before a dialog closed: ignored until let go
  bool held_ = false;
  std::vector<Pad> pads_;
  OnScreenJoystick joystick_;
  Pointer pointer_ = Pointer::none;
  SDL_TouchID touch_ = 0;
  SDL_FingerID finger_ = 0;
};

}  // namespace orbit
