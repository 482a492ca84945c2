// The local analytics services: answers handed to the main thread, the JSON lines file and its rotation, and the
// first reporter's dependency check on a worker thread.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <atomic>
#include <chrono>
#include <future>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "AnalyticsSupport.h"
#include "analytics/FirebaseManager.h"
#include "platform/EventLog.h"
#include "platform/LocalAnalytics.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "support/ScratchDir.h"
#include "support/WorldFixture.h"

namespace orbit::test {
namespace {

using namespace std::chrono_literals;

// Drives the local analytics code and reads back what it left on disk. Lines parses an event file
// one JSON document per line and throws on a malformed one, so a test using it also proves that
// the lines are whole. The queue tests call Frame themselves, since handed-in answers run at a
// frame start. The dependency tests put GatedEvents into the world, load the manager scene and
// hold the worker's probe at a gate, so the manager's state can be compared before the answer,
// after it and after the next frame.
std::vector<nlohmann::json> Lines(const std::string& path) {
  std::vector<nlohmann::json> out;
  std::istringstream in(ReadText(path));
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
  return out;
}

TEST(MainThreadQueue, AnAnswerFromAWorkerRunsOnTheMainThreadAtTheNextFrameWhichWaitsForIt) {
  World w;
  MainThreadQueue& q = w.Service<MainThreadQueue>();
  const auto mainId = std::this_thread::get_id();
  std::vector<std::string> order;
  std::thread::id ranOn;

  // One answer handed in at once, one by a worker that is late: both run at the next frame start, in ticket order.
  MainThreadQueue::Promise early = q.Expect();
  // Both tickets are taken on the main thread before either answer is delivered, which fixes their
  // order whatever the worker's timing.
  MainThreadQueue::Promise late = q.Expect();
  // The promise is captured by value, so the worker has its own copy. The locals captured by
  // reference stay valid because the worker is joined before the test ends.
  std::thread worker([late, &order, &ranOn] {
    std::this_thread::sleep_for(30ms);
    late.Deliver([&order, &ranOn] {
      order.push_back("late");
      ranOn = std::this_thread::get_id();
    });
  });
  early.Deliver([&order] { order.push_back("early"); });
  EXPECT_TRUE(order.empty()) << "handing an answer in runs nothing";
  // The worker sleeps 30 ms, so this call has to block until the late answer is in. The queue's
  // default limit must therefore be longer than that.
  w.Frame(1.0 / 60);
  worker.join();
  EXPECT_EQ(order, (std::vector<std::string>{"early", "late"}));
  EXPECT_EQ(ranOn, mainId);
  EXPECT_EQ(q.waiting(), 0u);
}

TEST(MainThreadQueue, AWorkerLaterThanTheLimitIsNotWaitedForAgainAndItsAnswerRunsWhenItComes) {
  World w;
  MainThreadQueue& q = w.Service<MainThreadQueue>();
  // The worker stays silent until go is set, so the first frame runs into this 10 ms limit however
  // fast the machine is.
  q.waitMilliseconds = 10;
  std::promise<void> go;
  auto gate = go.get_future().share();
  bool ran = false;
  MainThreadQueue::Promise p = q.Expect();
  std::thread worker([p, gate, &ran] {
    gate.wait();
    p.Deliver([&ran] { ran = true; });
  });
  Log::StartCapture();
  w.Frame(1.0 / 60);
  const auto lines = Log::StopCapture();
  EXPECT_FALSE(ran);
  // The capture spans just the first frame, so the single line is the report of the wait that was
  // given up.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("late"), std::string::npos);
  go.set_value();
  // Joining first guarantees that the answer has been delivered, so the second frame finds it
  // ready and the result doesn't hang on the 10 ms limit.
  worker.join();
  w.Frame(1.0 / 60);
  EXPECT_TRUE(ran);
}

TEST(EventLog, WritesOneJsonLinePerEventWithNameServiceUtcTimeAndSession) {
  ScratchDir dir;
  EventLog log(dir / "analytics.jsonl");
  ASSERT_TRUE(log.Append("analytics", "fire_step_1"));
  ASSERT_TRUE(log.Append("publisher", "stepNum_1"));
  const auto lines = Lines(dir / "analytics.jsonl");
  ASSERT_EQ(lines.size(), 2u);
  // regex_match must fit the whole string, so missing milliseconds or a local offset in place of
  // the Z would fail.
  const std::regex utc(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
  EXPECT_EQ(lines[0]["name"], "fire_step_1");
  EXPECT_EQ(lines[0]["service"], "analytics");
  EXPECT_EQ(lines[1]["name"], "stepNum_1");
  EXPECT_EQ(lines[1]["service"], "publisher");
  for (auto& l : lines) {
    EXPECT_TRUE(std::regex_match(l["time"].get<std::string>(), utc)) << l["time"];
    EXPECT_EQ(l["session"], log.session());
  }
  EXPECT_TRUE(std::regex_match(log.session(), std::regex("[0-9a-f]{16}")));
  EXPECT_NE(EventLog(dir / "other.jsonl").session(), log.session()) << "each run is a session of its own";
}

TEST(EventLog, RotatesAtTheSizeLimitKeepingTheNewestFilesAndNoLineIsLostOrSplit) {
  ScratchDir dir;
  // The limit has to stay small enough for twelve events to fill it at least twice, because both
  // rotated files are expected below.
  const uint64_t limit = 400;
  // The last argument is the number of rotated files kept beside the current one: 2 gives .1, the
  // newer, and .2, the older.
  EventLog log(dir / "analytics.jsonl", limit, 2);
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(log.Append("analytics", "event_" + std::to_string(i)));
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"analytics.1.jsonl", "analytics.2.jsonl", "analytics.jsonl"}));
  // Oldest first: .2, .1, then the current file; together the newest events in order, each file within the limit.
  std::vector<std::string> names;
  for (const std::string f : {"analytics.2.jsonl", "analytics.1.jsonl", "analytics.jsonl"}) {
    EXPECT_LE(ReadText(dir / f).size(), limit) << f;
    for (auto& l : Lines(dir / f)) names.push_back(l["name"]);
  }
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.back(), "event_11");
  // substr(6) cuts off "event_", so "event_11" gives 11. Each number must be one above its
  // neighbour, also across a file boundary; the first may be above 0, since the oldest file can
  // have been dropped.
  for (size_t i = 1; i < names.size(); ++i)
    EXPECT_EQ(std::stoi(names[i].substr(6)), std::stoi(names[i - 1].substr(6)) + 1) << "a gap before " << names[i];
  // A run that starts on a full file rotates it first, too.
  EventLog again(dir / "analytics.jsonl", ReadText(dir / "analytics.jsonl").size(), 2);
  // The limit of this second log equals the file's present size, so one more line can't fit. The
  // full file moves aside and the current one holds the new line alone.
  ASSERT_TRUE(again.Append("analytics", "next_run"));
  EXPECT_EQ(Lines(dir / "analytics.jsonl").size(), 1u);
}

