// A bin that takes O2 packs one at a time from a player standing still in its volume.
#pragma once
#include "platform/Behaviour.h"
#include "platform/Coroutine.h"
#include "platform/Prefab.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

class Player;
class PlayerLevelState;
class Projectile;

class Bin : public Behaviour {
  ORBIT_TYPE(Bin)
  float timer = 0;
  float totalTime = 0.3f;  ///< Seconds between packs.

private:
  Ref<Player> playerController;

public:
  Prefab<Projectile> projectilePrefab;

private:
  Ref<PlayerLevelState> levelManager;

public:
  Ref<Object> highlighter;

  Coroutine InsertPrefab(int projectileNumber, Ref<Transform> from, Ref<Transform> to);

  void Start() override;
  void OnTriggerStay(Collider& other) override;
};

}  // namespace orbit
