// Small demo behaviours that show the engine at work in the sandbox scene (not part of the game).
#pragma once
#include "platform/Behaviour.h"
#include "platform/TypeDecl.h"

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

// Counts the bodies that enter, stay in and leave its trigger volume.
class Tally : public Behaviour {
  ORBIT_TYPE(Tally)
  int enters = 0;
  int stays = 0;
  int leaves = 0;
  std::string lastTag;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerStay(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
};

// Walks its navigation agent to each waypoint in turn.
class Wander : public Behaviour {
  ORBIT_TYPE(Wander)
  std::vector<Vec3> waypoints;
  int next = 0;
  int reached = 0;
  void FixedUpdate() override;
};

}  // namespace orbit
