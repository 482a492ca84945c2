// A service station: registration, the guests it accepts, its service countdown and the pick-up of leavers.
#include "guests/UseObject.h"

#include "core/Tags.h"
#include "guests/Client.h"
#include "guests/GuestLevelState.h"
#include "guests/Job.h"
#include "guests/QueuePoint.h"
#include "guests/Room.h"
#include "platform/Animator.h"
#include "platform/Navigation.h"
#include "platform/ParticleSystem.h"
#include "platform/Physics.h"
#include "platform/Types.h"
#include "platform/World.h"

namespace orbit {

// Runs a station through a repeating cycle: it registers in the level's lists, takes a guest
// through its trigger, counts the service down and sends the guest on. Start schedules the first
// AddToList; OnTriggerEnter binds or checks myClient and sets inUse, which lets Update count
// currentTime down. At zero Update starts the jobs, resets the guest and calls ClientNewJob, which
// picks the next destination for pod and O2 pod guests. A space ship station instead gathers
// guests in leavers until a collider tagged as ship enters. OnDisable releases a pod's guest
// early.
void UseObject::Describe(TypeBuilder<UseObject>& t) {
  t.Field("useType", &UseObject::useType)
      .Field("inUse", &UseObject::inUse)
      .Field("startTime", &UseObject::startTime)
      .Field("currentTime", &UseObject::currentTime)
      .Field("myJob", &UseObject::myJob)
      .Field("myRoom", &UseObject::myRoom)
      .Field("myAnim", &UseObject::myAnim)
      .Field("myPS", &UseObject::myPS)
      .Field("myClient", &UseObject::myClient)
      .Field("levelManager", &UseObject::levelManager)
      .Field("clientTargetPositionPoint", &UseObject::clientTargetPositionPoint)
      .Field("clientTargetAfterJobPoint", &UseObject::clientTargetAfterJobPoint)
      .Field("isReady", &UseObject::isReady)
      .Field("leavers", &UseObject::leavers)
      .Field("capsule", &UseObject::capsule)
      .Method("AddToList", &UseObject::AddToList);
}
ORBIT_REGISTER(UseObject);

void UseObject::Start() {
  levelManager = GuestLevelState::instance(world());
  currentTime = startTime;
  leavers.reserve(32);
  StartCoroutine(AddBasesToClientSearch(0.1f));
}

Coroutine UseObject::AddBasesToClientSearch(float time) {
  co_await WaitForSeconds(time);
  AddToList();
}

Coroutine UseObject::CloseDoor() {
  co_await WaitForSeconds(2);
  if (Animator* a = myAnim.Get()) a->Play("door_close");
}

// Room::CheckedIfReady calls this again after the first registration, so the station goes in
// through AddUnique and a repeat adds no second entry.
void UseObject::AddToList() {
  GuestLevelState* lm = LevelIn(levelManager, world());
  if (!lm) return;
  switch (useType) {
    case UseType::reception1:
    case UseType::reception2:
    case UseType::reception3:
      GuestLevelState::AddUnique(lm->receptions, this);
      if (useType == UseType::reception1) lm->isReceptionQueue1 = true;
      if (useType == UseType::reception2) lm->isReceptionQueue2 = true;
      if (useType == UseType::reception3) lm->isReceptionQueue3 = true;
      lm->maxClientsCount += 7;  // on every call, listed or not
      break;
    case UseType::pod: GuestLevelState::AddUnique(lm->podSpots, this); break;
    case UseType::spaceShip: GuestLevelState::AddUnique(lm->spaceShips, this); break;
    case UseType::o2pod:
      GuestLevelState::AddUnique(lm->o2podSpots, this);
      // ClientNewJob reads this flag: while it is false, guests leaving a pod go straight to the
      // space ship.
      lm->isO2Queue1 = true;
      break;
    case UseType::other: break;
  }
}

void UseObject::PlayEffect() {
  if (ParticleSystem* ps = myPS.Get()) ps->Play();
}

void UseObject::OnTriggerEnter(Collider& other) {
  Object& body = other.gameObject();
  // The ship takes everyone in leavers at once: the guests are switched off and dropped from the
  // level's client list, and leavers is emptied for the next pick-up.
  if (body.CompareTag(tags::ship)) {
    GuestLevelState* lm = levelManager.Get();
    for (const Ref<Client>& r : leavers) {
      Client* g = r.Get();
      if (!g) continue;
      g->gameObject().SetActive(false);
      if (lm) GuestLevelState::Remove(lm->clients, g);
    }
    leavers.clear();
    return;
  }
  if (!body.CompareTag(tags::client)) return;
  Client* g = body.GetComponent<Client>();
  if (!g) return;
  using B = Client::Behaviour;
  switch (useType) {
    case UseType::reception1:
    case UseType::reception2:
    case UseType::reception3: {
      const B want = useType == UseType::reception1   ? B::receptionQueue1
                     : useType == UseType::reception2 ? B::receptionQueue2
                                                      : B::receptionQueue3;
      // Only a guest queued for this very reception counts, so one crossing the trigger on its way
      // elsewhere does not start the countdown.
      if (g->behaviour != want) return;
      myClient = g;
      inUse = true;
      g->newPosOnJob = true;
      g->targetPosition = clientTargetPositionPoint;
      break;
    }
    case UseType::pod:
    case UseType::o2pod:
      // A pod serves only the guest already held in myClient, which must be set before that guest
      // arrives; others touching the trigger are ignored.
      if (myClient.Get() != g) return;
      if (useType == UseType::o2pod) LeftO2Line(*g);
      inUse = true;
      g->newPosOnJob = true;
      g->targetPosition = clientTargetPositionPoint;
      // An enabled agent would steer against the glide to clientTargetPositionPoint. ClientNewJob,
      // or OnDisable for a pod, switches it on again.
      if (NavAgent* a = g->agent.Get()) a->SetEnabled(false);
      if (useType == UseType::pod)
        if (Animator* a = g->myAnim.Get()) a->SetBool("sleep", true);
      if (Animator* a = myAnim.Get()) a->Play("door");
      PlayEffect();
      StartCoroutine(CloseDoor());
      break;
    case UseType::spaceShip:
      if (g->behaviour != B::backToSpaceShip) return;
      // With the state changed, the check above rejects the same guest on a second entry, so the
      // pick-up animation is not restarted for it.
      g->behaviour = B::wait;
      GuestLevelState::AddUnique(leavers, g);
      if (Animator* a = myAnim.Get()) a->Play("pickupcome");
      break;
    case UseType::other: break;
  }
}

// A guest that stepped off the O2 queue's head while that point was switched off and on (a pod being refilled)
// was never seen leaving it and would stay first in the line for good, holding up everyone behind.
void UseObject::LeftO2Line(Client& g) {
  GuestLevelState* lm = levelManager.Get();
  // HeadLeft sets everyone still in line moving, so it is not called for a guest the head's own
  // trigger has already taken off the list.
  if (!lm || GuestLevelState::IndexOf(lm->o2Queue1Clients, &g) < 0 || lm->o2QueuePoints_1.empty()) return;
  if (Transform* head = lm->o2QueuePoints_1.front().Get())
    if (QueuePoint* p = head->gameObject().GetComponent<QueuePoint>()) p->HeadLeft(g);
}

// With startTime 3 and frames of 0.5 s, the sixth frame brings currentTime to 0 and ends the
// service. Clearing inUse at the end makes this happen once per service, and the next one starts
// from the full startTime.
void UseObject::Update() {
  if (!inUse) return;
  currentTime -= world().DeltaTime();
  if (currentTime > 0) return;
  if (Job* job = myJob.Get()) job->StartJob();
  if (Client* g = myClient.Get()) {
    // A glide into the station still running when a short service ends would hold the guest at the station
    // against its walk for good.
    g->newPosOnJob = false;
    g->targetPodSpot = nullptr;
    // ClientNewJob sets this back to false for pod and O2 pod guests, so that call has to stay
    // below this line; a reception guest keeps it true.
    g->cameToPosAfterJob = true;
    g->roomKeysAmount = 0;
    g->targetO2PodSpot = nullptr;
    g->o2KeysCount = 0;
    // Queue points lower this priority to 1; a random value spreads the guests out again.
    if (NavAgent* a = g->agent.Get()) a->avoidancePriority = world().random().Range(10, 79);
    if (Object* c = capsule.Get()) c->SetActive(false);
    if (Animator* a = g->myAnim.Get()) a->SetBool("sleep", false);
    g->targetAfterJobPosition = clientTargetAfterJobPoint;
    ClientNewJob();
  }
  // A room is serviced as a whole: the end of one stay starts the job of every listed station that
  // has one.
  if (Room* room = myRoom.Get()) {
    for (const Ref<UseObject>& r : room->myUseObjects) {
      UseObject* u = r.Get();
      if (!u) continue;
      if (Job* job = u->myJob.Get()) job->StartJob();
      if (Animator* a = u->myAnim.Get()) a->Play("door");
    }
  } else if (Animator* a = myAnim.Get()) {
    a->Play("door");
  }
  inUse = false;
  currentTime = startTime;
}

void UseObject::ClientNewJob() {
  Client* g = myClient.Get();
  if (!g) return;
  GuestLevelState* lm = levelManager.Get();
  if (useType == UseType::pod) {
    if (NavAgent* a = g->agent.Get()) a->SetEnabled(true);
    g->cameToPosAfterJob = false;
    // A pod guest joins the O2 line only if a place is free: with 6 queue points, 5 waiting guests
    // leave room for one more, while 6 send it to the ship.
    if (lm && lm->isO2Queue1 && lm->o2Queue1Clients.size() < lm->o2QueuePoints_1.size()) {
      g->FindO2Queue1();
      g->O2Job1();
    } else {
      g->SpaceShipJob();
    }
    myClient = nullptr;
  } else if (useType == UseType::o2pod) {
    if (NavAgent* a = g->agent.Get()) a->SetEnabled(true);
    g->cameToPosAfterJob = false;
    g->SpaceShipJob();
    myClient = nullptr;
  }
}

// A pod switched off during play leaves podSpots and gives up its guest, who skips the O2 line and
// heads for the ship. The agent is enabled before SpaceShipJob because a guest already inside had
// it switched off.
void UseObject::OnDisable() {
  if (useType != UseType::pod || world().tearingDown()) return;
  if (GuestLevelState* lm = levelManager.Get()) GuestLevelState::Remove(lm->podSpots, this);
  Client* g = myClient.Get();
  if (!g) return;
  g->targetPodSpot = nullptr;
  g->newPosOnJob = false;
  g->roomKeysAmount = 0;
  g->targetO2PodSpot = nullptr;
  g->o2KeysCount = 0;
  if (Animator* a = g->myAnim.Get()) a->SetBool("sleep", false);
  g->targetAfterJobPosition = clientTargetAfterJobPoint;
  if (NavAgent* a = g->agent.Get()) {
    a->SetEnabled(true);
    a->avoidancePriority = world().random().Range(10, 79);
  }
  g->cameToPosAfterJob = false;
  g->SpaceShipJob();
  myClient = nullptr;
}

}  // namespace orbit
