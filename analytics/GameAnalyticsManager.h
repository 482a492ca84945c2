// The persistent starter of the second analytics service, and the listener of its tracking question.
#pragma once
#include "platform/Behaviour.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

// Keep it on a root object of its own: a second copy destroys its whole object.
class GameAnalyticsManager : public Behaviour {
  ORBIT_TYPE(GameAnalyticsManager)
  static Instance<GameAnalyticsManager> instance;

  void Awake() override;
  void Start() override;

  // The four answers to the tracking question; each starts the service, whatever the answer.
  void TrackingNotDetermined();
  void TrackingRestricted();
  void TrackingDenied();
  void TrackingAuthorized();

private:
  void InitializeService();
};

}  // namespace orbit
