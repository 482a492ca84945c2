// The local analytics services: a dependency check on a worker thread, collection, events and checkpoints.
#include "platform/LocalAnalytics.h"

#include <algorithm>

#include "platform/EventLog.h"
#include "platform/MainThread.h"
#include "platform/World.h"

namespace orbit {

namespace {
// Writes analytics to the event log under three service names and passes answers back through the
// main thread's queue. A dependency check runs its probe on a worker thread of its own; the
// tracking answer and the publisher's start need no worker but take the same queue. Events wait in
// memory until collection is switched on. The log may be null: writing then does nothing, while
// callbacks are still delivered.
constexpr const char* kEventsService = "analytics";
constexpr const char* kSessionsService = "sessions";
constexpr const char* kPublisherService = "publisher";
}  // namespace

std::string_view DependencyStatusName(DependencyStatus s) {
  const auto& names = EnumNames<DependencyStatus>::names;
  const size_t i = size_t(s);
  return i < names.size() ? names[i] : "unknown";
}

// ---------------------------------------------------------------- the first service

LocalEventAnalytics::LocalEventAnalytics(World& world, EventLog* log) : world_(world), log_(log) {}

// A std::thread destroyed while joinable ends the process, so they are joined here. This blocks
// until the slowest probe returns.
LocalEventAnalytics::~LocalEventAnalytics() {
  for (auto& w : workers_)
    if (w.joinable()) w.join();
}

DependencyStatus LocalEventAnalytics::DefaultProbe(const std::string& logPath) {
  // Without a data directory nothing is kept, and nothing stands in the way either.
  if (logPath.empty()) return DependencyStatus::available;
  return EventLog::CanAppend(logPath) ? DependencyStatus::available : DependencyStatus::unavailablePermission;
}

void LocalEventAnalytics::CheckAndFixDependencies(std::function<void(DependencyStatus)> done) {
  // Taken on the calling thread, because the worker may not reach for world_. The answer carries
  // done and the status but not this, so it does not depend on the object's lifetime.
  MainThreadQueue::Promise promise = world_.Service<MainThreadQueue>().Expect();
  // The worker gets copies of what it needs and nothing of the world.
  workers_.emplace_back([promise, probe = probe, path = log_ ? log_->path() : std::string(),
                         done = std::move(done)]() mutable {
    const DependencyStatus status = probe ? probe(path) : DependencyStatus::unavailableOther;
    promise.Deliver([done = std::move(done), status] {
      if (done) done(status);
    });
  });
}

void LocalEventAnalytics::SetAnalyticsCollectionEnabled(bool on) {
  collecting_ = on;
  if (!on || !log_) return;
  // Events that waited go out first, in arrival order, ahead of those logged from now on.
  for (const std::string& name : waiting_) log_->Append(kEventsService, name);
  waiting_.clear();
}

void LocalEventAnalytics::LogEvent(std::string_view name) {
  if (!log_) return;
  if (collecting_) {
    log_->Append(kEventsService, name);
  } else if (waiting_.size() < kMaxWaiting) {
    waiting_.emplace_back(name);
  }
}

// ---------------------------------------------------------------- the second service

void LocalSessionAnalytics::Initialize() {
  if (initialized_) return;
  initialized_ = true;
  if (log_) log_->Append(kSessionsService, "initialize");
}

void LocalSessionAnalytics::RequestTrackingAuthorization(std::function<void(TrackingAuthorization)> answer) {
  world_.Service<MainThreadQueue>().Expect().Deliver([answer = std::move(answer)] {
    if (answer) answer(TrackingAuthorization::notDetermined);
  });
}

// ---------------------------------------------------------------- the publisher SDK

LocalPublisherSdk::LocalPublisherSdk(World& world, EventLog* log)
    : log_(log), self_(std::make_shared<LocalPublisherSdk*>(this)) {
  // The answer may come after the SDK is gone: self_ dies with it, lock() then gives null and the
  // start is skipped.
  world.Service<MainThreadQueue>().Expect().Deliver([alive = std::weak_ptr<LocalPublisherSdk*>(self_)] {
    if (auto self = alive.lock()) (*self)->Started();
  });
}

void LocalPublisherSdk::Started() {
  // Set before the handlers run, so one that asks IsInitialized() hears true.
  initialized_ = true;
  if (log_) log_->Append(kPublisherService, "initialized");
  // A handler may unsubscribe itself or others: raise the event on a copy.
  auto handlers = handlers_;
  for (auto& [key, handler] : handlers)
    if (handler) handler();
}

// The event is raised once, so a handler subscribed after Started is stored but not called; such a
// caller has to ask IsInitialized(). Subscribing again with the same key replaces the handler in
// its old place, which keeps one entry per key.
void LocalPublisherSdk::SubscribeInitialized(const void* key, std::function<void()> handler) {
  auto it = std::find_if(handlers_.begin(), handlers_.end(), [&](auto& h) { return h.first == key; });
  if (it != handlers_.end()) {
    it->second = std::move(handler);
  } else {
    handlers_.emplace_back(key, std::move(handler));
  }
}

void LocalPublisherSdk::UnsubscribeInitialized(const void* key) {
  std::erase_if(handlers_, [&](auto& h) { return h.first == key; });
}

void LocalPublisherSdk::Checkpoint(std::string_view name) {
  if (log_) log_->Append(kPublisherService, name);
}

}  // namespace orbit
