// Timed sequences and delayed calls.
#include <gtest/gtest.h>

#include "Spy.h"
#include "WorldFixture.h"
#include "platform/Log.h"
#include "platform/Types.h"

namespace orbit::test {
namespace {

// Checks on which frame sequences and delayed calls go off, and what stops them. A Host coroutine
// counts into the Host it was called on, but belongs to the behaviour whose StartCoroutine
// received it. The fixture loads two such objects, and the tests start one's coroutine on the
// other to tell the two roles apart. Each test then steps the world by frames or seconds and reads
// the counters.
class Host : public Behaviour {
  ORBIT_TYPE(Host)
  int ticks = 0;
  int pings = 0;
  // Stays -1 until Count has finished all its waits.
  double endedAt = -1;
  void Ping() { ++pings; }
  Coroutine Count(int n, float every) {
    for (int i = 0; i < n; ++i) {
      co_await WaitForSeconds(every);
      ++ticks;
    }
    endedAt = world().time().time;
  }
  Coroutine Frames(int n) {
    for (int i = 0; i < n; ++i) {
      co_await NextFrame{};
      ++ticks;
    }
  }
};
void Host::Describe(TypeBuilder<Host>& t) { t.Field("ticks", &Host::ticks).Method("Ping", &Host::Ping); }
ORBIT_REGISTER(Host);

class SequenceTest : public WorldTest {
protected:
  void SetUp() override {
    WorldTest::SetUp();
    Load(R"({"objects":[{"name":"H","behaviours":[{"type":"Host"}]},{"name":"Owner","behaviours":[{"type":"Host"}]}]})");
    host = Get<Host>("H");
    owner = Get<Host>("Owner");
  }
  Host* host = nullptr;
  Host* owner = nullptr;
};

TEST_F(SequenceTest, WaitsEndOnTheFrameTheirTimeIsReached) {
  // 60 frames per second: 0.5 s is exactly 30 frames after the start frame.
  Step();
  host->StartCoroutine(host->Count(1, 0.5f));
  Step(29);
  EXPECT_EQ(host->ticks, 0);
  Step();
  EXPECT_EQ(host->ticks, 1);
  // The first step put the clock at 1/60, and 30 more frames make 31/60.
  EXPECT_NEAR(host->endedAt, 31.0 / 60.0, 1e-9);
}

TEST_F(SequenceTest, ConsecutiveWaitsAddUpExactly) {
  // The boot waits 0.5 + 0.5 + 1.5 s; they must end on frame 150, not drift.
  Step();
  host->StartCoroutine(host->Count(3, 0.5f));
  host->StartCoroutine(owner->Count(1, 1.5f));
  // The three waits are due 30, 60 and 90 frames after the start, so after 89 frames two have
  // ended.
  Step(89);
  EXPECT_EQ(host->ticks, 2);
  EXPECT_EQ(owner->ticks, 0);  // the owner's sequence counts into the owner, wherever it runs
  Step();
  EXPECT_EQ(host->ticks, 3);
  EXPECT_EQ(owner->ticks, 1);
}

TEST_F(SequenceTest, ZeroWaitAndNextFrameResumeOnTheNextFrame) {
  host->StartCoroutine(host->Count(1, 0));
  EXPECT_EQ(host->ticks, 0);
  Step();
  EXPECT_EQ(host->ticks, 1);
  // The count goes from 1 to 3 after two frames and to 4 after the third.
  host->StartCoroutine(host->Frames(3));
  Step(2);
  EXPECT_EQ(host->ticks, 3);
  Step();
  EXPECT_EQ(host->ticks, 4);
}

TEST_F(SequenceTest, WaitsRunInScaledTime) {
  world().SetTimeScale(0.5f);
  host->StartCoroutine(host->Count(1, 0.5f));
  // At half speed 0.5 s of scaled time takes 60 frames, so 59 fall just short.
  Step(59);
  EXPECT_EQ(host->ticks, 0);
  Step();
  EXPECT_EQ(host->ticks, 1);
  // With the scale at 0 the scaled clock stands still, so the next wait cannot end.
  world().SetTimeScale(0);
  host->StartCoroutine(host->Count(1, 0.1f));
  Step(100);
  EXPECT_EQ(host->ticks, 1);
}

TEST_F(SequenceTest, ASequenceCanWaitForAnother) {
  Sequence inner = host->StartCoroutine(owner->Count(2, 0.1f));
  // Host and sequence are passed as parameters because a coroutine copies those into its frame;
  // captures would stay in the lambda object, which may be gone when the coroutine resumes.
  auto outer = [](Host* h, Sequence s) -> Coroutine {
    co_await s;
    h->pings = h->ticks;  // runs once the inner one ended
  };
  host->StartCoroutine(outer(owner, inner));
  EXPECT_TRUE(world().SequenceRunning(inner));
  RunFor(0.5);
  EXPECT_FALSE(world().SequenceRunning(inner));
  EXPECT_EQ(owner->pings, 2);
}

// A wait on something outside the clock: an answer that lands between frames, or a condition already met.
TEST_F(SequenceTest, WaitUntilResumesOnTheFirstFrameItsConditionHoldsAndNotBefore) {
  struct Outside {
    bool answered = false;
    int asked = 0;
  } outside;
  auto waiter = [](Host* h, Outside* o) -> Coroutine {
    co_await WaitUntil([o] {
      ++o->asked;
      return o->answered;
    });
    h->endedAt = h->world().time().time;
    ++h->ticks;
  };
  Step();
  host->StartCoroutine(waiter(host, &outside));
  EXPECT_EQ(outside.asked, 1);  // asked at once, then once a frame
  Step(10);
  EXPECT_EQ(host->ticks, 0);
  EXPECT_EQ(outside.asked, 11);
  outside.answered = true;
  Step();
  EXPECT_EQ(host->ticks, 1);
  EXPECT_NEAR(host->endedAt, 12.0 / 60.0, 1e-9);
  Step(5);
  EXPECT_EQ(outside.asked, 12);  // an ended waiter is not asked again

  // Met already: no frame goes by.
  host->StartCoroutine(waiter(host, &outside));
  EXPECT_EQ(host->ticks, 2);

  // Sequences resume in start order, so one that an earlier sequence's step satisfies moves in the same frame.
  outside.answered = false;
  auto answerer = [](Outside* o) -> Coroutine {
    co_await NextFrame{};
    o->answered = true;
  };
  owner->StartCoroutine(answerer(&outside));
  host->StartCoroutine(waiter(host, &outside));
  Step();
  EXPECT_EQ(host->ticks, 3);
}

TEST_F(SequenceTest, WaitUntilStopsWithItsHostAndItsConditionIsNotAskedAgain) {
  int asked = 0;
  bool answered = false;
  auto waiter = [](Host* h, int* n, bool* a) -> Coroutine {
    co_await WaitUntil([n, a] { return ++*n, *a; });
    ++h->ticks;
  };
  host->StartCoroutine(waiter(host, &asked, &answered));
  Step(3);
  host->gameObject().SetActive(false);
  const int before = asked;
  answered = true;
  host->gameObject().SetActive(true);
  Step(5);
  EXPECT_EQ(asked, before);
  EXPECT_EQ(host->ticks, 0);
  EXPECT_EQ(world().runningSequences(), 0u);
}

TEST_F(SequenceTest, StopsWithItsHostNotItsOwner) {
  host->StartCoroutine(owner->Count(10, 0.1f));
  RunFor(0.25);
  int at = owner->ticks;
  EXPECT_GT(at, 0);
  owner->gameObject().SetActive(false);  // the owner going away does not stop it (the host runs it)
  owner->gameObject().SetActive(true);
  host->SetEnabled(false);  // disabling the host behaviour does not stop it either
  RunFor(0.2);
  EXPECT_GT(owner->ticks, at);
  at = owner->ticks;
  host->gameObject().SetActive(false);  // deactivating the host's object does
  // Activating the object again must not bring its sequences back.
  host->gameObject().SetActive(true);
  RunFor(1);
  EXPECT_EQ(owner->ticks, at);
  EXPECT_EQ(world().runningSequences(), 0u);
}

TEST_F(SequenceTest, StopsWhenTheHostIsDestroyedAndNeverStartsOnAnInactiveHost) {
  host->StartCoroutine(owner->Count(10, 0.1f));
  world().Destroy(&host->gameObject());
  Step();
  RunFor(1);
  EXPECT_EQ(owner->ticks, 0);
  owner->gameObject().SetActive(false);
  Log::StartCapture();
  Sequence s = owner->StartCoroutine(owner->Count(1, 0));
  auto lines = Log::StopCapture();
  // A refused start gives an empty handle and one log line, not an exception.
  EXPECT_FALSE(s);
  EXPECT_EQ(lines.size(), 1u);
}

TEST_F(SequenceTest, StopCoroutineEndsOneSequence) {
  Sequence a = host->StartCoroutine(host->Count(5, 0.1f));
  host->StartCoroutine(owner->Count(5, 0.1f));
  host->StopCoroutine(a);
  RunFor(1);
  EXPECT_EQ(host->ticks, 0);
  EXPECT_EQ(owner->ticks, 5);
}

TEST_F(SequenceTest, DelayedCallsByNameKeepGoingWhileInactiveAndEndWithTheObject) {
  host->Invoke("Ping", 0.5f);
  host->gameObject().SetActive(false);
  Step(29);
  EXPECT_EQ(host->pings, 0);
  EXPECT_TRUE(host->IsInvoking("Ping"));
  Step();
  EXPECT_EQ(host->pings, 1);
  owner->Invoke("Ping", 0.1f);
  world().Destroy(&owner->gameObject());
  RunFor(1);  // nothing runs on a freed behaviour
  Log::StartCapture();
  // An unknown name is logged when Invoke is called, without waiting for a frame.
  host->Invoke("NoSuchOperation", 0);
  auto lines = Log::StopCapture();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("NoSuchOperation"), std::string::npos);
  host->Invoke("Ping", 0.1f);
  // Without a name this drops the pending Ping, so the count stays at 1.
  host->CancelInvoke();
  RunFor(0.5);
  EXPECT_EQ(host->pings, 1);
}

}  // namespace
}  // namespace orbit::test
