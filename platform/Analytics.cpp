// Where a world keeps its analytics services: the local ones unless a test puts others in.
#include "platform/Analytics.h"

#include "platform/EventLog.h"
#include "platform/LocalAnalytics.h"
#include "platform/World.h"

namespace orbit {

AnalyticsServices::AnalyticsServices(World& world) {
  if (const std::string& dir = world.files().dataDir(); !dir.empty())
    log_ = std::make_unique<EventLog>(dir + "/" + kLogFile);
  events_ = std::make_unique<LocalEventAnalytics>(world, log_.get());
  sessions_ = std::make_unique<LocalSessionAnalytics>(world, log_.get());
  publisher_ = std::make_unique<LocalPublisherSdk>(world, log_.get());
}

AnalyticsServices::~AnalyticsServices() = default;

}  // namespace orbit