// A full disk takes part of a line: the part is taken back, so every line in the file is whole. A line that an
// earlier run left cut short is ended before the first line of this one.
TEST(EventLog, WholeLinesOrNothingAndATornLineIsEndedFirst) {
  ScratchDir dir;
  const std::string path = dir / "analytics.jsonl";
  const std::string torn = R"({"name":"fire_step_1","serv)";
  WriteText(path, torn);
  EventLog log(path);
  ASSERT_TRUE(log.Append("analytics", "fire_step_2"));
  const std::string afterFirst = ReadText(path);
  // The torn bytes stay as they were and gain just a newline, hence size() + 1. Everything after
  // that must parse as one complete object.
  ASSERT_EQ(afterFirst.substr(0, torn.size() + 1), torn + "\n");
  EXPECT_EQ(nlohmann::json::parse(afterFirst.substr(torn.size() + 1))["name"], "fire_step_2");

  // The file may grow by ten more bytes only, as on a disk that is all but full.
  struct rlimit old;
  // The limit holds for the whole process, so the old one is kept and put back straight after the
  // single append under test.
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // Writing at the limit raises SIGXFSZ, which by default ends the process. With the signal
  // ignored the write fails with an error that Append can report.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit tight = old;
  // Lowering just the soft limit lets it be raised again without privileges. Ten bytes are fewer
  // than any event line needs, so a write can be cut in the middle.
  tight.rlim_cur = afterFirst.size() + 10;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
  const bool written = log.Append("analytics", "fire_step_3");
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(written);
  EXPECT_EQ(ReadText(path), afterFirst);

  ASSERT_TRUE(log.Append("analytics", "fire_step_4"));
  std::vector<nlohmann::json> lines;
  std::istringstream in(ReadText(path));
  // The last argument turns exceptions off: a bad line becomes a discarded value. Lines would
  // throw here, because the torn first line is still in the file.
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line, nullptr, false));
  // The torn line, step 2 and step 4; the failed step 3 left nothing behind.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0].is_discarded());
  EXPECT_EQ(lines[1]["name"], "fire_step_2");
  EXPECT_EQ(lines[2]["name"], "fire_step_4");
}

TEST(EventLog, AFileThatCannotBeWrittenIsReportedOnceAndNothingElseBreaks) {
  ScratchDir dir;
  EventLog log(dir / "missing-folder/analytics.jsonl");
  Log::StartCapture();
  EXPECT_FALSE(log.Append("analytics", "a"));
  EXPECT_FALSE(log.Append("analytics", "b"));
  const auto lines = Log::StopCapture();
  // Two appends failed but one console line came out, so a lasting failure doesn't flood the log.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("missing-folder/analytics.jsonl"), std::string::npos);
  EXPECT_EQ(log.linesWritten(), 0u);
}

