// Keyboard, gamepad and on-screen joystick input from synthetic SDL events (and a virtual pad for hot-plug).
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "app/window/InputDevices.h"

namespace orbit::test {
namespace {

// Feeds hand-built SDL events straight into an `InputDevices` and checks the walking axes and
// joystick state it reports. The small builders zero an event and fill in the fields a case needs,
// so most tests run without a window or a device. State builds up in the fixture's `d` within a
// test, so the order of events matters, while each test starts with a new one. The last test goes
// through SDL's own queue instead, with a virtual pad.
SDL_Event Key(SDL_Scancode s, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = s;
  return e;
}
SDL_Event PadAxis(SDL_JoystickID id, SDL_GameControllerAxis axis, float value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.which = id;
  e.caxis.axis = Uint8(axis);
  // Clamping first keeps the cast within Sint16. Full left gives -32767 and full right 32767, so
  // both ends have the same size.
  e.caxis.value = Sint16(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767));
  return e;
}
SDL_Event PadRemoved(SDL_JoystickID id) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERDEVICEREMOVED;
  e.cdevice.which = id;
  return e;
}
SDL_Event MouseButton(bool down, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.which = which;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  return e;
}
// With `held` false the motion carries no pressed button, which is how a release that was never
// delivered shows up.
SDL_Event MouseMove(int x, int y, bool held = true, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.state = held ? SDL_BUTTON_LMASK : 0;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}
// Positions are fractions of the window, not pixels: 0.25 across a window 1000 wide is pixel 250.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID touch = 1) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = touch;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}
SDL_Event Window(SDL_WindowEventID what, int a = 0, int b = 0) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = Uint8(what);
  e.window.data1 = a;
  e.window.data2 = b;
  return e;
}

// The tolerance covers the rounding of a stick value to one of 32767 steps as well as the
// four-digit expectations.
void ExpectAxes(const InputDevices& d, float h, float v, const char* what = "") {
  glm::vec2 a = d.Axes();
  EXPECT_NEAR(a.x, h, 1e-3f) << what;
  EXPECT_NEAR(a.y, v, 1e-3f) << what;
}

// A 1000 x 800 window: the joystick's radius is 9% of 800 = 72 pixels.
class InputDevicesTest : public ::testing::Test {
protected:
  void SetUp() override { d.SetWindowSize(1000, 800); }
  InputDevices d;
};

TEST_F(InputDevicesTest, KeysGiveUnitAxesAndDiagonalsNoFasterThanAFullStick) {
  // The length of (r, r) is 1, so a diagonal is as fast as a single key.
  const float r = std::sqrt(0.5f);
  struct {
    std::initializer_list<SDL_Scancode> keys;
    float h, v;
  } cases[] = {{{SDL_SCANCODE_W}, 0, 1},
               {{SDL_SCANCODE_DOWN}, 0, -1},
               {{SDL_SCANCODE_D}, 1, 0},
               {{SDL_SCANCODE_A, SDL_SCANCODE_LEFT}, -1, 0},
               {{SDL_SCANCODE_W, SDL_SCANCODE_D}, r, r},
               {{SDL_SCANCODE_S, SDL_SCANCODE_RIGHT}, r, -r},
               {{SDL_SCANCODE_A, SDL_SCANCODE_D}, 0, 0},
               {{SDL_SCANCODE_SPACE}, 0, 0}};
  for (auto& c : cases) {
    // The whole set goes down before the check, so two keys for one direction must still give -1,
    // not -2, and opposite keys must cancel.
    for (auto k : c.keys) d.Handle(Key(k, true));
    ExpectAxes(d, c.h, c.v);
    // `d` is shared by the cases, so a key left down here would spoil the next one.
    for (auto k : c.keys) d.Handle(Key(k, false));
    ExpectAxes(d, 0, 0, "released");
  }
}

