// The three analytics managers and the step markers: once-only guards across restarts, call order, singletons.
#include <gtest/gtest.h>

#include "AnalyticsSupport.h"
#include "analytics/BrindleManager.h"
#include "analytics/FirebaseManager.h"
#include "analytics/GameAnalyticsManager.h"
#include "platform/Log.h"
#include "support/ScratchDir.h"
#include "support/WorldFixture.h"
#include "ui/RateScript.h"

namespace orbit::test {
namespace {

// Boots worlds whose analytics services are recorders, then compares the shared call log, the
// captured console and the stored preferences with what each manager should have done.
// MarkersScene builds one reporter and an AnalyticsScript object per step number, so {4, 4} gives
// Step0 and Step1, both with step 4. Boot puts the recorders in before it loads the scene, because
// the managers call the services as they come up. A second Boot in the same test keeps the data
// directory and so meets the keys stored by the first.
std::string MarkersScene(const std::vector<int>& steps) {
  std::string s = R"({"objects": [
    {"name": "FirebaseManager", "behaviours": [{"type": "FirebaseManager"}]})";
  for (size_t i = 0; i < steps.size(); ++i)
    s += R"(, {"name": "Step)" + std::to_string(i) + R"(", "behaviours": [{"type": "AnalyticsScript", "fields": {"stepNum": )" +
         std::to_string(steps[i]) + "}}]}";
  return s + "]}";
}

class ManagersTest : public WorldTest {
protected:
  // A fresh world over the same data directory, as after a restart of the app.
  void Boot(const std::string& scene) {
    WorldOptions o;
    o.dataDir = dir.path();
    // The old world goes here together with its recorders, so the pointers in rec are stale until
    // UseRecorders fills them again.
    Reset(o);
    log = {};
    rec = UseRecorders(world(), log);
    // The capture covers the load and two frames, so console holds what start-up wrote and nothing
    // from the test body.
    Log::StartCapture();
    Load(scene);
    Step(2);
    console = Log::StopCapture();
  }
  ScratchDir dir;
  CallLog log;
  Recorders rec{};
  std::vector<std::string> console;
};

TEST_F(ManagersTest, AStepIsReportedAsCheckpointThenEventOnceAndNeitherAfterARestart) {
  Boot(MarkersScene({4}));
  // The dependency check is never answered here, yet the event goes out: the manager passes it on
  // at once, and holding it back is left to the service.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"events:check", "checkpoint:stepNum_4", "event:fire_step_4"}));
  EXPECT_EQ(console, (std::vector<std::string>{"stepNum_4", "fire_step_4"}));
  // Each report is guarded by a key spelled like its own name, so the checkpoint and the event can
  // be stored independently.
  EXPECT_EQ(world().preferences().GetInt("stepNum_4"), 1);
  EXPECT_EQ(world().preferences().GetInt("fire_step_4"), 1);

  Boot(MarkersScene({4}));
  // The dependency check belongs to each run and has no stored guard, so it is the one call that
  // remains.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"events:check"}));
  EXPECT_TRUE(console.empty());
}

TEST_F(ManagersTest, GuardsPerKey) {
  // One row per situation: the keys an earlier run would have stored, and the calls expected
  // besides the dependency check.
  struct Case {
    const char* what;
    std::vector<int> steps;
    std::vector<std::string> storedBefore;
    std::vector<std::string> reported;
  };
  const Case cases[] = {
      {"two markers of one step report once", {4, 4}, {}, {"checkpoint:stepNum_4", "event:fire_step_4"}},
      {"a stored checkpoint leaves the event", {4}, {"stepNum_4"}, {"event:fire_step_4"}},
      {"a stored event leaves the checkpoint", {4}, {"fire_step_4"}, {"checkpoint:stepNum_4"}},
      {"steps are told apart by number", {1, 12}, {}, {"checkpoint:stepNum_1", "event:fire_step_1",
                                                        "checkpoint:stepNum_12", "event:fire_step_12"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs an empty store, or the stepNum_4 kept by the first would silence the next
    // ones. Removing a file that isn't there, as in the first round, returns false and doesn't
    // throw.
    std::filesystem::remove(dir / "preferences.json");
    if (!c.storedBefore.empty()) {
      // Saved before Boot, so that the new world finds the keys when it reads the store.
      Preferences p(dir / "preferences.json");
      for (auto& k : c.storedBefore) p.SetInt(k, 1);
      ASSERT_TRUE(p.Save());
    }
    Boot(MarkersScene(c.steps));
    std::vector<std::string> reported;
    for (auto& call : log.calls)
      if (call != "events:check") reported.push_back(call);
    // Comparing whole lists fixes the order too: a marker's checkpoint comes before its event, and
    // step 1 is finished before step 12.
    EXPECT_EQ(reported, c.reported);
  }
}

TEST_F(ManagersTest, AMarkerWithoutAReporterStillReportsItsCheckpoint) {
  Boot(R"({"objects": [{"name": "S", "behaviours": [{"type": "AnalyticsScript", "fields": {"stepNum": 2}}]}]})");
  EXPECT_EQ(log.calls, (std::vector<std::string>{"checkpoint:stepNum_2"}));
  // The event's key stays unset when there is no manager to report it, so a later run that has one
  // can still send it.
  EXPECT_FALSE(world().preferences().HasKey("fire_step_2"));
}

TEST_F(ManagersTest, NamedEventsEveryCallOrOncePerInstallation) {
  // An empty list gives a scene with the manager alone, so no marker adds calls or keys to the
  // counts below.
  Boot(MarkersScene({}));
  FirebaseManager* fm = FirebaseManager::instance.Get(&world());
  ASSERT_NE(fm, nullptr);
  struct Case {
    // A pointer to member lets one loop call every reporting method; once says whether a stored
    // key guards it.
    void (FirebaseManager::*op)();
    const char* event;
    bool once;
  };
  const Case cases[] = {
      {&FirebaseManager::OneStar, "stars_1", false},        {&FirebaseManager::TwoStar, "stars_2", false},
      {&FirebaseManager::ThreeStar, "stars_3", false},      {&FirebaseManager::FourStar, "stars_4", false},
      {&FirebaseManager::FiveStar, "stars_5", false},       {&FirebaseManager::WatchInterstitial, "watched_interstitial", false},
      {&FirebaseManager::WatchRewarded, "watched_rewarded", false}, {&FirebaseManager::EarnedRewards, "got_reward", false},
      {&FirebaseManager::InAppReviewPopedUp, "app_review_poped", false},
      {&FirebaseManager::LevelComplete, "fire_level_complete", true}, {&FirebaseManager::Cheater, "cheater", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    log.calls.clear();
    Log::StartCapture();
    (fm->*c.op)();
    (fm->*c.op)();
    const auto lines = Log::StopCapture();
    const std::string e = std::string("event:") + c.event;
    // Each method is called twice in a row, so a guarded event shows up once and an unguarded one
    // twice.
    const std::vector<std::string> want = c.once ? std::vector<std::string>{e} : std::vector<std::string>{e, e};
    EXPECT_EQ(log.calls, want);
    EXPECT_EQ(world().preferences().HasKey(c.event), c.once) << "only once-only events keep a key";
    // Of the guarded ones, only the level-complete event writes a console line.
    EXPECT_EQ(lines, std::string(c.event) == "fire_level_complete" ? std::vector<std::string>{c.event}
                                                                     : std::vector<std::string>{});
  }
  // Delete-all clears the store, which makes the guarded events reportable again.
  world().preferences().DeleteAll();
  log.calls.clear();
  fm->Cheater();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"event:cheater"}));
}

TEST_F(ManagersTest, TheCheckAnswerSwitchesCollectionOnOnlyWhenAvailable) {
  // Each status gets its own Boot, because the pending answer and the manager's fields belong to
  // one world.
  for (DependencyStatus s : {DependencyStatus::available, DependencyStatus::unavailableUpdating}) {
    SCOPED_TRACE(std::string(DependencyStatusName(s)));
    Boot(MarkersScene({}));
    // Calling an empty std::function throws, so a manager that never asked ends the test here with
    // a clear failure.
    ASSERT_TRUE(rec.events->pending);
    Log::StartCapture();
    rec.events->pending(s);
    const auto lines = Log::StopCapture();
    const bool ok = s == DependencyStatus::available;
    const std::vector<std::string> want = ok ? std::vector<std::string>{"check", "on"} : std::vector<std::string>{"check"};
    // "check" is left over from Boot. A failed check makes no further call, so "off" isn't
    // expected either.
    EXPECT_EQ(log.Of("events:"), want);
    const Json fields = world().DumpObject(*Find("FirebaseManager"))["behaviours"][0]["fields"];
    EXPECT_EQ(fields["firebaseInitialized"], ok);
    EXPECT_EQ(fields["dependencyStatus"], std::string(DependencyStatusName(s)));
    EXPECT_EQ(lines, ok ? std::vector<std::string>{}
                        : std::vector<std::string>{"Could not resolve all Firebase dependencies: unavailableUpdating"});
  }
}

TEST_F(ManagersTest, ALaterCopyOfEachManagerDestroysItselfAndTheFirstStaysRegistered) {
  Boot(kManagersScene);
  auto* fm = FirebaseManager::instance.Get(&world());
  auto* ga = GameAnalyticsManager::instance.Get(&world());
  auto* bm = BrindleManager::instance.Get(&world());
  ASSERT_TRUE(fm && ga && bm);
  // The boot scene is loaded again (a language change, delete-all): its copies meet the survivors.
  log.calls.clear();
  world().RegisterSceneSource("Again", kManagersScene);
  world().LoadScene("Again");
  // Gives the requested scene time to load and the extra copies time to remove themselves.
  Step(3);
  EXPECT_EQ(FirebaseManager::instance.Get(&world()), fm);
  EXPECT_EQ(GameAnalyticsManager::instance.Get(&world()), ga);
  EXPECT_EQ(BrindleManager::instance.Get(&world()), bm);
  int firebases = 0;
  // The instance pointer alone would not reveal a second manager still alive in the world, so the
  // live ones are counted.
  world().ForEach<FirebaseManager>([&](FirebaseManager&) { ++firebases; });
  EXPECT_EQ(firebases, 1);
  // The copies asked nothing of the services; the Brindle copy subscribed at creation and unsubscribed when it went.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"publisher:subscribe", "publisher:unsubscribe"}));
  // Handlers are keyed, so the copy's unsubscribe took away its own entry and left the first
  // manager's. Starting the SDK then gives one console line, not two.
  ASSERT_EQ(rec.publisher->handlers.size(), 1u);
  Log::StartCapture();
  rec.publisher->Start();
  EXPECT_EQ(Log::StopCapture(), (std::vector<std::string>{"Yay.Brindle Hopper initialized"}));
}

TEST_F(ManagersTest, BrindleListensOnlyWhileTheSdkHasNotStartedAndStopsWhenDisabled) {
  Boot(kManagersScene);
  EXPECT_EQ(log.Of("publisher:"), (std::vector<std::string>{"subscribe"}));
  Find("BrindleManager")->SetActive(false);
  EXPECT_EQ(log.Of("publisher:"), (std::vector<std::string>{"subscribe", "unsubscribe"}));
  Log::StartCapture();
  // With the object inactive no handler is left, so the start passes without a console line.
  rec.publisher->Start();
  EXPECT_TRUE(Log::StopCapture().empty());

  // An SDK that has already started is not listened to.
  WorldOptions o;
  Reset(o);
  log = {};
  rec = UseRecorders(world(), log);
  // Must be set before the load, because the manager decides whether to subscribe as it comes up.
  rec.publisher->initialized = true;
  Load(kManagersScene);
  Step(1);
  EXPECT_TRUE(log.Of("publisher:").empty());
}

TEST_F(ManagersTest, TheSecondServiceStartsAtOnceOnADesktopAndAfterAnyOfTheFourAnswersOnAnIPhone) {
  Boot(kManagersScene);
  EXPECT_EQ(log.Of("sessions:"), (std::vector<std::string>{"initialize"}));
  for (TrackingAuthorization a : {TrackingAuthorization::notDetermined, TrackingAuthorization::restricted,
                                  TrackingAuthorization::denied, TrackingAuthorization::authorized}) {
    SCOPED_TRACE(int(a));
    Reset();
    log = {};
    rec = UseRecorders(world(), log);
    // Picks the iPhone path on whatever machine runs the test. It has to be set before the scene
    // loads, since the manager chooses its path on starting.
    world().Service<AnalyticsServices>().runningOnIPhone = true;
    Load(kManagersScene);
    Step(1);
    // Nothing is initialized while the question is open.
    EXPECT_EQ(log.Of("sessions:"), (std::vector<std::string>{"ask"}));
    ASSERT_TRUE(rec.sessions->pending);
    rec.sessions->pending(a);
    // The expected calls are the same for all four answers: a reply decides when the service
    // starts, not whether it does.
    EXPECT_EQ(log.Of("sessions:"), (std::vector<std::string>{"ask", "initialize"}));
  }
}

// A star pressed in one world while another world ran last (as a click routed from outside the frame does)
// is reported by the pressed world's own manager, and the other world hears nothing.
TEST(ManagersWorldsTest, AStarPressedInOneWorldIsReportedThereWhicheverWorldRanLast) {
  constexpr const char* scene = R"({"objects": [
    {"name": "FirebaseManager", "behaviours": [{"type": "FirebaseManager"}]},
    {"name": "Rate", "behaviours": [{"type": "RateScript", "fields": {"starNumber": 2}}]}]})";
  World a, b;
  CallLog logA, logB;
  UseRecorders(a, logA);
  UseRecorders(b, logB);
  for (World* w : {&a, &b}) {
    w->RegisterSceneSource("Test", scene);
    w->LoadSceneNow("Test");
    w->Step(2);
  }
  // The test depends on this: b ran last, so a lookup through the current world would find b's
  // manager and report the star there.
  ASSERT_EQ(World::Current(), &b);
  logA = {};
  // Drops the dependency checks logged at start-up; otherwise the other world's log could not be
  // expected to be empty.
  logB = {};
  a.Find("Rate")->GetComponent<RateScript>()->PressStar();
  // The 2 is the starNumber given in the scene, which selects the two-star event.
  EXPECT_EQ(logA.Of("event:"), (std::vector<std::string>{"stars_2"}));
  EXPECT_TRUE(logB.calls.empty());
}

}  // namespace
}  // namespace orbit::test
