// The guest spawner: the pool of guests, and a ship every period while fewer guests are in play than the cap.
#pragma once
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

class Animator;
class Client;
class GuestLevelState;

class ClientSpawner : public Behaviour {
  ORBIT_TYPE(ClientSpawner)
  std::vector<Ref<Client>> clients;  ///< The pool; a guest whose object is inactive is free.
  float nextSpawnTime = 0;           ///< Seconds gathered toward the next ship.
  float periodToNextSpawn = 10;      ///< Seconds between ships.

private:
  Ref<GuestLevelState> levelManager;

public:
  Ref<Animator> myAnim;  ///< The arriving ship; its "shipcome" state calls Spawn.
  Ref<Transform> spawnSpot;

  void Start() override;
  void Update() override;
  // Activates the first inactive guest of the pool at the spawn point.
  void Spawn();

private:
  void ShipCome();
};

}  // namespace orbit
