// The persistent reporter to the first analytics service: its dependency check, step events and named events.
#pragma once
#include <string>

#include "platform/Analytics.h"
#include "platform/Behaviour.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

// Keep it on a root object of its own: a second copy destroys its whole object.
class FirebaseManager : public Behaviour {
  ORBIT_TYPE(FirebaseManager)
  static Instance<FirebaseManager> instance;

  void Awake() override;
  void Start() override;

  // "fire_step_" + i, once per installation.
  void Step(int i);
  void OneStar();
  void TwoStar();
  void ThreeStar();
  void FourStar();
  void FiveStar();
  void LevelComplete();  // once per installation
  void WatchInterstitial();
  void WatchRewarded();
  void EarnedRewards();
  void InAppReviewPopedUp();
  void Cheater();  // once per installation, without a console line

  void InitializeFirebase();
  static constexpr const char* kDependencyError = "Could not resolve all Firebase dependencies: ";

private:
  DependencyStatus dependencyStatus = DependencyStatus::unavailableOther;

protected:
  bool firebaseInitialized = false;

private:
  void Send(const char* name);
  // Sends name unless its preference key exists, then stores the key and saves the store.
  void SendOnce(const std::string& name, bool consoleLine);
  void DependenciesChecked(DependencyStatus status);
};

}  // namespace orbit
