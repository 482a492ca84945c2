// What window and app events mean to the game: pause and quit notifications, interface presses, the keys.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WorldFixture.h"
#include "app/window/InputDevices.h"
#include "app/window/WindowRunner.h"
#include "platform/Types.h"
#include "platform/Ui.h"

namespace orbit::test {

// Hand-built SDL events go straight into WindowEvents::Handle, with no real window, and their
// effects are read back from a small loaded scene. The builder functions fill in the events; the
// fixture loads and steps the scene, then joins its world and the input devices in one
// WindowEvents. Each test sends a sequence and checks the returned action, the spy's
// notifications, the button's click count or the joystick and axes. Presses, held keys and pause
// reasons persist between sends, so the order within a test matters.
class PauseSpy : public Behaviour {
  ORBIT_TYPE(PauseSpy)
  std::vector<bool> pauses;
  int quits = 0;
  // Keeps every argument in order, so a repeated pause shows up as an extra entry and a resume as
  // false.
  void OnApplicationPause(bool p) override { pauses.push_back(p); }
  void OnApplicationQuit() override { ++quits; }
};
void PauseSpy::Describe(TypeBuilder<PauseSpy>&) {}
ORBIT_REGISTER(PauseSpy);

namespace {

SDL_Event WindowEvent(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}
SDL_Event AppEvent(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}
// SDL_Event is a union, so the type decides which member is filled. A motion carries a mask of
// held buttons, here the left one as in a drag, while a press or release names its single button.
SDL_Event Mouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = SDL_BUTTON_LMASK;
  } else {
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
  }
  return e;
}
// Positions are fractions of the window: in 800 x 600, (0.1, 0.1) is pixel (80, 60), on the
// button, and (0.5, 0.5) is (400, 300), outside it. The touch id is constant, so only the finger
// id tells two fingers apart.
SDL_Event Finger(Uint32 type, float x, float y, SDL_FingerID finger = 1) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 7;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}
// The key symbol stays zero, so the expected results can rest only on the scancode, the modifiers
// and the repeat flag.
SDL_Event Key(SDL_Scancode code, Uint16 mod = KMOD_NONE, bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = code;
  e.key.keysym.mod = mod;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

// Equal to the canvases' reference resolution, so the sizes in the scene can be read as window
// pixels.
constexpr glm::vec2 kWindow{800, 600};

// A screen canvas of the window's size with one button in the top-left 200 x 100 corner.
class WindowEventsTest : public WorldTest {
protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The dialog starts inactive, so its modal backdrop holds nothing back until a test activates
    // it.
    Load(R"({"objects": [
      {"name": "Spy", "behaviours": [{"type": "PauseSpy"}]},
      {"name": "Hud", "behaviours": [{"type": "Canvas", "fields": {"referenceResolution": [800, 600]}}],
       "children": [{"name": "Button", "behaviours": [
         {"type": "UiRect", "fields": {"anchor": [0, 0], "pivot": [0, 0], "size": [200, 100]}},
         {"type": "UiImage"}, {"type": "UiButton"}]}]},
      {"name": "Dialogs", "behaviours": [{"type": "Canvas", "fields": {"referenceResolution": [800, 600], "sortingOrder": 10}}],
       "children": [{"name": "Dialog", "active": false, "children": [{"name": "Backdrop", "behaviours": [
         {"type": "UiRect", "fields": {"stretch": true}}, {"type": "UiImage", "fields": {"modal": true}}]}]}]}]})");
    Step(1);
    devices.SetWindowSize(int(kWindow.x), int(kWindow.y));
    events = std::make_unique<WindowEvents>(world(), devices);
  }
  PauseSpy& spy() { return *Get<PauseSpy>("Spy"); }
  UiButton& button() { return *Get<UiButton>("Hud/Button"); }
  Object& dialog() { return *Find("Dialogs/Dialog"); }
  WindowEvents::Action Send(const SDL_Event& e) { return events->Handle(e, kWindow); }

  // Declared before events and so destroyed after it; both the tests and events work on this one
  // object.
  InputDevices devices;
  std::unique_ptr<WindowEvents> events;
};

