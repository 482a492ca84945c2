// The step marker: the publisher checkpoint under its own once-only key, then the step event under its own.
#include "analytics/AnalyticsScript.h"

#include "analytics/FirebaseManager.h"
#include "platform/Analytics.h"
#include "platform/Log.h"
#include "platform/Types.h"
#include "platform/World.h"

namespace orbit {

void AnalyticsScript::Describe(TypeBuilder<AnalyticsScript>& t) {
  t.Field("eventName", &AnalyticsScript::eventName).Field("stepNum", &AnalyticsScript::stepNum);
}
ORBIT_REGISTER(AnalyticsScript);

void AnalyticsScript::Start() {
  eventName = "stepNum_" + std::to_string(stepNum);
  Preferences& prefs = world().preferences();
  if (!prefs.HasKey(eventName)) {
    world().Service<AnalyticsServices>().publisher().Checkpoint(eventName);
    Log::Write(eventName);
    prefs.SetInt(eventName, 1);
    prefs.Save();
  }
  // The step event keeps its own guard, so a marker whose checkpoint was already reported can still send it.
  if (FirebaseManager* firebase = FirebaseManager::instance.Get(&world())) firebase->Step(stepNum);
}

}  // namespace orbit
