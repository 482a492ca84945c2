// The outside analytics services and the publisher SDK the game reports to, and where a world keeps them.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/TypeDecl.h"
#include "platform/WorldService.h"

namespace orbit {

class World;
class EventLog;

// What the event service's dependency check answers; only `available` lets collection start.
enum class DependencyStatus {
  available,
  unavailableDisabled,
  unavailableInvalid,
  unavailableMissing,
  unavailablePermission,
  unavailableUpdateRequired,
  unavailableUpdating,
  unavailableOther,
};
ORBIT_ENUM_NAMES(DependencyStatus, "available", "unavailableDisabled", "unavailableInvalid", "unavailableMissing",
                 "unavailablePermission", "unavailableUpdateRequired", "unavailableUpdating", "unavailableOther");
std::string_view DependencyStatusName(DependencyStatus s);

// The first analytics service: named events.
class EventAnalytics {
public:
  virtual ~EventAnalytics() = default;
  // Completes once; `done` runs on the main thread, at the start of a later frame.
  virtual void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) = 0;
  virtual void SetAnalyticsCollectionEnabled(bool on) = 0;
  virtual void LogEvent(std::string_view name) = 0;  // fire and forget
};

enum class TrackingAuthorization { notDetermined, restricted, denied, authorized };

// The second analytics service: started once, after the tracking question where the device asks it.
class SessionAnalytics {
public:
  virtual ~SessionAnalytics() = default;
  virtual void Initialize() = 0;
  // Answers exactly once, on the main thread.
  virtual void RequestTrackingAuthorization(std::function<void(TrackingAuthorization)> answer) = 0;
};

// The publisher's SDK: starts on its own and takes named checkpoints.
class PublisherSdk {
public:
  virtual ~PublisherSdk() = default;
  virtual bool IsInitialized() const = 0;
  // One handler per subscriber key; raised on the main thread when the SDK has started.
  virtual void SubscribeInitialized(const void* key, std::function<void()> handler) = 0;
  virtual void UnsubscribeInitialized(const void* key) = 0;
  virtual void Checkpoint(std::string_view name) = 0;
};

// A world's three services. By default the local ones, which write what they are given as JSON lines to a file in
// the data directory (EventLog.h) and send nothing anywhere; tests put doubles in their place.
class AnalyticsServices : public WorldService {
public:
  static constexpr const char* kLogFile = "analytics.jsonl";

  explicit AnalyticsServices(World& world);
  ~AnalyticsServices() override;

  EventAnalytics& events() { return *events_; }
  SessionAnalytics& sessions() { return *sessions_; }
  PublisherSdk& publisher() { return *publisher_; }
  void Use(std::unique_ptr<EventAnalytics> s) { events_ = std::move(s); }
  void Use(std::unique_ptr<SessionAnalytics> s) { sessions_ = std::move(s); }
  void Use(std::unique_ptr<PublisherSdk> s) { publisher_ = std::move(s); }
  // The local services' file; null when the world has no data directory (they keep nothing then).
  EventLog* log() { return log_.get(); }

  // Only an iPhone asks the player about tracking before the second service starts; this game builds for desktops.
  bool runningOnIPhone = false;

private:
  std::unique_ptr<EventLog> log_;  // before the services, which write to it, so it goes after them
  std::unique_ptr<EventAnalytics> events_;
  std::unique_ptr<SessionAnalytics> sessions_;
  std::unique_ptr<PublisherSdk> publisher_;
};

}  // namespace orbit