// Three reasons overlap and end one by one. Only the first to begin and the last to end notify, so
// the spy holds {true} until the return to the foreground adds false.
TEST_F(WindowEventsTest, EachReasonToPauseSendsOneNotificationUntilTheLastOneEnds) {
  Send(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  Send(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
  Send(AppEvent(SDL_APP_WILLENTERBACKGROUND));
  EXPECT_EQ(spy().pauses, std::vector<bool>{true});
  EXPECT_TRUE(events->paused());
  Send(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
  Send(WindowEvent(SDL_WINDOWEVENT_RESTORED));
  EXPECT_EQ(spy().pauses, std::vector<bool>{true}) << "still in the background";
  Send(AppEvent(SDL_APP_DIDENTERFOREGROUND));
  EXPECT_EQ(spy().pauses, (std::vector<bool>{true, false}));
  EXPECT_FALSE(events->paused());
  Send(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
  EXPECT_EQ(spy().pauses.size(), 2u) << "coming back twice resumes once";
}

TEST_F(WindowEventsTest, ClosingTheWindowOrQuittingTheAppAsksToQuit) {
  for (const SDL_Event& e : {AppEvent(SDL_QUIT), WindowEvent(SDL_WINDOWEVENT_CLOSE), AppEvent(SDL_APP_TERMINATING)}) {
    // A new instance for each event, so a quit request left by one cannot satisfy the check for
    // the next.
    WindowEvents fresh(world(), devices);
    EXPECT_EQ(fresh.Handle(e, kWindow), WindowEvents::Action::quit);
    EXPECT_TRUE(fresh.quitRequested());
  }
  EXPECT_EQ(spy().quits, 0) << "the session, not the event, sends the quit notification";
}

TEST_F(WindowEventsTest, APressOnTheInterfaceClicksWhereItIsLetGoAndNeverMovesTheJoystick) {
  Send(Mouse(SDL_MOUSEBUTTONDOWN, 50, 50));
  EXPECT_FALSE(devices.joystick().active);
  // A press here would start the joystick, but this one began on the button and stays with the
  // interface even while dragged off it.
  Send(Mouse(SDL_MOUSEMOTION, 400, 300));
  EXPECT_EQ(devices.Axes(), glm::vec2(0));
  Send(Mouse(SDL_MOUSEMOTION, 60, 40));
  Send(Mouse(SDL_MOUSEBUTTONUP, 60, 40));
  EXPECT_EQ(button().clickCount(), 1);

  // Slid off the button before letting go: no click.
  Send(Mouse(SDL_MOUSEBUTTONDOWN, 50, 50));
  Send(Mouse(SDL_MOUSEBUTTONUP, 500, 400));
  EXPECT_EQ(button().clickCount(), 1);
  EXPECT_FALSE(devices.joystick().active);

  // A tap does the same with a finger, in the window's normalised coordinates.
  Send(Finger(SDL_FINGERDOWN, 0.1f, 0.1f));
  EXPECT_FALSE(devices.joystick().active);
  Send(Finger(SDL_FINGERUP, 0.1f, 0.1f));
  EXPECT_EQ(button().clickCount(), 2);
}

TEST_F(WindowEventsTest, APressOutsideTheInterfaceStartsTheJoystickAndPassesOverButtons) {
  Send(Mouse(SDL_MOUSEBUTTONDOWN, 400, 300));
  ASSERT_TRUE(devices.joystick().active);
  // Window y grows downwards, so dragging from 300 to 200 is a push up and gives a positive y
  // axis.
  Send(Mouse(SDL_MOUSEMOTION, 400, 200));
  EXPECT_GT(devices.Axes().y, 0.5f);
  // Dragged over the button and let go there: the joystick's press, not a click.
  Send(Mouse(SDL_MOUSEMOTION, 50, 50));
  Send(Mouse(SDL_MOUSEBUTTONUP, 50, 50));
  EXPECT_FALSE(devices.joystick().active);
  EXPECT_EQ(button().clickCount(), 0);

  // A second finger may tap the interface while the first one steers.
  Send(Finger(SDL_FINGERDOWN, 0.5f, 0.5f, 1));
  Send(Finger(SDL_FINGERDOWN, 0.1f, 0.1f, 2));
  Send(Finger(SDL_FINGERUP, 0.1f, 0.1f, 2));
  EXPECT_EQ(button().clickCount(), 1);
  EXPECT_TRUE(devices.joystick().active);
}

TEST_F(WindowEventsTest, LosingFocusMidPressLeavesNothingHeld) {
  Send(Mouse(SDL_MOUSEBUTTONDOWN, 50, 50));
  // Losing focus drops the press, so the later release, although over the button, has nothing to
  // complete.
  Send(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  Send(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
  Send(Mouse(SDL_MOUSEBUTTONUP, 50, 50));
  EXPECT_EQ(button().clickCount(), 0);
  Send(Mouse(SDL_MOUSEBUTTONDOWN, 400, 300));
  EXPECT_TRUE(devices.joystick().active) << "a stale interface press swallows the next one";
}

TEST_F(WindowEventsTest, KeysForFullscreenAndTheReadout) {
  struct Case {
    SDL_Event key;
    WindowEvents::Action action;
  };
  // The repeat case keeps a held F11 from toggling again and again. W stays last and is not
  // released, because the axes check after the loop needs it still held.
  const Case cases[] = {
      {Key(SDL_SCANCODE_F11), WindowEvents::Action::toggleFullscreen},
      {Key(SDL_SCANCODE_RETURN, KMOD_LALT), WindowEvents::Action::toggleFullscreen},
      {Key(SDL_SCANCODE_KP_ENTER, KMOD_RALT), WindowEvents::Action::toggleFullscreen},
      {Key(SDL_SCANCODE_RETURN), WindowEvents::Action::none},
      {Key(SDL_SCANCODE_F11, KMOD_NONE, true), WindowEvents::Action::none},
      {Key(SDL_SCANCODE_F3), WindowEvents::Action::toggleStats},
      {Key(SDL_SCANCODE_W), WindowEvents::Action::none},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(Send(cases[i].key), cases[i].action) << "case " << i;
  EXPECT_GT(devices.Axes().y, 0.5f) << "keys still reach the devices";
}

SDL_Event KeyUp(SDL_Scancode code) {
  SDL_Event e = Key(code);
  e.type = SDL_KEYUP;
  return e;
}
// The controller id is the same in each event, so they all read as one stick. On SDL's vertical
// axis negative is up: -32767 is a full push up, which the tests expect as positive y.
SDL_Event PadAxis(SDL_GameControllerAxis axis, Sint16 value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.which = 3;
  e.caxis.axis = Uint8(axis);
  e.caxis.value = value;
  return e;
}

TEST_F(WindowEventsTest, ADialogWithABackdropHoldsEveryDeviceAndKeysHeldAcrossItsCloseCountOnlyOnceLetGo) {
  // A drag already steering when the dialog opens lets go; new presses, keys and sticks move nothing meanwhile.
  Send(Mouse(SDL_MOUSEBUTTONDOWN, 400, 300));
  Send(Mouse(SDL_MOUSEMOTION, 400, 200));
  ASSERT_GT(events->Axes().y, 0.5f);
  dialog().SetActive(true);
  // No event or step follows the activation, so the dialog must already count by the time the axes
  // are read.
  EXPECT_EQ(events->Axes(), glm::vec2(0));
  EXPECT_FALSE(devices.joystick().active) << "no joystick is drawn over the dialog";
  Send(Mouse(SDL_MOUSEBUTTONUP, 400, 200));
  // A and the stick are pushed while the dialog is open and stay held past its close, which sets
  // up the stale input checked below.
  Send(Key(SDL_SCANCODE_A));
  Send(PadAxis(SDL_CONTROLLER_AXIS_LEFTY, -32767));
  Send(Mouse(SDL_MOUSEBUTTONDOWN, 600, 500));
  Send(Mouse(SDL_MOUSEMOTION, 700, 500));
  EXPECT_FALSE(devices.joystick().active);
  EXPECT_EQ(events->Axes(), glm::vec2(0));
  // Also a press that no hit test gave to the interface (the backdrop not yet taking touches) starts nothing.
  Send(Mouse(SDL_MOUSEBUTTONUP, 700, 500));
  // With the backdrop out of hit testing the press lands on nothing, yet the open dialog must
  // still keep the joystick from starting.
  Get<UiImage>("Dialogs/Dialog/Backdrop")->raycastTarget = false;
  Send(Mouse(SDL_MOUSEBUTTONDOWN, 600, 500));
  EXPECT_FALSE(devices.joystick().active);
  Send(Mouse(SDL_MOUSEBUTTONUP, 600, 500));

  // Closed with A and the stick still held: nothing moves until they are let go and used again.
  dialog().SetActive(false);
  EXPECT_EQ(events->Axes(), glm::vec2(0));
  // The value differs from the earlier -32767, so this is fresh motion from a stick that has not
  // been back to the centre; new motion alone must not revive it.
  Send(PadAxis(SDL_CONTROLLER_AXIS_LEFTY, -32000));
  EXPECT_EQ(events->Axes(), glm::vec2(0)) << "a stick still pushed is still stale";
  // A is still held but stale. If it counted, it would pull x the other way and D could not pass
  // 0.5.
  Send(Key(SDL_SCANCODE_D));
  EXPECT_GT(events->Axes().x, 0.5f) << "a key pressed after the close counts at once";
  // D goes up first, so that A alone decides x once it is released and pressed again.
  Send(KeyUp(SDL_SCANCODE_D));
  Send(KeyUp(SDL_SCANCODE_A));
  Send(Key(SDL_SCANCODE_A));
  EXPECT_LT(events->Axes().x, -0.5f);
  Send(KeyUp(SDL_SCANCODE_A));
  Send(PadAxis(SDL_CONTROLLER_AXIS_LEFTY, 0));
  Send(PadAxis(SDL_CONTROLLER_AXIS_LEFTY, -32767));
  EXPECT_GT(events->Axes().y, 0.5f) << "the stick, let go and pushed again";
  Send(PadAxis(SDL_CONTROLLER_AXIS_LEFTY, 0));
  Send(Mouse(SDL_MOUSEBUTTONDOWN, 600, 500));
  EXPECT_TRUE(devices.joystick().active);
}

}  // namespace
}  // namespace orbit::test
