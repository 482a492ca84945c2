// Keyboard, gamepads and the floating on-screen joystick (mouse or touch), turned into the two joystick axes.
#include "app/window/InputDevices.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace orbit {

namespace {
// Keeps the current state of keys, pads and one pointer press, and turns it into a direction on
// request. Handle folds each SDL event into that state; Axes reads it and takes the first source
// that gives a non-zero vector. A single pointer, mouse or finger, owns the on-screen joystick
// from Press through Drag to Lift, and others are ignored meanwhile. SetHeld mutes the output
// without stopping the tracking of keys and sticks, so when the hold ends it can tell which are
// still down and mark them stale.
int KeySlot(SDL_Scancode s) {
  switch (s) {
    case SDL_SCANCODE_W: return 0;
    case SDL_SCANCODE_A: return 1;
    case SDL_SCANCODE_S: return 2;
    case SDL_SCANCODE_D: return 3;
    case SDL_SCANCODE_UP: return 4;
    case SDL_SCANCODE_LEFT: return 5;
    case SDL_SCANCODE_DOWN: return 6;
    case SDL_SCANCODE_RIGHT: return 7;
    default: return -1;
  }
}

glm::vec2 ClampLength(glm::vec2 v, float most) {
  const float len = glm::length(v);
  return len > most ? v * (most / len) : v;
}

bool Zero(glm::vec2 v) { return v.x == 0 && v.y == 0; }
}  // namespace

InputDevices::InputDevices(Settings settings) : settings_(settings) { pads_.reserve(4); }

InputDevices::~InputDevices() {
  for (Pad& p : pads_)
    if (p.controller) SDL_GameControllerClose(p.controller);
}

void InputDevices::ConfigureHints() {
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
}

void InputDevices::SetWindowSize(int width, int height) {
  // A zero or negative size is ignored, so the last usable size keeps scaling touches and the
  // joystick radius.
  if (width > 0 && height > 0) window_ = glm::vec2(float(width), float(height));
}

glm::vec2 InputDevices::RadialDeadZone(glm::vec2 v, float deadZone) {
  v = ClampLength(v, 1);
  const float len = glm::length(v);
  if (len <= deadZone || len == 0) return glm::vec2(0);
  return v * ((len - deadZone) / (1 - deadZone) / len);
}

// The result points into pads_, so adding or erasing a pad invalidates it.
InputDevices::Pad* InputDevices::FindPad(SDL_JoystickID id) {
  for (Pad& p : pads_)
    if (p.id == id) return &p;
  return nullptr;
}

void InputDevices::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (int k = KeySlot(e.key.keysym.scancode); k >= 0) {
        keys_[k] = e.type == SDL_KEYDOWN;
        if (!keys_[k]) staleKeys_[k] = false;
      }
      break;

    case SDL_CONTROLLERDEVICEADDED: {  // which: device index
      SDL_GameController* gc = SDL_GameControllerOpen(e.cdevice.which);
      if (!gc) break;
      SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
      if (Pad* p = FindPad(id)) {
        if (p->controller) SDL_GameControllerClose(gc);  // already ours: SDL counts opens
        else p->controller = gc;
      } else {
        pads_.push_back(Pad{id, gc});
      }
      break;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {  // which: instance id
      auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == e.cdevice.which; });
      if (it == pads_.end()) break;
      if (it->controller) SDL_GameControllerClose(it->controller);
      pads_.erase(it);
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      if (e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX && e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY) break;
      Pad* p = FindPad(e.caxis.which);
      if (!p) {
        // A pad that was not opened here still steers; its null controller tells the closing code
        // to leave it alone.
        pads_.push_back(Pad{e.caxis.which, nullptr});
        p = &pads_.back();
      }
      // The raw range is lopsided: -32768 / 32767 falls just below -1 and needs the clamp.
      const float v = std::clamp(float(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
      (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ? p->x : p->y) = v;
      // Each axis arrives as its own event, so the test uses both stored values.
      if (p->stale && Zero(RadialDeadZone(glm::vec2(p->x, p->y), settings_.gamepadDeadZone))) p->stale = false;
      break;
    }

    // Touch-made mouse events and mouse-made touches are the same press seen twice.
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && pointer_ == Pointer::none)
        Press(Pointer::mouse, glm::vec2(float(e.button.x), float(e.button.y)));
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || pointer_ != Pointer::mouse) break;
      if (!(e.motion.state & SDL_BUTTON_LMASK)) Lift();  // the release happened where we could not see it
      else Drag(glm::vec2(float(e.motion.x), float(e.motion.y)));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && pointer_ == Pointer::mouse)
        Lift();
      break;

    case SDL_FINGERDOWN:
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || pointer_ != Pointer::none) break;
      touch_ = e.tfinger.touchId;
      finger_ = e.tfinger.fingerId;
      // Finger positions come as fractions of the window, while the joystick works in window
      // coordinates.
      Press(Pointer::finger, glm::vec2(e.tfinger.x, e.tfinger.y) * window_);
      break;
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      if (pointer_ != Pointer::finger || e.tfinger.touchId != touch_ || e.tfinger.fingerId != finger_) break;
      if (e.type == SDL_FINGERUP) Lift();
      else Drag(glm::vec2(e.tfinger.x, e.tfinger.y) * window_);
      break;

    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) SetWindowSize(e.window.data1, e.window.data2);
      else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Release();
      break;
    case SDL_APP_WILLENTERBACKGROUND: Release(); break;
    default: break;
  }
}