// The shipped first service, with the worker's probe held at a gate and the continuation's thread recorded.
class GatedEvents : public LocalEventAnalytics {
public:
  using LocalEventAnalytics::LocalEventAnalytics;
  // Wraps the answer to note the thread it arrives on, then passes it on; the base class still
  // does the real check. The wrapper keeps a bare this, so the service must outlive the answer.
  void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) override {
    LocalEventAnalytics::CheckAndFixDependencies([this, done](DependencyStatus s) {
      continuationThread = std::this_thread::get_id();
      done(s);
    });
  }
  // Written on the worker and read by the test, hence atomic. The next field is plain because its
  // write is expected on the main thread.
  std::atomic<std::thread::id> probeThread{};
  std::thread::id continuationThread{};
};

// Starts each test with a fresh world and a shut gate. Set status before calling Open to replace
// the real probe's answer, and call Open at most once.
class DependencyCheckTest : public WorldTest {
protected:
  void SetUp() override {
    WorldOptions o;
    o.dataDir = dir.path();
    Reset(o);
    AnalyticsServices& s = world().Service<AnalyticsServices>();
    auto e = std::make_unique<GatedEvents>(world(), s.log());
    // Taken before the move below, which hands ownership to the services and leaves e null.
    events = e.get();
    gate = open.get_future().share();
    // Runs on the worker. It reads status after the gate, so a value set before Open is seen
    // without a lock.
    events->probe = [this](const std::string& path) {
      events->probeThread = std::this_thread::get_id();
      gate.wait();
      return status ? *status : LocalEventAnalytics::DefaultProbe(path);
    };
    s.Use(std::move(e));
  }
  void TearDown() override {
    // A probe still waiting at the gate would never finish, so a test that ended early opens it
    // here. The flag prevents a second set_value, which would throw.
    if (!opened) open.set_value();
  }
  void Open() {
    opened = true;
    open.set_value();
  }
  bool Logged(const std::string& serviceAndName) {
    // No file yet counts as not logged, the expected state before the first event is written.
    if (!Files::Exists(dir / AnalyticsServices::kLogFile)) return false;
    for (auto& l : Lines(dir / AnalyticsServices::kLogFile))
      if (l["service"].get<std::string>() + ":" + l["name"].get<std::string>() == serviceAndName) return true;
    return false;
  }
  Json FirebaseFields() { return world().DumpObject(*Find("FirebaseManager"))["behaviours"][0]["fields"]; }

  ScratchDir dir;
  GatedEvents* events = nullptr;
  std::promise<void> open;
  std::shared_future<void> gate;
  bool opened = false;
  std::optional<DependencyStatus> status;
};

TEST_F(DependencyCheckTest, TheCheckRunsOnAWorkerAndOnlyItsAnswerOnTheMainThreadTouchesTheManager) {
  Load(kManagersScene);
  Step(1);  // Start asks
  FirebaseManager* fm = FirebaseManager::instance.Get(&world());
  ASSERT_NE(fm, nullptr);
  const Json before = FirebaseFields();
  EXPECT_EQ(before["dependencyStatus"], "unavailableOther");
  EXPECT_EQ(before["firebaseInitialized"], false);
  // Events handed in before the answer wait for collection.
  fm->Step(1);

  Open();
  std::this_thread::sleep_for(50ms);  // the worker has answered by now; the answer waits for the main thread
  // No frame has run since the gate opened, so a difference from the snapshot would mean that the
  // worker itself changed the manager.
  EXPECT_EQ(FirebaseFields(), before);
  EXPECT_FALSE(Logged("analytics:fire_step_1")) << "the event waits for the answer on the main thread";

  // This one frame runs the answer: it sets the fields, turns collection on and lets the held step
  // event reach the file.
  Step(1);
  EXPECT_NE(events->probeThread.load(), std::this_thread::get_id());
  EXPECT_EQ(events->continuationThread, std::this_thread::get_id());
  EXPECT_EQ(FirebaseFields()["dependencyStatus"], "available");
  EXPECT_EQ(FirebaseFields()["firebaseInitialized"], true);
  EXPECT_TRUE(events->collecting());
  EXPECT_TRUE(Logged("analytics:fire_step_1"));
}

TEST_F(DependencyCheckTest, AFailedCheckLeavesCollectionOffLogsTheStatusAndStillTakesEvents) {
  status = DependencyStatus::unavailablePermission;
  // Opening the gate before the load means the probe never blocks: the first frame asks and the
  // second takes the answer.
  Open();
  Load(kManagersScene);
  Log::StartCapture();
  Step(2);
  FirebaseManager::instance.Get(&world())->FiveStar();
  const auto lines = Log::StopCapture();
  EXPECT_EQ(FirebaseFields()["dependencyStatus"], "unavailablePermission");
  EXPECT_EQ(FirebaseFields()["firebaseInitialized"], false);
  EXPECT_FALSE(events->collecting());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Could not resolve all Firebase dependencies: unavailablePermission"),
            lines.end());
  EXPECT_EQ(events->waitingEvents(), 1u) << "the event reached the service, which holds it while collection is off";
}

}  // namespace
}  // namespace orbit::test
