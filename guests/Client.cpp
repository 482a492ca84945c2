// A guest of the hotel: queue choice, the rules that set its state, station draws, steering, turning and glides.
#include "guests/Client.h"

#include <algorithm>

#include "guests/GuestLevelState.h"
#include "guests/UseObject.h"
#include "guests/Walker.h"
#include "platform/Animator.h"
#include "platform/Navigation.h"
#include "platform/Types.h"
#include "platform/World.h"
#include "player/CameraControl.h"
#include "player/Player.h"

namespace orbit {

// Drives a guest by a single state, behaviour: the job methods set it and choose a target, and
// each physics step turns the state into a walk to that target. Enabling a guest enters it in the
// level's guest list and picks a reception queue. The queue rules are made to be called
// repeatedly: without a key they keep the guest in line, and with one they reserve a station. Pods
// and O2 pods are reserved by taking them out of the level's shared free lists, so two guests
// cannot draw the same one. The frame update does no walking; it turns head and body and runs the
// short glides at a station.
void Client::Describe(TypeBuilder<Client>& t) {
  t.Field("behaviour", &Client::behaviour)
      .Field("myTransform", &Client::myTransform)
      .Field("agent", &Client::agent)
      .Field("clientFixedSpeed", &Client::clientFixedSpeed)
      .Field("moveDirection", &Client::moveDirection)
      .Field("npcSpeed", &Client::npcSpeed)
      .Field("levelManager", &Client::levelManager)
      .Field("myAnim", &Client::myAnim)
      .Field("randomPodSpot", &Client::randomPodSpot)
      .Field("randomSpaceShipSpot", &Client::randomSpaceShipSpot)
      .Field("randomO2PodSpot", &Client::randomO2PodSpot)
      .Field("targetReceptionQueue_1_Pos", &Client::targetReceptionQueue_1_Pos)
      .Field("targetReceptionQueue_2_Pos", &Client::targetReceptionQueue_2_Pos)
      .Field("targetReceptionQueue_3_Pos", &Client::targetReceptionQueue_3_Pos)
      .Field("targetPodSpot", &Client::targetPodSpot)
      .Field("targetSpaceShipSpot", &Client::targetSpaceShipSpot)
      .Field("targetO2Queue_1_Pos", &Client::targetO2Queue_1_Pos)
      .Field("targetO2PodSpot", &Client::targetO2PodSpot)
      .Field("headTransform", &Client::headTransform)
      .Field("roomKeysAmount", &Client::roomKeysAmount)
      .Field("o2KeysCount", &Client::o2KeysCount)
      .Field("nextReception_1_QueueSpot", &Client::nextReception_1_QueueSpot)
      .Field("nextReception_2_QueueSpot", &Client::nextReception_2_QueueSpot)
      .Field("nextReception_3_QueueSpot", &Client::nextReception_3_QueueSpot)
      .Field("nextO2_1_QueueSpot", &Client::nextO2_1_QueueSpot)
      .Field("cameToPosAfterJob", &Client::cameToPosAfterJob)
      .Field("newPosOnJob", &Client::newPosOnJob)
      .Field("targetPosition", &Client::targetPosition)
      .Field("targetAfterJobPosition", &Client::targetAfterJobPosition)
      .Field("Speed", &Client::Speed)
      .Field("hideItem", &Client::hideItem)
      .Field("cameraControl", &Client::cameraControl)
      .Field("playerController", &Client::playerController)
      .Method("DecideOnQueue", &Client::DecideOnQueue)
      .Method("ReceptionJob1", &Client::ReceptionJob1)
      .Method("ReceptionJob2", &Client::ReceptionJob2)
      .Method("ReceptionJob3", &Client::ReceptionJob3)
      .Method("O2Job1", &Client::O2Job1)
      .Method("SpaceShipJob", &Client::SpaceShipJob)
      .Method("FindO2Queue1", &Client::FindO2Queue1)
      .Method("HideNPC", &Client::HideNPC);
}
ORBIT_REGISTER(Client);

void Client::OnEnable() {
  levelManager = GuestLevelState::instance(world());
  GuestLevelState* lm = levelManager.Get();
  playerController = lm ? lm->player : Ref<Player>();
  Speed = Animator::StringToHash("Speed");
  hideItem = Animator::StringToHash("HideItem");
  NavAgent* a = agent.Get();
  // A random priority makes it likely that two guests who meet have different ones.
  if (a) a->avoidancePriority = world().random().Range(10, 79);
  npcSpeed = clientFixedSpeed;
  if (a) a->speed = clientFixedSpeed;
  // This list is what the spawner compares with its cap, so a guest counts as in play from here
  // on, even if it finds no queue.
  if (lm) GuestLevelState::AddUnique(lm->clients, this);
  DecideOnQueue();
}

// Only the waiting flag is dropped. The guest's entries in the guest and queue lists are not
// removed by this method.
void Client::OnDisable() { waitingForQueue_ = false; }

// Has room means fewer guests than points: a queue of 4 points accepts a guest while 0 to 3 are
// listed. An open queue with no points fails too, since 0 < 0 is false, and DecideOnQueue relies
// on that when it indexes the last point. Numbers outside 1 to 3 are refused first, so the list
// pointers are not null here.
bool Client::CheckCondition(int queueNumber) {
  GuestLevelState* lm = LevelIn(levelManager, world());
  if (!lm || queueNumber < 1 || queueNumber > 3) return false;
  return lm->QueueOpen(queueNumber) && lm->QueueClients(queueNumber)->size() < lm->QueuePoints(queueNumber)->size();
}

void Client::DecideOnQueue() {
  GuestLevelState* lm = LevelIn(levelManager, world());
  // With no open queue that has room, drawing until one qualifies would never end: stand and choose again
  // once one has room (the physics step looks).
  if (!lm || (!CheckCondition(1) && !CheckCondition(2) && !CheckCondition(3))) {
    behaviour = Behaviour::wait;
    waitingForQueue_ = true;
    return;
  }
  waitingForQueue_ = false;
  // The upper bound is exclusive, as in the station draws below that use the result as an index,
  // so n is 1, 2 or 3. Drawing again instead of taking the first match spreads guests over the
  // open queues: with 1 and 3 open, a 2 is thrown away. The loop can end because the check above
  // found a queue with room and nothing has changed the lists since.
  int n = world().random().Range(1, 4);
  while (!CheckCondition(n)) n = world().random().Range(1, 4);
  // Joining the list takes up the room at once, so the next guest to choose already counts this
  // one.
  GuestLevelState::AddUnique(*lm->QueueClients(n), this);
  const std::vector<Ref<Transform>>& points = *lm->QueuePoints(n);
  // A newcomer heads for the last point however short the line is; with 4 points that is index 3.
  // Moving up is a separate step, done through RamdomReceptionQueueSpot.
  const int last = int(points.size()) - 1;
  if (n == 1) {
    nextReception_1_QueueSpot = last;
    targetReceptionQueue_1_Pos = points[size_t(last)];
  } else if (n == 2) {
    nextReception_2_QueueSpot = last;
    targetReceptionQueue_2_Pos = points[size_t(last)];
  } else {
    nextReception_3_QueueSpot = last;
    targetReceptionQueue_3_Pos = points[size_t(last)];
  }
  // Runs after the target is set, because the state it chooses makes the next physics step walk to
  // that target.
  ReceptionJob(n);
}

// Decides between line and pod by the key count. When desk 2 finishes, Job raises roomKeysAmount
// from 0 to 1 and calls this with 2, and the guest goes from receptionQueue2 to podJob.
void Client::ReceptionJob(int n) {
  if (roomKeysAmount > 0) {
    // The rule runs again whenever the line moves up; a guest that has its pod already must not reserve a
    // second one, which would never be freed.
    if (behaviour == Behaviour::podJob && targetPodSpot) return;
    if (n == 1) {
      Preferences& prefs = world().preferences();
      // The key is stored in the preferences and saved at once, so the camera shows a guest this
      // way only the first time, also across restarts.
      if (!prefs.HasKey("client1")) {
        StartCoroutine(AddAndRemoveFromCamera());
        prefs.SetInt("client1", 1);
        prefs.Save();
      }
    }
    behaviour = Behaviour::podJob;
    // The draw finds nothing when no pod is free. A guest still without a target then passes the
    // guard above on the next call and draws again.
    RandomPodSpot();
    return;
  }
  behaviour = n == 1 ? Behaviour::receptionQueue1 : n == 2 ? Behaviour::receptionQueue2 : Behaviour::receptionQueue3;
}

// These forms take no argument, so that Describe can register the rule by name for each queue.
void Client::ReceptionJob1() { ReceptionJob(1); }
void Client::ReceptionJob2() { ReceptionJob(2); }
void Client::ReceptionJob3() { ReceptionJob(3); }

// The O2 counterpart of ReceptionJob: the key count decides between the line and a reserved O2
// pod, and calling it again is harmless in either state.
void Client::O2Job1() {
  if (o2KeysCount > 0) {
    if (behaviour == Behaviour::podO2Job && targetO2PodSpot) return;  // keeps the O2 pod it reserved
    behaviour = Behaviour::podO2Job;
    RandomO2PodSpot();
  } else {
    behaviour = Behaviour::o2Queue1;
  }
}

void Client::SpaceShipJob() {
  behaviour = Behaviour::backToSpaceShip;
  RandomSpaceShipSpot();
}

// Moves the guest to another point of its queue, keeping the stored index and the target in step.
// With 4 points, spot 2 is taken, while -1 and 4 leave both unchanged. The state is not touched,
// so the guest walks to the new point only while its behaviour is that queue's.
void Client::RamdomReceptionQueueSpot(int n, int nextSpot) {
  GuestLevelState* lm = LevelIn(levelManager, world());
  if (nextSpot < 0 || !lm) return;
  const std::vector<Ref<Transform>>* points = lm->QueuePoints(n);
  if (!points || size_t(nextSpot) >= points->size()) return;  // past the last point: keep the old target
  Ref<Transform> target = (*points)[size_t(nextSpot)];
  switch (n) {
    case 1: nextReception_1_QueueSpot = nextSpot; targetReceptionQueue_1_Pos = target; break;
    case 2: nextReception_2_QueueSpot = nextSpot; targetReceptionQueue_2_Pos = target; break;
    case 3: nextReception_3_QueueSpot = nextSpot; targetReceptionQueue_3_Pos = target; break;
    case 4: nextO2_1_QueueSpot = nextSpot; targetO2Queue_1_Pos = target; break;
    default: break;
  }
}

void Client::RamdomReception_1_QueueSpot(int nextSpot) { RamdomReceptionQueueSpot(1, nextSpot); }
void Client::RamdomReception_2_QueueSpot(int nextSpot) { RamdomReceptionQueueSpot(2, nextSpot); }
void Client::RamdomReception_3_QueueSpot(int nextSpot) { RamdomReceptionQueueSpot(3, nextSpot); }
void Client::RamdomO2_1_QueueSpot(int nextSpot) { RamdomReceptionQueueSpot(4, nextSpot); }

// Joins the O2 line and aims at its last point, without checking for room. The guest is listed
// even when the queue has no points, and its state does not change here: O2Job1 sets that.
void Client::FindO2Queue1() {
  GuestLevelState* lm = LevelIn(levelManager, world());
  if (!lm) return;
  GuestLevelState::AddUnique(lm->o2Queue1Clients, this);
  if (lm->o2QueuePoints_1.empty()) return;
  nextO2_1_QueueSpot = int(lm->o2QueuePoints_1.size()) - 1;
  targetO2Queue_1_Pos = lm->o2QueuePoints_1.back();
}

// Reserves a random free pod. An empty list leaves the previous target as it was.
void Client::RandomPodSpot() {
  GuestLevelState* lm = LevelIn(levelManager, world());
  if (!lm || lm->podSpots.empty()) return;
  const int i = world().random().Range(0, int(lm->podSpots.size()));
  // The index is only valid for the list as it was at the draw. Taking 1 from A, B, C leaves A, C,
  // where index 1 now means C.
  randomPodSpot = i;
  UseObject* pod = lm->podSpots[size_t(i)].Get();
  targetPodSpot = pod ? &pod->transform() : nullptr;
  if (pod) pod->myClient = this;
  // Taking the pod out of the list is the reservation itself; while it stayed there, another guest
  // could draw it. A reference that no longer resolves is taken out as well.
  lm->podSpots.erase(lm->podSpots.begin() + i);
}

// Works like RandomPodSpot. The O2 pod returns to the free list when a job delivers new O2 to it.
void Client::RandomO2PodSpot() {
  GuestLevelState* lm = LevelIn(levelManager, world());
  if (!lm || lm->o2podSpots.empty()) return;
  const int i = world().random().Range(0, int(lm->o2podSpots.size()));
  randomO2PodSpot = i;
  UseObject* pod = lm->o2podSpots[size_t(i)].Get();
  targetO2PodSpot = pod ? &pod->transform() : nullptr;
  if (pod) pod->myClient = this;
  lm->o2podSpots.erase(lm->o2podSpots.begin() + i);
}

// Unlike the pods, the chosen spot stays in the list and is not tied to the guest, so several
// guests can head for the same one.
void Client::RandomSpaceShipSpot() {
  GuestLevelState* lm = LevelIn(levelManager, world());
  if (!lm || lm->spaceShips.empty()) return;
  const int i = world().random().Range(0, int(lm->spaceShips.size()));
  randomSpaceShipSpot = i;
  UseObject* point = lm->spaceShips[size_t(i)].Get();
  targetSpaceShipSpot = point ? &point->transform() : nullptr;
}

void Client::TargetSpot(Transform* target, float distance) {
  WalkTo(agent.Get(), MyTransform(), target, distance, npcSpeed);
}

void Client::FixedUpdate() {
  // Both the flag and the state are tested, so a guest that was given another job while waiting is
  // not pulled back into a queue. A guest that chooses here starts walking in this same step.
  if (waitingForQueue_ && behaviour == Behaviour::wait && (CheckCondition(1) || CheckCondition(2) || CheckCondition(3)))
    DecideOnQueue();
  if (behaviour == Behaviour::receptionQueue1) TargetSpot(targetReceptionQueue_1_Pos.Get(), 0.05f);
  if (behaviour == Behaviour::receptionQueue2) TargetSpot(targetReceptionQueue_2_Pos.Get(), 0.05f);
  if (behaviour == Behaviour::receptionQueue3) TargetSpot(targetReceptionQueue_3_Pos.Get(), 0.05f);
  switch (behaviour) {
    // The guest is its own target, so it has no distance to cover and stays where it stands.
    case Behaviour::wait: TargetSpot(&MyTransform(), 0.7f); break;
    case Behaviour::backToSpaceShip: TargetSpot(targetSpaceShipSpot.Get(), 0.3f); break;
    case Behaviour::podJob: TargetSpot(targetPodSpot.Get(), 1.0f); break;
    case Behaviour::o2Queue1: TargetSpot(targetO2Queue_1_Pos.Get(), 0.05f); break;
    case Behaviour::podO2Job: TargetSpot(targetO2PodSpot.Get(), 1.0f); break;
    default: break;
  }
}

void Client::Update() { BodyAndHeadRotation(); }

// Covers a share of the remaining way each frame, so it slows down as it nears the target. With
// factor 3.5 at 60 frames per second the share is about 0.06. It clears the caller's flag once
// within 0.15 and does not snap the rest. With no target the flag stays set and the glide waits.
void Client::Glide(bool& running, const Ref<Transform>& target, float positionFactor) {
  Transform* to = target.Get();
  if (!running || !to) return;
  const float dt = world().DeltaTime();
  Transform& body = MyTransform();
  // The slerp does not clamp, so the cap keeps a slow frame from turning past the target: at 20
  // frames per second 40 * dt would be 2.
  body.SetRotation(Math::SlerpUnclamped(body.rotation(), to->rotation(), std::min(1.0f, 40 * dt)));
  const float f = std::clamp(positionFactor * dt, 0.0f, 1.0f);
  body.SetPosition(glm::mix(body.position(), to->position(), f));
  if (glm::length(to->position() - body.position()) < 0.15f) running = false;
}

void Client::BodyAndHeadRotation() {
  const float dt = world().DeltaTime();
  NavAgent* a = agent.Get();
  // A guest without an agent counts as standing still.
  const Vec3 v = a ? a->velocity() : Vec3(0);
  if (Animator* anim = myAnim.Get()) anim->SetFloat(Speed, glm::length(v));
  const Vec3 d = Math::Normalized(v);
  moveDirection = d;
  Transform* head = headTransform.Get();
  if (d == Vec3(0)) {
    if (head) {
      // The head eases back to its parent's rotation, which makes it look straight ahead again.
      const Quat rest = head->parent() ? head->parent()->rotation() : Math::Identity();
      head->SetRotation(Math::RotateTowards(head->rotation(), rest, 300 * dt));
    }
  } else {
    const Vec3 e = Math::EulerAngles(Math::LookRotation(d));
    // Pitch is dropped, so a guest walking up or down a slope stays upright.
    const Quat target = Math::Euler(0, e.y, e.z);
    if (head) head->SetRotation(Math::RotateTowards(head->rotation(), target, 300 * dt));
    Transform& body = MyTransform();
    // The body turns at a tenth of the head's rate, so the guest looks into a bend before its body
    // follows.
    body.SetRotation(Math::RotateTowards(body.rotation(), target, 30 * dt));
  }
  // The glides come after the steering turn, so while one runs it has the last word on the body's
  // rotation in that frame.
  Glide(newPosOnJob, targetPosition, 3.5f);
  Glide(cameToPosAfterJob, targetAfterJobPosition, 7.0f);
}

// Despite its name, time is a rate: 5 with a frame of 0.02 seconds turns the body by a tenth of
// the remaining angle. The height difference is removed, so the turn stays level.
void Client::RotateTowards(Transform* target, float time) {
  if (!target) return;
  Transform& body = MyTransform();
  Vec3 dir = Math::Normalized(target->position() - body.position());
  dir.y = 0;
  const Quat look = Math::LookRotation(dir);
  body.SetRotation(Math::SlerpUnclamped(body.rotation(), look, world().DeltaTime() * time));
}

void Client::HideNPC() {
  if (Animator* a = gameObject().GetComponent<Animator>()) a->Play(hideItem);
}

// This is a plain function that returns another coroutine, so the camera is looked up at the call
// itself.
Coroutine Client::AddAndRemoveFromCamera() {
  cameraControl = world().FindObjectOfType<CameraControl>();
  return CameraControl::ShowToCamera(world(), cameraControl, &MyTransform(), 15.0f, 0.1f);
}

}  // namespace orbit
