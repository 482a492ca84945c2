// A queue point: places at the tail, O2 keys at the head, and the ripple that moves the line up.
#include "guests/QueuePoint.h"

#include "core/Tags.h"
#include "guests/Client.h"
#include "guests/GuestLevelState.h"
#include "platform/Animator.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "platform/Types.h"
#include "platform/World.h"

namespace orbit {

// Moves guests through a queue on trigger contacts. A guest that reaches the tail gets a spot from
// its index in the level's client list for that queue, and one that reaches the head of the O2
// queue may receive a key. When a guest leaves the head it is taken off that list, and those
// behind it get delayed jobs by their new index, so the line closes up from front to back. The
// lists belong to LevelManager, and without its instance the triggers do nothing.
void QueuePoint::Describe(TypeBuilder<QueuePoint>& t) {
  t.Field("queueType", &QueuePoint::queueType)
      .Field("levelManager", &QueuePoint::levelManager)
      .Field("firstPoint", &QueuePoint::firstPoint)
      .Field("lastPoint", &QueuePoint::lastPoint);
}
ORBIT_REGISTER(QueuePoint);

namespace {
// Reception queues 1..3 keep their numbers; the O2 queue is 4.
int QueueNumber(QueueType t) { return int(t) + 1; }
}  // namespace

void QueuePoint::Start() { levelManager = GuestLevelState::instance(world()); }

void QueuePoint::OnTriggerEnter(Collider& other) {
  if (!other.gameObject().CompareTag(tags::client)) return;
  Client* g = other.gameObject().GetComponent<Client>();
  GuestLevelState* lm = LevelIn(levelManager, world());
  if (!g || !lm) return;
  using B = Client::Behaviour;
  if (g->behaviour == B::backToSpaceShip) return;
  const int q = QueueNumber(queueType);
  if (lastPoint) {
    if (NavAgent* a = g->agent.Get()) a->avoidancePriority = 1;
    if (q <= 3) {
      if (int(g->behaviour) != q) return;  // queue state N has the value N
      g->RamdomReceptionQueueSpot(q, GuestLevelState::IndexOf(*lm->QueueClients(q), g));
      g->ReceptionJob(q);
    } else if (g->behaviour == B::o2Queue1) {
      if (Animator* a = g->myAnim.Get()) a->SetBool("bored", true);
      g->RamdomO2_1_QueueSpot(GuestLevelState::IndexOf(lm->o2Queue1Clients, g));
      g->O2Job1();
    }
  } else if (firstPoint) {
    if (NavAgent* a = g->agent.Get()) a->avoidancePriority = 1;
    if (q == 4 && g->behaviour == B::o2Queue1) {
      if (Animator* a = g->myAnim.Get()) a->SetBool("bored", true);
      if (!lm->o2podSpots.empty() && g->o2KeysCount == 0) {
        g->o2KeysCount = 1;
        g->O2Job1();
      }
    }
  }
}

void QueuePoint::OnTriggerExit(Collider& other) {
  if (!firstPoint || !other.gameObject().CompareTag(tags::client)) return;
  Client* g = other.gameObject().GetComponent<Client>();
  GuestLevelState* lm = LevelIn(levelManager, world());
  if (!g || !lm) return;
  const int q = QueueNumber(queueType);
  if (q == 4 && g->behaviour != Client::Behaviour::podO2Job) return;
  // A guest further back, still waiting in this line, can be pushed through the head's volume in a crowd: taking
  // it off the list would leave it standing in line, forgotten, for good.
  if (q <= 3 && int(g->behaviour) == q && GuestLevelState::IndexOf(*lm->QueueClients(q), g) > 0) return;
  HeadLeft(*g);
}

void QueuePoint::HeadLeft(Client& g) {
  GuestLevelState* lm = LevelIn(levelManager, world());
  if (!lm) return;
  const int q = QueueNumber(queueType);
  if (q == 4)
    if (Animator* a = g.myAnim.Get()) a->SetBool("bored", false);
  std::vector<Ref<Client>>& line = *lm->QueueClients(q);
  GuestLevelState::Remove(line, &g);
  for (size_t i = 0; i < line.size(); ++i)
    if (line[i]) StartCoroutine(DelayJob(q, int(i)));
}

Coroutine QueuePoint::DelayReception1Job(int npcNumber) { return DelayJob(1, npcNumber); }
Coroutine QueuePoint::DelayReception2Job(int npcNumber) { return DelayJob(2, npcNumber); }
Coroutine QueuePoint::DelayReception3Job(int npcNumber) { return DelayJob(3, npcNumber); }
Coroutine QueuePoint::DelayO2_1_Job(int npcNumber) { return DelayJob(4, npcNumber); }

Coroutine QueuePoint::DelayJob(int queue, int npcNumber) {
  co_await WaitForSeconds(float(npcNumber) / 5.0f);
  GuestLevelState* lm = LevelIn(levelManager, world());
  if (!lm || npcNumber < 0) co_return;
  // Whoever stands at this index now moves to this point.
  std::vector<Ref<Client>>& line = *lm->QueueClients(queue);
  if (size_t(npcNumber) >= line.size()) co_return;
  Client* g = line[size_t(npcNumber)].Get();
  if (!g) co_return;
  g->RamdomReceptionQueueSpot(queue, npcNumber);
  if (queue <= 3)
    g->ReceptionJob(queue);
  else
    g->O2Job1();
}

}  // namespace orbit
