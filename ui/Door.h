// A door that opens for characters walking into its trigger volume and closes when one walks out.
#pragma once
#include "platform/Behaviour.h"
#include "platform/Types.h"

namespace orbit {

class Animator;
class ParticleSystem;

// Bodies inside are not counted: the first character to leave closes the door, the next to enter opens it.
class Door : public Behaviour {
  ORBIT_TYPE(Door)
  Ref<Animator> myAnim;      ///< Plays "door" and "door_close".
  Ref<ParticleSystem> myPS;  ///< May be unset.

  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
};

}  // namespace orbit
