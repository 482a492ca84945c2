// The second analytics service's starter: at once on desktops, after the tracking question on an iPhone.
#include "analytics/GameAnalyticsManager.h"

#include "platform/Analytics.h"
#include "platform/Singleton.h"
#include "platform/Types.h"
#include "platform/World.h"

namespace orbit {

// Starts the session analytics service from the one copy that holds the shared instance. Off an
// iPhone, Start goes straight to InitializeService; on one it asks for tracking permission first,
// and the answer picks one of four handlers that end in the same call.
Instance<GameAnalyticsManager> GameAnalyticsManager::instance;

void GameAnalyticsManager::Describe(TypeBuilder<GameAnalyticsManager>&) {}
ORBIT_REGISTER(GameAnalyticsManager);

void GameAnalyticsManager::Awake() { ClaimPersistentInstance(*this, instance); }

void GameAnalyticsManager::Start() {
  // A copy that lost the claim in Awake stops here, so it neither asks the question nor starts the
  // service again.
  if (instance.Get(&world()) != this) return;
  AnalyticsServices& services = world().Service<AnalyticsServices>();
  if (!services.runningOnIPhone) {
    InitializeService();
    return;
  }
  // The callback holds a Ref, so an answer that comes after this manager is gone starts nothing.
  Ref<GameAnalyticsManager> self(this);
  services.sessions().RequestTrackingAuthorization([self](TrackingAuthorization answer) {
    GameAnalyticsManager* m = self.Get();
    if (!m) return;
    switch (answer) {
      case TrackingAuthorization::notDetermined: m->TrackingNotDetermined(); break;
      case TrackingAuthorization::restricted: m->TrackingRestricted(); break;
      case TrackingAuthorization::denied: m->TrackingDenied(); break;
      case TrackingAuthorization::authorized: m->TrackingAuthorized(); break;
    }
  });
}

void GameAnalyticsManager::InitializeService() { world().Service<AnalyticsServices>().sessions().Initialize(); }
void GameAnalyticsManager::TrackingNotDetermined() { InitializeService(); }
void GameAnalyticsManager::TrackingRestricted() { InitializeService(); }
void GameAnalyticsManager::TrackingDenied() { InitializeService(); }
void GameAnalyticsManager::TrackingAuthorized() { InitializeService(); }

}  // namespace orbit
