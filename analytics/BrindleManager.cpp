// The publisher SDK's listener: subscribes while the SDK has not started, says so in the log when it has.
#include "analytics/BrindleManager.h"

#include "platform/Analytics.h"
#include "platform/Log.h"
#include "platform/Singleton.h"
#include "platform/Types.h"
#include "platform/World.h"

namespace orbit {

Instance<BrindleManager> BrindleManager::instance;

void BrindleManager::Describe(TypeBuilder<BrindleManager>&) {}
ORBIT_REGISTER(BrindleManager);

void BrindleManager::Awake() {
  // Unlike the other two managers, a copy that destroys itself still subscribes; its disabling unsubscribes it.
  ClaimPersistentInstance(*this, instance);
  PublisherSdk& sdk = world().Service<AnalyticsServices>().publisher();
  if (sdk.IsInitialized()) return;
  Ref<BrindleManager> self(this);
  sdk.SubscribeInitialized(this, [self] {
    if (BrindleManager* m = self.Get()) m->OnInitialized();
  });
}

void BrindleManager::OnDisable() {
  if (world().tearingDown()) return;
  world().Service<AnalyticsServices>().publisher().UnsubscribeInitialized(this);
}

void BrindleManager::OnInitialized() { Log::Write(kInitializedLine); }

}  // namespace orbit
