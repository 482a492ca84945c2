// The analytics services and publisher SDK the game ships: they write to the local event log and send nothing.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Analytics.h"

namespace orbit {

class World;
class EventLog;

class LocalEventAnalytics : public EventAnalytics {
public:
  LocalEventAnalytics(World& world, EventLog* log);
  ~LocalEventAnalytics() override;  // waits for a check still running

  // The check runs this on a worker thread with the log's path ("" without a log). It must not touch the world.
  std::function<DependencyStatus(const std::string& logPath)> probe = DefaultProbe;
  static DependencyStatus DefaultProbe(const std::string& logPath);

  void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) override;
  void SetAnalyticsCollectionEnabled(bool on) override;
  void LogEvent(std::string_view name) override;

  bool collecting() const { return collecting_; }
  // Events handed in before collection was switched on wait here, up to this many; later ones are dropped.
  static constexpr size_t kMaxWaiting = 256;
  size_t waitingEvents() const { return waiting_.size(); }

private:
  World& world_;
  EventLog* log_;
  bool collecting_ = false;
  std::vector<std::string> waiting_;
  std::vector<std::thread> workers_;
};

class LocalSessionAnalytics : public SessionAnalytics {
public:
  LocalSessionAnalytics(World& world, EventLog* log) : world_(world), log_(log) {}
  void Initialize() override;
  // A desktop has no tracking question: it answers "not determined" at the next frame.
  void RequestTrackingAuthorization(std::function<void(TrackingAuthorization)> answer) override;
  bool initialized() const { return initialized_; }

private:
  World& world_;
  EventLog* log_;
  bool initialized_ = false;
};

// Starts at the first frame after it is made, as an SDK that starts on its own would, and raises its event then.
class LocalPublisherSdk : public PublisherSdk {
public:
  LocalPublisherSdk(World& world, EventLog* log);
  bool IsInitialized() const override { return initialized_; }
  void SubscribeInitialized(const void* key, std::function<void()> handler) override;
  void UnsubscribeInitialized(const void* key) override;
  void Checkpoint(std::string_view name) override;
  size_t subscribers() const { return handlers_.size(); }

private:
  void Started();
  EventLog* log_;
  bool initialized_ = false;
  std::vector<std::pair<const void*, std::function<void()>>> handlers_;  // in subscription order
  std::shared_ptr<LocalPublisherSdk*> self_;  // lets the start answer find out whether this SDK still exists
};

}  // namespace orbit