TEST_F(InputDevicesTest, TheLeftStickHasARadialDeadZoneAndGoesWhenThePadIsUnplugged) {
  // `x` and `y` are what the stick sends, `h` and `v` the axes expected. For (0.15, 0.15) the
  // length is 0.2121, rescaled to (0.2121 - 0.2) / 0.8 = 0.0152, and each axis gets 0.7071 of
  // that, 0.0107.
  struct {
    float x, y, h, v;
  } cases[] = {{0.15f, 0, 0, 0},       // inside the dead zone of 0.2
               {0.15f, 0.15f, 0.0107f, -0.0107f},  // each axis small, together just outside: radial, not per axis
               {0.6f, 0, 0.5f, 0},     // rescaled: (0.6 - 0.2) / 0.8
               {1, 0, 1, 0},
               {0, -1, 0, 1},          // SDL's y grows downward
               {1, 1, 0.7071f, -0.7071f}};
  for (auto& c : cases) {
    // Both axes are sent every time, zeros included, because the pad's previous value would
    // otherwise carry into the next case.
    d.Handle(PadAxis(7, SDL_CONTROLLER_AXIS_LEFTX, c.x));
    d.Handle(PadAxis(7, SDL_CONTROLLER_AXIS_LEFTY, c.y));
    ExpectAxes(d, c.h, c.v);
  }
  d.Handle(PadAxis(7, SDL_CONTROLLER_AXIS_RIGHTX, -1));  // other sticks do not walk
  // The last case left the stick at (1, 1), so its clamped diagonal must still be there.
  ExpectAxes(d, 0.7071f, -0.7071f, "right stick");
  // A stays down from here on, so that it can take over once the pad has gone.
  d.Handle(Key(SDL_SCANCODE_A, true));
  ExpectAxes(d, 0.7071f, -0.7071f, "the stick in use wins over keys");
  d.Handle(PadRemoved(7));
  EXPECT_EQ(d.gamepadCount(), 0u);
  ExpectAxes(d, -1, 0, "unplugged: the keys again");
}

TEST_F(InputDevicesTest, DraggingTheMouseMovesAFloatingJoystickClampedToItsRadius) {
  d.Handle(MouseButton(true, 500, 400));
  const OnScreenJoystick& j = d.joystick();
  EXPECT_TRUE(j.active);
  EXPECT_EQ(j.base, glm::vec2(500, 400));
  EXPECT_EQ(j.radius, 72.0f);
  ExpectAxes(d, 0, 0, "pressed, not moved");

  d.Handle(MouseMove(505, 400));  // within the 10% dead zone
  ExpectAxes(d, 0, 0, "dead zone");
  EXPECT_TRUE(d.joystick().active);
  d.Handle(MouseMove(536, 400));  // half the radius: (0.5 - 0.1) / 0.9
  ExpectAxes(d, 0.4444f, 0, "half");
  // 300 pixels up is cut to 72, so the knob stops at 400 - 72 = 328. Window y grows downward while
  // the vertical axis is positive upward.
  d.Handle(MouseMove(500, 100));  // far above: clamped to the rim
  EXPECT_EQ(d.joystick().knob, glm::vec2(500, 328));
  ExpectAxes(d, 0, 1, "up");

  d.Handle(MouseButton(false, 500, 100));
  EXPECT_FALSE(d.joystick().active);
  ExpectAxes(d, 0, 0, "released");

  d.Handle(MouseButton(true, 100, 700));  // a new press starts a new joystick where it lands
  EXPECT_EQ(d.joystick().base, glm::vec2(100, 700));
  // A full radius to the right of the base, so it would read as full speed if the missing button
  // were overlooked.
  d.Handle(MouseMove(172, 700, false));  // the release happened outside the window
  EXPECT_FALSE(d.joystick().active);
}

TEST_F(InputDevicesTest, TheFirstFingerOwnsTheJoystickAndOthersAreIgnored) {
  d.Handle(Finger(SDL_FINGERDOWN, 1, 0.25f, 0.5f));
  EXPECT_EQ(d.joystick().base, glm::vec2(250, 400));
  d.Handle(Finger(SDL_FINGERDOWN, 2, 0.75f, 0.5f));
  EXPECT_EQ(d.joystick().base, glm::vec2(250, 400));
  d.Handle(Finger(SDL_FINGERMOTION, 2, 0.9f, 0.9f));
  ExpectAxes(d, 0, 0, "second finger");
  // 0.072 of 1000 pixels is 72, exactly the radius.
  d.Handle(Finger(SDL_FINGERMOTION, 1, 0.25f - 0.072f, 0.5f));  // a full radius left
  ExpectAxes(d, -1, 0, "first finger");
  // A lift ends the joystick only when it comes from the finger that started it.
  d.Handle(Finger(SDL_FINGERUP, 2, 0.9f, 0.9f));
  EXPECT_TRUE(d.joystick().active);
  d.Handle(Finger(SDL_FINGERUP, 1, 0.25f, 0.5f));
  EXPECT_FALSE(d.joystick().active);
  ExpectAxes(d, 0, 0, "lifted");
}

