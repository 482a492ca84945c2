// The frame loop: order of moments, physics steps, time scale, pause and quit.
#include <gtest/gtest.h>

#include "Spy.h"
#include "WorldFixture.h"

namespace orbit::test {
namespace {

// Checks the frame loop by letting Spy behaviours write each moment they receive into the shared
// Journal, and by counting their frames and physics steps. The Journal is shared between tests, so
// SetUp empties it, and tests clear it again before the part they want to compare. Step takes a
// number of frames and optionally the seconds per frame, which lets a test choose exactly when a
// physics step of 0.02 s falls due.
class LoopTest : public WorldTest {
protected:
  void SetUp() override {
    WorldTest::SetUp();
    Journal().clear();
  }
};

TEST_F(LoopTest, OneFrameRunsTheMomentsInOrder) {
  Load(R"({"objects":[{"name":"A","behaviours":[{"type":"Spy","fields":{"label":"a","waitSeconds":0,"invokeAfter":0}}]}]})");
  EXPECT_EQ(Journal(), (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  Journal().clear();
  // 0.025 s: one physics step is due in the first frame.
  Step(1, 0.025);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"a.Start", "a.SequenceBegin", "a.FixedUpdate", "a.Update",
                                                 "a.LateUpdate"}));
  Journal().clear();
  // The first frame left 0.005 s over, so now 0.03 s is waiting: one step again, with 0.01 s left.
  Step(1, 0.025);
  // The zero wait and the zero-delay call resume on the next frame, after Update, before LateUpdate.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"a.FixedUpdate", "a.Update", "a.SequenceEnd", "a.Ping",
                                                 "a.LateUpdate"}));
}

TEST_F(LoopTest, PhysicsStepsFollowTheFixedStepAndTimeScale) {
  Load(R"({"objects":[{"name":"A","behaviours":[{"type":"Spy"}]}]})");
  auto* spy = Get<Spy>("A");
  struct Case {
    float scale;
    double seconds;
    int steps;
  };
  // Steps are seconds * scale / 0.02: half speed for 1 s gives 25, double speed for 0.5 s gives
  // 50. At scale 0 physics stands still while frames go on.
  for (Case c : {Case{1, 1.0, 50}, Case{0.5f, 1.0, 25}, Case{2, 0.5, 50}, Case{0, 1.0, 0}}) {
    world().SetTimeScale(c.scale);
    int before = spy->steps;
    int framesBefore = spy->frames;
    world().Step(int(c.seconds * 60 + 0.5));
    EXPECT_EQ(spy->steps - before, c.steps) << "scale " << c.scale;
    EXPECT_EQ(spy->frames - framesBefore, int(c.seconds * 60 + 0.5));
  }
}

TEST_F(LoopTest, DeltaTimeIsTheStepTimeInsidePhysicsSteps) {
  Load(R"({"objects":[{"name":"A","behaviours":[{"type":"Spy"}]}]})");
  float inStep = -1;
  // Inside a step both terms should be 0.02, hence the 0.04 below. The start value of -1 would
  // show that the phase never ran.
  world().AddPhysicsPhase(PhysicsPhase::bodies, [&](float dt) { inStep = dt + world().DeltaTime(); });
  // One frame of 1/60 s is shorter than a physics step, so the second frame is needed to make one
  // due.
  Step(2);
  EXPECT_FLOAT_EQ(inStep, 0.04f);
  EXPECT_FLOAT_EQ(world().DeltaTime(), 1.0f / 60.0f);
}

TEST_F(LoopTest, CatchUpIsCappedWhenAsked) {
  WorldOptions o;
  o.maxStepsPerFrame = 5;
  Reset(o);
  Load(R"({"objects":[{"name":"A","behaviours":[{"type":"Spy"}]}]})");
  // Three seconds hold 150 physics steps, of which only the 5 allowed by the cap may run.
  Step(1, 3.0);  // a stall of three seconds
  EXPECT_EQ(Get<Spy>("A")->steps, 5);
  Step(1, 0.02);
  // Exactly one more step shows that the backlog was dropped, not carried into the next frame.
  EXPECT_EQ(Get<Spy>("A")->steps, 6);
}

TEST_F(LoopTest, PauseAndQuitReachActiveBehavioursOnly) {
  Load(R"({"objects":[{"name":"A","behaviours":[{"type":"Spy","fields":{"label":"a"}}]},
                      {"name":"B","active":false,"behaviours":[{"type":"Spy","fields":{"label":"b"}}]}]})");
  Step();
  Journal().clear();
  world().SendPause(true);
  world().SendPause(false);
  world().SendQuit();
  EXPECT_EQ(Journal(), (std::vector<std::string>{"a.Pause", "a.Resume", "a.Quit"}));
}

TEST_F(LoopTest, StartRunsOnceBeforeTheFirstStepWhileActiveAndEnabled) {
  Load(R"({"objects":[{"name":"A","active":false,"behaviours":[{"type":"Spy","fields":{"label":"a"}}]},
                      {"name":"B","behaviours":[{"type":"Spy","enabled":false,"fields":{"label":"b"}}]}]})");
  EXPECT_EQ(Journal(), (std::vector<std::string>{"b.Awake"}));  // a disabled behaviour still wakes
  Step(3);
  // Neither behaviour may start in these frames: A is inactive and B is disabled, so the earlier
  // Awake stays the only entry.
  EXPECT_EQ(Journal().size(), 1u);
  Journal().clear();
  Find("A")->SetActive(true);
  Get<Spy>("B")->SetEnabled(true);
  Step(1, 0.02);
  // Each moment reaches both behaviours before the next moment begins. A wakes only now, while B
  // already woke at load and is merely enabled.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.OnEnable", "a.Start", "b.Start",
                                                 "a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.Update",
                                                 "a.LateUpdate", "b.LateUpdate"}));
  Journal().clear();
  Find("A")->SetActive(false);
  Find("A")->SetActive(true);
  // Switching off and on again repeats OnDisable and OnEnable but not Awake.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"a.OnDisable", "a.OnEnable"}));
}

}  // namespace
}  // namespace orbit::test
