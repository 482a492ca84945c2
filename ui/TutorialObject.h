// A tutorial point: arrow and circle where the player is to go, shown to the camera once per installation.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Coroutine.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

class CameraControl;
class DataToSave;
class LevelState;
class Payment;
class Player;
class World;

// Needs a trigger volume on its own object: walking into it removes the point.
class TutorialObject : public Behaviour {
  ORBIT_TYPE(TutorialObject)

  int tutNum = 0;      ///< Makes the point's preference key.
  Ref<Object> arrow;
  Ref<Object> circle;

private:
  Ref<CameraControl> cameraControl;
  Ref<Player> playerController;

public:
  float timeToShow = 1.5f;  ///< Seconds the camera stays on the point.

private:
  Ref<LevelState> levelManager;

public:
  // Places whose building means the point's goal is reached: the place it marks, or one only the coins of the job
  // it marks could have paid for. One of them built, live or in the save the level came back from, and the point
  // starts hidden, as if shown before: a save from before the tutorial must not point at what stands built.
  std::vector<Ref<DataToSave>> doneWhenBuilt;
  // A point that shows where coins are picked up waits until this pile holds some; none: it need not wait.
  Ref<Payment> waitForCoins;

  static std::string Key(int tutNum) { return "tutNum_" + std::to_string(tutNum); }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnTriggerEnter(Collider& other) override;
  void OnDisable() override;
  void OnDestroy() override;

  bool showing() const { return showing_; }
  // Its markers are up: shown this launch and not removed, hidden or waiting.
  bool Shown() const;
  // Started, but its markers wait: its pile is empty, or another point's markers are up (hints never overlap).
  bool waiting() const { return waiting_; }
  // The point whose markers are up (one at most), or null.
  static TutorialObject* Current(World& world);
  bool GoalDone() const;

private:
  Coroutine AddAndRemoveFromCamera();
  // Markers up, the camera show, the key stored: the end of the start, now or once the point stops waiting.
  void Show();
  bool MayShow() const;
  // Empties the camera's targets and follows the player again (when there is one); clears busy.
  void GiveCameraBack();
  bool showing_ = false;  ///< The show sequence runs and has not given the camera back yet.
  bool shown_ = false;
  bool waiting_ = false;
  uint64_t waitOrder_ = 0;  // earlier waiters go first
};

}  // namespace orbit