TEST_F(InputDevicesTest, ATouchIsNotAlsoTakenAsAMouseClickNorAClickAsATouch) {
  // SDL can make mouse events out of touches and touches out of mouse events, marking them with
  // these ids. Taking both would handle one press twice.
  d.Handle(MouseButton(true, 500, 400, SDL_TOUCH_MOUSEID));
  EXPECT_FALSE(d.joystick().active);
  d.Handle(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID));
  EXPECT_FALSE(d.joystick().active);

  d.Handle(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
  // Accepted, this would push the joystick fully right, and the release after it would end the
  // finger's drag.
  d.Handle(MouseMove(900, 400, true, SDL_TOUCH_MOUSEID));
  d.Handle(MouseButton(false, 900, 400, SDL_TOUCH_MOUSEID));
  EXPECT_TRUE(d.joystick().active);
  ExpectAxes(d, 0, 0, "touch-made mouse events");
}

TEST_F(InputDevicesTest, LosingFocusLetsGoOfEverythingAndResizingScalesTheNextJoystick) {
  // A key, a stick and the joystick are all held at once, so zero axes afterwards mean that none
  // of them survived.
  d.Handle(Key(SDL_SCANCODE_W, true));
  d.Handle(PadAxis(3, SDL_CONTROLLER_AXIS_LEFTX, 1));
  d.Handle(MouseButton(true, 500, 400));
  d.Handle(Window(SDL_WINDOWEVENT_FOCUS_LOST));
  EXPECT_FALSE(d.joystick().active);
  ExpectAxes(d, 0, 0, "focus lost");

  d.Handle(Window(SDL_WINDOWEVENT_SIZE_CHANGED, 2000, 1600));
  d.Handle(MouseButton(true, 500, 400));
  EXPECT_EQ(d.joystick().radius, 144.0f);
  d.Handle(Window(SDL_WINDOWEVENT_SIZE_CHANGED, 300, 200));
  // The old press has to end first, since the radius is checked on a new joystick: 9% of 200 is
  // just 18, which is raised to 40.
  d.Handle(MouseButton(false, 500, 400));
  d.Handle(MouseButton(true, 100, 100));
  EXPECT_EQ(d.joystick().radius, 40.0f);  // never smaller than a thumb
}

// A real hot-plug through SDL's virtual joystick driver.
TEST(InputDevicesHotPlugTest, AVirtualPadIsOpenedWhenAddedReadAndForgottenWhenRemoved) {
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) GTEST_SKIP() << SDL_GetError();
  // Declared before `d`, so it is destroyed after it, and it also runs when an ASSERT leaves the
  // test early.
  struct Quit {
    ~Quit() { SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER); }
  } quit;
  SDL_Event e;
  // Empties the queue of events from starting up, such as pads already plugged in, so that they
  // are not handed to `d`.
  while (SDL_PollEvent(&e)) {
  }
  InputDevices d;
  // The update turns the virtual pad's current state into queued events, which are then handed
  // over as a main loop would.
  auto pump = [&] {
    SDL_GameControllerUpdate();
    while (SDL_PollEvent(&e)) d.Handle(e);
  };
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
  if (index < 0) GTEST_SKIP() << SDL_GetError();
  // The index is only a place in the device list. The instance id stays with the pad.
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
  pump();
  ASSERT_EQ(d.gamepadCount(), 1u);
  // SDL finds only opened joysticks this way, so a non-null result shows that `d` opened the pad.
  SDL_Joystick* joy = SDL_JoystickFromInstanceID(id);
  ASSERT_NE(joy, nullptr);
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  pump();
  ExpectAxes(d, 1, 0);
  // The stick is still fully right when the pad goes, so zero axes show that its last value was
  // dropped.
  SDL_JoystickDetachVirtual(index);
  pump();
  EXPECT_EQ(d.gamepadCount(), 0u);
  ExpectAxes(d, 0, 0, "removed");
}

}  // namespace
}  // namespace orbit::test
