// The guest spawner: a ship every period below the cap, and Spawn, which the ship's arrival animation calls.
#include "guests/ClientSpawner.h"

#include "guests/Client.h"
#include "guests/GuestLevelState.h"
#include "platform/Animator.h"
#include "platform/Types.h"
#include "platform/World.h"

namespace orbit {

// Brings guests in from a fixed pool: time gathers while the level lists fewer guests than the
// cap, a full period plays the ship's arrival, and that animation calls Spawn to activate one
// guest. Activation puts the guest in the list the cap is checked against.
void ClientSpawner::Describe(TypeBuilder<ClientSpawner>& t) {
  t.Field("clients", &ClientSpawner::clients)
      .Field("nextSpawnTime", &ClientSpawner::nextSpawnTime)
      .Field("periodToNextSpawn", &ClientSpawner::periodToNextSpawn)
      .Field("levelManager", &ClientSpawner::levelManager)
      .Field("myAnim", &ClientSpawner::myAnim)
      .Field("spawnSpot", &ClientSpawner::spawnSpot)
      .Method("Spawn", &ClientSpawner::Spawn);
}
ORBIT_REGISTER(ClientSpawner);

void ClientSpawner::Start() {
  levelManager = GuestLevelState::instance(world());
  nextSpawnTime = 0;
}

void ClientSpawner::Update() {
  GuestLevelState* lm = levelManager.Get();
  // At the cap the timer stops but keeps its value: 6 of 10 seconds stay 6, and the ship comes 4
  // seconds after room appears.
  if (!lm || int(lm->clients.size()) >= lm->maxClientsCount) return;
  nextSpawnTime += world().DeltaTime();
  if (nextSpawnTime >= periodToNextSpawn) {
    ShipCome();
    nextSpawnTime = 0;
  }
}

void ClientSpawner::ShipCome() {
  if (Animator* a = myAnim.Get()) a->Play("shipcome");
}

void ClientSpawner::Spawn() {
  for (const Ref<Client>& r : clients) {
    Client* c = r.Get();
    if (!c || c->gameObject().activeSelf()) continue;
    c->gameObject().SetActive(true);
    if (Transform* at = spawnSpot.Get()) c->MyTransform().SetPosition(at->position());
    return;
  }
}

}  // namespace orbit
