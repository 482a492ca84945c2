// Recording stand-ins for the analytics services and a scene with the three managers.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/Analytics.h"
#include "platform/World.h"

namespace orbit::test {

// Every call, in order, as "service:what".
struct CallLog {
  std::vector<std::string> calls;
  // rfind with position 0 tests for a leading prefix, which is then cut off: Of("sessions:") turns
  // "sessions:ask" into "ask". Checkpoints carry a prefix of their own, so Of("publisher:") leaves
  // them out.
  std::vector<std::string> Of(const std::string& prefix) const {
    std::vector<std::string> out;
    for (auto& c : calls)
      if (c.rfind(prefix, 0) == 0) out.push_back(c.substr(prefix.size()));
    return out;
  }
};

// Never answers by itself: the callback waits in pending until a test calls it with the status it
// wants. The log is held by reference and shared with the other doubles, so the order of calls
// between services shows as well.
class RecordingEvents : public EventAnalytics {
public:
  explicit RecordingEvents(CallLog& log) : log_(log) {}
  void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) override {
    log_.calls.push_back("events:check");
    pending = std::move(done);
  }
  void SetAnalyticsCollectionEnabled(bool on) override { log_.calls.push_back(on ? "events:on" : "events:off"); }
  void LogEvent(std::string_view name) override { log_.calls.push_back("event:" + std::string(name)); }
  std::function<void(DependencyStatus)> pending;

private:
  CallLog& log_;
};

class RecordingSessions : public SessionAnalytics {
public:
  explicit RecordingSessions(CallLog& log) : log_(log) {}
  void Initialize() override { log_.calls.push_back("sessions:initialize"); }
  void RequestTrackingAuthorization(std::function<void(TrackingAuthorization)> answer) override {
    log_.calls.push_back("sessions:ask");
    // Kept unanswered, so a test can look at the state between the question and the reply. A
    // second request would replace the first callback.
    pending = std::move(answer);
  }
  std::function<void(TrackingAuthorization)> pending;

private:
  CallLog& log_;
};

class RecordingPublisher : public PublisherSdk {
public:
  explicit RecordingPublisher(CallLog& log) : log_(log) {}
  bool IsInitialized() const override { return initialized; }
  void SubscribeInitialized(const void* key, std::function<void()> h) override {
    log_.calls.push_back("publisher:subscribe");
    handlers.emplace_back(key, std::move(h));
  }
  void UnsubscribeInitialized(const void* key) override {
    log_.calls.push_back("publisher:unsubscribe");
    // Removes every handler under this key; the call is logged even when none matches.
    std::erase_if(handlers, [&](auto& h) { return h.first == key; });
  }
  void Checkpoint(std::string_view name) override { log_.calls.push_back("checkpoint:" + std::string(name)); }
  // The flag is set first, so a handler that asks IsInitialized gets true. The loop runs over a
  // copy because a handler may unsubscribe, which would otherwise invalidate the iteration.
  void Start() {
    initialized = true;
    auto copy = handlers;
    for (auto& [k, h] : copy) h();
  }
  bool initialized = false;
  std::vector<std::pair<const void*, std::function<void()>>> handlers;

private:
  CallLog& log_;
};

// The three doubles put into a world; returned pointers stay owned by the world's services.
struct Recorders {
  RecordingEvents* events;
  RecordingSessions* sessions;
  RecordingPublisher* publisher;
};
inline Recorders UseRecorders(World& w, CallLog& log) {
  AnalyticsServices& s = w.Service<AnalyticsServices>();
  auto e = std::make_unique<RecordingEvents>(log);
  auto ss = std::make_unique<RecordingSessions>(log);
  auto p = std::make_unique<RecordingPublisher>(log);
  // The raw pointers must be read before the moves, which leave the unique_ptrs null.
  Recorders r{e.get(), ss.get(), p.get()};
  s.Use(std::move(e));
  s.Use(std::move(ss));
  s.Use(std::move(p));
  return r;
}

inline const char* kManagersScene = R"({"objects": [
  {"name": "FirebaseManager", "behaviours": [{"type": "FirebaseManager"}]},
  {"name": "GameAnalyticsManager", "behaviours": [{"type": "GameAnalyticsManager"}]},
  {"name": "BrindleManager", "behaviours": [{"type": "BrindleManager"}]}]})";

}  // namespace orbit::test