void InputDevices::Press(Pointer source, glm::vec2 at) {
  if (held_) return;  // the dialog's backdrop has it, whatever the hit test said
  pointer_ = source;
  joystick_.active = true;
  joystick_.base = joystick_.knob = at;
  // Fixed for the whole press. With the default settings a 1280x720 window gives 0.09 * 720 =
  // 64.8; below about 444 on the shorter side the minimum of 40 takes over.
  joystick_.radius =
      std::max(settings_.joystickMinRadius, settings_.joystickRadiusFraction * std::min(window_.x, window_.y));
}

void InputDevices::Drag(glm::vec2 at) { joystick_.knob = joystick_.base + ClampLength(at - joystick_.base, joystick_.radius); }

void InputDevices::Lift() {
  pointer_ = Pointer::none;
  joystick_.active = false;
  joystick_.knob = joystick_.base;
}

void InputDevices::Release() {
  std::fill(std::begin(keys_), std::end(keys_), false);
  std::fill(std::begin(staleKeys_), std::end(staleKeys_), false);
  for (Pad& p : pads_) p.x = p.y = 0;
  Lift();
}

void InputDevices::SetHeld(bool held) {
  // Without this, a repeated SetHeld(false) would mark keys pressed since the hold ended as stale
  // and stop the player.
  if (held == held_) return;
  held_ = held;
  if (held) {
    Lift();
    return;
  }
  // Handle kept updating keys_ during the hold, so this marks just the keys that are down right
  // now.
  for (int k = 0; k < 8; ++k) staleKeys_[k] = keys_[k];
  for (Pad& p : pads_) p.stale = !Zero(RadialDeadZone(glm::vec2(p.x, p.y), settings_.gamepadDeadZone));
}

glm::vec2 InputDevices::KeyboardAxes() const {
  auto down = [&](int k) { return keys_[k] && !staleKeys_[k]; };
  // The letter and the arrow for one direction count once, and opposite directions cancel out.
  const float h = float(down(3) || down(7)) - float(down(1) || down(5));
  const float v = float(down(0) || down(4)) - float(down(2) || down(6));
  return ClampLength(glm::vec2(h, v), 1);  // a diagonal is no faster than a full stick
}

glm::vec2 InputDevices::GamepadAxes() const {
  glm::vec2 best(0);
  for (const Pad& p : pads_) {
    if (p.stale) continue;
    // SDL's stick y grows downward, so it is negated to make up positive.
    glm::vec2 v = RadialDeadZone(glm::vec2(p.x, -p.y), settings_.gamepadDeadZone);
    // Strictly greater, so on a tie the earlier pad stays in charge.
    if (glm::length(v) > glm::length(best)) best = v;
  }
  return best;
}

glm::vec2 InputDevices::JoystickAxes() const {
  if (!joystick_.active || joystick_.radius <= 0) return glm::vec2(0);
  const glm::vec2 d = (joystick_.knob - joystick_.base) / joystick_.radius;
  return RadialDeadZone(glm::vec2(d.x, -d.y), settings_.joystickDeadZone);  // screen y grows downward
}

glm::vec2 InputDevices::Axes() const {
  if (held_) return glm::vec2(0);
  if (glm::vec2 j = JoystickAxes(); !Zero(j)) return j;
  if (glm::vec2 g = GamepadAxes(); !Zero(g)) return g;
  return KeyboardAxes();
}

}  // namespace orbit
