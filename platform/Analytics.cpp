// Where a world keeps its analytics services: the local ones unless a test puts others in.
#include "platform/Analytics.h"

#include "platform/EventLog.h"
#include "platform/LocalAnalytics.h"
#include "platform/World.h"

namespace orbit {

AnalyticsServices::AnalyticsServices(World& world) {
  if (!world.files().dataDir().empty()) log_ = std::make_unique<EventLog>(world.files(), kLogFile);
  events_ = std::make_unique<LocalEventAnalytics>(world, log_.get());
  sessions_ = std::make_unique<LocalSessionAnalytics>(world, log_.get());
  publisher_ = std::make_unique<LocalPublisherSdk>(world, log_.get());
}

AnalyticsServices::~AnalyticsServices() = default;

}  // namespace orbit
