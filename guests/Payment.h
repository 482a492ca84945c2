// A money pile beside a station: jobs pay into it, the player collects it by walking onto it.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Coroutine.h"
#include "platform/Prefab.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

class Collider;
class DataToSave;
class GlobalControl;
class Hud;
class Player;
class Projectile;
class SoundManager;

class Payment : public Behaviour {
  ORBIT_TYPE(Payment)
  std::vector<Ref<Object>> itemPacks;  ///< Pack objects of the stack, bottom first; at least three.

private:
  int itemPackAmount = 0;  ///< Packs the amount asks for.

public:
  int itemAmount = 0;          ///< Money lying in the pile. [Limit: 0..maxItemAmount]
  int itemAmountDivider = 10;  ///< Money per visible pack. [Limit: >= 1]
  int maxItemAmount = 1000;    ///< Payments beyond it are lost.

private:
  Ref<Hud> uI_Manager;
  Ref<GlobalControl> globalControl;

public:
  bool used = false;  ///< Collected; a job payment arms it again.
  int64_t bonusPaid = 0;  ///< Coins the player's profit steps added to collections of this pile, this run.
  Ref<DataToSave> dataToSave;  ///< Saved state of the place that owns the station.
  Prefab<Projectile> projectilePrefab;
  Ref<Collider> myCollider;  ///< The volume the player walks onto; jobs switch it off and on.

private:
  Ref<SoundManager> soundManager;

public:
  void Start() override;
  void OnTriggerEnter(Collider& other) override;

  // Shows as many packs as the amount asks for, at least one for any money; a count beyond the packs changes nothing.
  void UpdateItemCount();
  // Changes the amount at once (kept within 0..maxItemAmount) and returns the sequence that shows it time seconds
  // later.
  Coroutine ChangeItemNumber(int amountToAdd, float time);
  Coroutine InsertPrefab(int projectileNumber, Ref<Transform> from, Ref<Transform> to);

private:
  void PlayerUseObject(Player* player);
  Vec3 TopOfStack() const;
  static Coroutine ShowCountLater(Ref<Payment> pile, float time);
};

}  // namespace orbit
