// A service station: a desk, pod, O2 pod, spaceship point or room fixture that serves the guest meant for it.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Coroutine.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

class Animator;
class Client;
class GuestLevelState;
class Job;
class ParticleSystem;
class Room;

// The values are part of the scenes and saves: never renumber.
enum class UseType : int32_t { reception1 = 0, pod = 1, spaceShip = 2, reception2 = 3, reception3 = 4, other = 5, o2pod = 6 };
ORBIT_ENUM_NAMES(UseType, "reception1", "pod", "spaceShip", "reception2", "reception3", "other", "o2pod");

class UseObject : public Behaviour {
  ORBIT_TYPE(UseObject)
  UseType useType = UseType::reception1;
  bool inUse = false;     ///< From the guest's arrival until its service time has run out.
  float startTime = 1;    ///< Service time, seconds.

private:
  float currentTime = 0;  ///< Service time left.

public:
  Ref<Job> myJob;
  Ref<Room> myRoom;        ///< Optional.
  Ref<Animator> myAnim;    ///< Optional: "door", "door_close", "pickupcome".
  Ref<ParticleSystem> myPS;  ///< Optional effect played when a guest enters a pod or an O2 pod.
  Ref<Client> myClient;    ///< The guest served here, or the one that reserved this pod.

private:
  Ref<GuestLevelState> levelManager;

public:
  Ref<Transform> clientTargetPositionPoint;  ///< Where the guest is placed while served.
  Ref<Transform> clientTargetAfterJobPoint;  ///< Where a desk's guest goes when its service ends.
  bool isReady = false;                      ///< The station's job is done; read by the room.
  std::vector<Ref<Client>> leavers;          ///< Guests waiting at a spaceship point.
  Ref<Object> capsule;                       ///< Optional; hidden when a service ends.

  void Start() override;
  void Update() override;
  void OnTriggerEnter(Collider& other) override;
  void OnDisable() override;

  // Registers the station in the level's lists by its type.
  void AddToList();
  Coroutine AddBasesToClientSearch(float time);
  Coroutine CloseDoor();
  float CurrentTime() const { return currentTime; }

private:
  void ClientNewJob();
  void PlayEffect();
  void LeftO2Line(Client& g);
  bool IsReception() const {
    return useType == UseType::reception1 || useType == UseType::reception2 || useType == UseType::reception3;
  }
};

}  // namespace orbit
