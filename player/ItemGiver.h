// An O2 pick-up spot: hands packs one at a time to the player or a loader standing in its volume.
#pragma once
#include "platform/Behaviour.h"
#include "platform/Coroutine.h"
#include "platform/Prefab.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

class GlobalControl;
class Player;
class PlayerLevelState;
class Projectile;
class Worker;

class ItemGiver : public Behaviour {
  ORBIT_TYPE(ItemGiver)
  enum class ItemType { o2 = 0 };

  ItemType itemType = ItemType::o2;
  float timer = 0;      ///< Accumulated toward the next pack; shared by every body inside.
  float totalTime = 0.3f;  ///< Seconds between packs.

private:
  Ref<Player> playerController;
  Ref<GlobalControl> globalControl;
  Ref<PlayerLevelState> levelManager;

public:
  Prefab<Projectile> projectilePrefab;
  Ref<Transform> root;  ///< Where flying packs start.
  Ref<Worker> myHelper;  ///< The staff member that last entered.
  Ref<Object> tutArrow;
  Ref<Object> highlighter;

  Coroutine InsertPrefab(int projectileNumber, Ref<Transform> from, Ref<Transform> to);

  void Start() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerStay(Collider& other) override;
};

ORBIT_ENUM_NAMES(ItemGiver::ItemType, "o2");

}  // namespace orbit
