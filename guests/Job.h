// A timed job of a station: it fills while the player or staff stand in it, then moves the guest on and pays.
#pragma once
#include "platform/Behaviour.h"
#include "platform/Coroutine.h"
#include "platform/Prefab.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

class Animator;
class Collider;
class GuestLevelState;
class Payment;
class Player;
class Projectile;
class SoundManager;
class UiImage;
class UseObject;
class Worker;

class Job : public Behaviour {
  ORBIT_TYPE(Job)

private:
  float fillAmount = 0;
  float MaxValue = 0;

public:
  Ref<UiImage> fillImage;
  float totalTime = 2;  ///< Work seconds needed.
  float timer = 0;      ///< Work seconds done.
  Ref<Transform> myTransform;
  Ref<Animator> myAnim;  ///< Plays "job" on activation.

private:
  Ref<Player> playerController;

public:
  Ref<Collider> myCollider;  ///< Enabled only while the job is active.
  Ref<Object> canvas;
  Ref<Object> place;         ///< Work place marker; never shown in creative mode.
  Ref<UseObject> myUseObject;

private:
  bool timeIsUp = false;
  Ref<SoundManager> soundManager;
  Ref<GuestLevelState> levelManager;

public:
  Ref<Worker> myHelper;
  Ref<Payment> myPayment;  ///< Unset: the job pays nothing.
  int myPrice = 0;
  Prefab<Projectile> projectilePrefab;  ///< The O2 pack that flies into the capsule.
  Prefab<Object> finishVFX;
  Ref<Object> noRoomsSign;
  Ref<Object> tutorialArrow;

  void Start() override;
  void OnTriggerStay(Collider& other) override;
  void OnDisable() override;

  void StartJob();
  void VFX(const Prefab<Object>& vfxgo);
  Coroutine UpdateCollider();
  Coroutine InsertPrefab(int projectileNumber, Ref<Transform> from, Ref<Transform> to);
  bool TimeIsUp() const { return timeIsUp; }

private:
  void ShowCapsule();
  void LookForCleanJob();
  void LookForLoadJob();
  void FinishJob();
  void Paying();
  void PayingTips();
  void Pay(int amount);
  void UpdateFillAmount();
  void Advance();
  bool IsReception() const;
  bool StaffRun() const;
  Transform& MyTransform() { return myTransform ? *myTransform : transform(); }
  static Coroutine ReenableCollider(Ref<Payment> pile);
};

}  // namespace orbit
