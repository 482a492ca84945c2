// The first analytics service's reporter: singleton rule, dependency check answered on the main thread, events.
#include "analytics/FirebaseManager.h"

#include "platform/Log.h"
#include "platform/Singleton.h"
#include "platform/Types.h"
#include "platform/World.h"

namespace orbit {

// Reports named events to the analytics backend, some on every call and some once per
// installation. Awake settles which copy holds the shared instance, Start lets that copy alone ask
// for the dependency check, and a good answer turns collection on. The event methods go through
// Send or SendOnce; neither looks at the check's result, so an event can be logged before the
// answer arrives.
Instance<FirebaseManager> FirebaseManager::instance;

void FirebaseManager::Describe(TypeBuilder<FirebaseManager>& t) {
  t.Field("dependencyStatus", &FirebaseManager::dependencyStatus)
      .Field("firebaseInitialized", &FirebaseManager::firebaseInitialized)
      .Method("OneStar", &FirebaseManager::OneStar)
      .Method("TwoStar", &FirebaseManager::TwoStar)
      .Method("ThreeStar", &FirebaseManager::ThreeStar)
      .Method("FourStar", &FirebaseManager::FourStar)
      .Method("FiveStar", &FirebaseManager::FiveStar)
      .Method("LevelComplete", &FirebaseManager::LevelComplete)
      .Method("WatchInterstitial", &FirebaseManager::WatchInterstitial)
      .Method("WatchRewarded", &FirebaseManager::WatchRewarded)
      .Method("EarnedRewards", &FirebaseManager::EarnedRewards)
      .Method("InAppReviewPopedUp", &FirebaseManager::InAppReviewPopedUp)
      .Method("Cheater", &FirebaseManager::Cheater);
}
ORBIT_REGISTER(FirebaseManager);

void FirebaseManager::Awake() { ClaimPersistentInstance(*this, instance); }

void FirebaseManager::Start() {
  // The copy that destroys itself asks nothing.
  if (instance.Get(&world()) != this) return;
  // The answer comes on the main thread at a later frame; by then this manager may be gone.
  Ref<FirebaseManager> self(this);
  world().Service<AnalyticsServices>().events().CheckAndFixDependencies([self](DependencyStatus status) {
    if (FirebaseManager* m = self.Get()) m->DependenciesChecked(status);
  });
}

// Every answer is stored, but only `available` goes on to InitializeFirebase; any other one is
// logged by name and leaves firebaseInitialized as it was.
void FirebaseManager::DependenciesChecked(DependencyStatus status) {
  dependencyStatus = status;
  if (status == DependencyStatus::available) {
    InitializeFirebase();
  } else {
    Log::Warn("{}{}", kDependencyError, DependencyStatusName(status));
  }
}

void FirebaseManager::InitializeFirebase() {
  world().Service<AnalyticsServices>().events().SetAnalyticsCollectionEnabled(true);
  firebaseInitialized = true;
}

void FirebaseManager::Send(const char* name) { world().Service<AnalyticsServices>().events().LogEvent(name); }

// The name serves as both event name and preference key, so renaming an event makes existing
// installations report it once more.
void FirebaseManager::SendOnce(const std::string& name, bool consoleLine) {
  Preferences& prefs = world().preferences();
  if (prefs.HasKey(name)) return;
  world().Service<AnalyticsServices>().events().LogEvent(name);
  if (consoleLine) Log::Write(name);
  // Only the key's presence counts, not the 1. It is written after the event, so a run cut off in
  // between sends the event again instead of losing it.
  prefs.SetInt(name, 1);
  prefs.Save();
}

// Step(3) uses the key "fire_step_3", apart from the "stepNum_3" that AnalyticsScript stores, so
// neither guard silences the other.
void FirebaseManager::Step(int i) { SendOnce("fire_step_" + std::to_string(i), true); }
void FirebaseManager::LevelComplete() { SendOnce("fire_level_complete", true); }
void FirebaseManager::Cheater() { SendOnce("cheater", false); }
void FirebaseManager::OneStar() { Send("stars_1"); }
void FirebaseManager::TwoStar() { Send("stars_2"); }
void FirebaseManager::ThreeStar() { Send("stars_3"); }
void FirebaseManager::FourStar() { Send("stars_4"); }
void FirebaseManager::FiveStar() { Send("stars_5"); }
void FirebaseManager::WatchInterstitial() { Send("watched_interstitial"); }
void FirebaseManager::WatchRewarded() { Send("watched_rewarded"); }
void FirebaseManager::EarnedRewards() { Send("got_reward"); }
void FirebaseManager::InAppReviewPopedUp() { Send("app_review_poped"); }

}  // namespace orbit
