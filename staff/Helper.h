// A member of staff: a cleaner, a receptionist or a loader, choosing work only when work appears.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Coroutine.h"
#include "platform/Math.h"
#include "platform/Prefab.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"
#include "player/Worker.h"

namespace orbit {

class Animator;
class CameraControl;
class GuestLevelState;
class Job;
class NavAgent;
class Player;

class Helper : public Worker {
  ORBIT_TYPE(Helper)
  enum class HelperType : int32_t { cleaner = 0, receptionist = 1, loader = 2 };
  enum class Behaviour : int32_t { putO2 = 0, pickO2 = 1, clean = 2, wait = 3 };

  HelperType helperType = HelperType::cleaner;
  Behaviour behaviour = Behaviour::wait;  ///< A receptionist's comes from the scene.
  Ref<Transform> myTransform;
  Ref<NavAgent> agent;
  int botAmountToCarry = 0;  ///< Loader capacity; the pick-up spot gives packs only below it.
  int startCarryAmount = 1;
  float helperStartSpeed = 3;

private:
  Vec3 moveDirection{0, 0, 0};

public:
  float npcSpeed = 0;

private:
  Ref<GuestLevelState> levelManager;

public:
  Ref<Animator> myAnim;  ///< "Speed", "carry", "work", state "HideItem".
  Ref<Transform> targetO2_PickSpot;
  Ref<Transform> targetO2_PutSpot;
  Ref<Transform> targetCleanSpot;
  std::vector<Ref<Object>> o2Packs;  ///< Shown one per carried pack.
  int o2Amount = 0;
  int carry = 0;
  int Speed = 0;
  int hideItem = 0;

private:
  Ref<CameraControl> cameraControl;
  Ref<Player> playerController;

public:
  bool busy = false;  ///< Holds a taken cleaning or loading job.
  Prefab<Object> createVFX;
  Prefab<Object> upgradeVFX;
  Ref<Object> highlighter;  ///< Hidden in creative mode.

  void Start() override;
  void Update() override;
  void FixedUpdate() override;

  void SetSpeed();
  void CleanJob();
  // A loader's next step: deliver what it carries, or fetch packs when there is somewhere to take them.
  void O2Job();
  // A copy of the template at the staff member, following it.
  void VFX(const Prefab<Object>& vfxgo);
  // Changes the carried packs at once; after time seconds shows them and moves on (or stands, if stopDoing).
  Coroutine ShowO2(int currentAmount, int amountToAdd, bool stopDoing, float time) override;
  void HideNPC();

  // Jobs call this when cleaning appears or a cleaning job ends.
  void RamdomCleanSpot();

  int CarriedO2() const override { return o2Amount; }
  bool HasRoomForO2() const override { return o2Amount < botAmountToCarry; }
  void ShowWorking(bool on) override;
  void ShowCarrying(bool on) override;
  void LeaveJob() override { busy = false; }
  void CallToClean() override;
  void CallToLoad() override { O2Job(); }
  // A cleaner or loader with no job to walk to or work: it lets every walker push it aside.
  bool Idle() const;

private:
  void RamdomO2PutSpot();
  void RamdomO2PickSpot();
  void TakeJob(std::vector<Ref<Job>>& list, Ref<Transform>& target);
  Transform* FindClosestJob(const std::vector<Ref<Job>>& jobs);
  void TargetSpot(Transform* target, float distance);
  void RandomJob();
  bool CanPerformJob(int job);
  void PerformJob(int job);
  template <class T>
  void ShuffleArray(T& array);
  void UpdateItemCount(int botItemAmount, const std::vector<Ref<Object>>& itemPacks);
  void BodyAndHeadRotation();
  Coroutine AddAndRemoveFromCamera();
  Transform& MyTransform() { return myTransform ? *myTransform : transform(); }
  static Coroutine AfterShowO2(Ref<Helper> self, int n, bool stopDoing, float time);
};

ORBIT_ENUM_NAMES(Helper::HelperType, "cleaner", "receptionist", "loader");
ORBIT_ENUM_NAMES(Helper::Behaviour, "putO2", "pickO2", "clean", "wait");

}  // namespace orbit
