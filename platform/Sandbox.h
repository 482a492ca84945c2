// Small behaviours that show the engine at work in the sandbox scene.
#pragma once
#include "platform/Behaviour.h"
#include "platform/Types.h"

namespace orbit {

// Turns around its up axis at a steady rate.
class Spinner : public Behaviour {
  ORBIT_TYPE(Spinner)
  float degreesPerSecond = 90;
  void Update() override;
};

// Walks between two points in physics steps and rests at each end with a timed sequence.
class Patrol : public Behaviour {
  ORBIT_TYPE(Patrol)
  Vec3 pointA{0, 0, 0};
  Vec3 pointB{4, 0, 0};
  float speed = 2;
  float restTime = 0.5f;
  int legsWalked = 0;
  bool resting = false;
  void Start() override;
  void FixedUpdate() override;

private:
  bool towardB = true;
  Coroutine Rest();
};

}  // namespace orbit
