// How guests, and the staff who serve them, walk to a spot: one rule for both.
#pragma once
#include <glm/geometric.hpp>

#include "platform/Navigation.h"
#include "platform/Transform.h"

namespace orbit {

// Heads for the target while farther than distance and stands still once there (or with no target); an agent
// that is off (a guest lying in a pod) is left alone.
inline void WalkTo(NavAgent* agent, const Transform& self, const Transform* target, float distance, float speed) {
  if (!agent || !agent->isActiveAndEnabled()) return;
  if (target && glm::distance(self.position(), target->position()) > distance) {
    agent->SetDestination(target->position());
    agent->speed = speed;
  } else {
    agent->speed = 0;
  }
}

}  // namespace orbit
