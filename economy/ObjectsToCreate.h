// An unlockable place: a priced spot that takes coins while the player stands on it and then builds its target.
#pragma once
#include <string>
#include <vector>

#include "core/Unlockable.h"
#include "platform/Behaviour.h"
#include "platform/Coroutine.h"
#include "platform/Prefab.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

class Animator;
class CameraControl;
class Collider;
class DataToSave;
class GlobalControl;
class GuestLevelState;
class Hud;
class Payment;
class Player;
class Projectile;
class SoundManager;
class UiImage;
class UiText;

class ObjectsToCreate : public Unlockable {
  ORBIT_TYPE(ObjectsToCreate)
  enum class CreationType { bedroom = 0, startCoins = 1 };

  CreationType creationType = CreationType::bedroom;  ///< Carried, not acted on.
  Ref<Object> targetObjectPrefab;                     ///< What the place builds; kept inactive until built.
  std::vector<Ref<Object>> objectsToCreateNext;       ///< Shown when built (the next places).
  std::vector<Ref<Object>> objectsToHide;             ///< Hidden when built.
  Ref<DataToSave> dataToSave;

private:
  float fillAmount = 0;
  float MaxValue = 0;

public:
  Ref<UiImage> fillImage;  ///< The money bar.
  int startPrice = 0;      ///< Coins.
  int alreadyPaid = 0;
  int currentPrice = 0;    ///< Coins still to pay.

private:
  Ref<GlobalControl> globalControl;
  Ref<Hud> uI_Manager;

public:
  Ref<Transform> myTransform;  ///< Camera subject and where flying coins land.
  Ref<UiText> paidValueText;   ///< Remaining price.
  Ref<Animator> myAnim;        ///< Plays "IconPop" when built.
  Prefab<Projectile> projectilePrefab;

private:
  Ref<Player> playerController;

public:
  Ref<Collider> myCollider;  ///< Disabled when built.
  Ref<Object> canvas;        ///< The price display; hidden when built.

private:
  Ref<GuestLevelState> levelManager;
  Ref<CameraControl> cameraControl;
  Ref<SoundManager> soundManager;
  int Icon_pop_up = 0;
  int IconPop = 0;

public:
  bool gameRater = false;       ///< The place's start asks the rate question once.
  bool dontMoveCamera = false;
  float timeToCreate = 0.5f;    ///< Seconds from full payment to building.
  float timer = 0;              ///< Toward the next flying coin.
  float totalTime = 0.1f;       ///< Seconds between flying coins.
  Ref<Payment> myPayment;       ///< The built object's money pile, refilled on restore.
  Ref<Object> tutArrow;         ///< Shown when built.

  void Awake() override;
  void Start() override;
  void OnTriggerStay(Collider& other) override;

  // Applies the saved state: a built place builds again without counting a second unlock.
  void LoadSavedPlaceData();
  Coroutine InsertPrefab(int projectileNumber, Ref<Transform> from, Ref<Transform> to);

  // "999", "1K", "1.5K": thousands with at most one decimal, halves rounded up.
  static std::string PriceText(int price);

private:
  void FormatAndDisplayPrice(int price);
  void UpdateMoneyBar();
  void ResetMoneyBar();
  Coroutine CreateTargetObject(float time);
  // restored: the build replays a saved state, so it stays quiet while the level is still loading.
  Coroutine CreateTargetObject(float time, bool restored);
  void AddObjectToUnlocked();
  void Value(float value);
  static float Map(float value, float inMin, float inMax, float outMin, float outMax);
  Transform& Subject() { return myTransform ? *myTransform : transform(); }
};

ORBIT_ENUM_NAMES(ObjectsToCreate::CreationType, "bedroom", "startCoins");

}  // namespace orbit
