// A guest of the hotel: a state machine from arrival through queues, check-in, sleep and O2 to departure.
#pragma once
#include <cstdint>

#include "platform/Behaviour.h"
#include "platform/Coroutine.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

class Animator;
class CameraControl;
class GuestLevelState;
class NavAgent;
class Player;

class Client : public orbit::Behaviour {
  ORBIT_TYPE(Client)
  // The values are shared with stations, queue points and jobs: never renumber.
  enum class Behaviour : int32_t {
    wait = 0,
    receptionQueue1 = 1,
    receptionQueue2 = 2,
    receptionQueue3 = 3,
    backToSpaceShip = 4,
    podJob = 5,
    o2Queue1 = 6,
    podO2Job = 7,
  };

  Behaviour behaviour = Behaviour::wait;
  Ref<Transform> myTransform;
  Ref<NavAgent> agent;  ///< Disabled while the guest lies in a pod or O2 pod.
  float clientFixedSpeed = 2;  ///< Walking speed, units per second.

private:
  Vec3 moveDirection{0, 0, 0};

public:
  float npcSpeed = 0;  ///< Given to the agent while walking; set from clientFixedSpeed when enabled.
  Ref<GuestLevelState> levelManager;
  Ref<Animator> myAnim;  ///< "Speed", "sleep", "bored".
  int randomPodSpot = 0;
  int randomSpaceShipSpot = 0;
  int randomO2PodSpot = 0;
  Ref<Transform> targetReceptionQueue_1_Pos;
  Ref<Transform> targetReceptionQueue_2_Pos;
  Ref<Transform> targetReceptionQueue_3_Pos;
  Ref<Transform> targetPodSpot;
  Ref<Transform> targetSpaceShipSpot;
  Ref<Transform> targetO2Queue_1_Pos;
  Ref<Transform> targetO2PodSpot;
  Ref<Transform> headTransform;  ///< A child of the body; its parent gives the resting rotation.
  int roomKeysAmount = 0;
  int o2KeysCount = 0;
  int nextReception_1_QueueSpot = 0;
  int nextReception_2_QueueSpot = 0;
  int nextReception_3_QueueSpot = 0;
  int nextO2_1_QueueSpot = 0;
  bool cameToPosAfterJob = false;  ///< The after-service glide is running.
  bool newPosOnJob = false;        ///< The glide into a station's guest point is running.
  Ref<Transform> targetPosition;
  Ref<Transform> targetAfterJobPosition;

private:
  int Speed = 0;
  int hideItem = 0;
  Ref<CameraControl> cameraControl;
  Ref<Player> playerController;

public:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void FixedUpdate() override;

  void DecideOnQueue();
  void ReceptionJob1();
  void ReceptionJob2();
  void ReceptionJob3();
  void O2Job1();
  void SpaceShipJob();
  void RamdomReception_1_QueueSpot(int nextSpot);
  void RamdomReception_2_QueueSpot(int nextSpot);
  void RamdomReception_3_QueueSpot(int nextSpot);
  void RamdomO2_1_QueueSpot(int nextSpot);
  void FindO2Queue1();
  void RotateTowards(Transform* target, float time);
  void HideNPC();

  // The reception rule of queue n (1..3); other n do nothing.
  void ReceptionJob(int n);
  // The queue-spot operation of reception queue n (1..3).
  void RamdomReceptionQueueSpot(int n, int nextSpot);
  Transform& MyTransform() { return myTransform ? *myTransform : transform(); }
  // Standing aside until a reception queue has room (no queue had room when it chose).
  bool waitingForQueue() const { return waitingForQueue_; }

private:
  bool CheckCondition(int queueNumber);
  void TargetSpot(Transform* target, float distance);
  void RandomPodSpot();
  void RandomO2PodSpot();
  void RandomSpaceShipSpot();
  void BodyAndHeadRotation();
  Coroutine AddAndRemoveFromCamera();
  void Glide(bool& running, const Ref<Transform>& target, float positionFactor);

  bool waitingForQueue_ = false;
};

ORBIT_ENUM_NAMES(Client::Behaviour, "wait", "receptionQueue1", "receptionQueue2", "receptionQueue3", "backToSpaceShip",
                 "podJob", "o2Queue1", "podO2Job");

}  // namespace orbit
