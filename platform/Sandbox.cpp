// Sandbox behaviours.
#include "platform/Sandbox.h"

#include "platform/World.h"

namespace orbit {

// Moves objects through their transforms: one behaviour turns about y at a rate scaled by frame
// time, the other walks between two points in fixed steps and pauses at each end. The walk and its
// pause coroutine communicate through the resting flag.
void Spinner::Describe(TypeBuilder<Spinner>& t) { t.Field("degreesPerSecond", &Spinner::degreesPerSecond); }
ORBIT_REGISTER(Spinner);

void Spinner::Update() { transform().Rotate(Vec3(0, degreesPerSecond * world().DeltaTime(), 0)); }

void Patrol::Describe(TypeBuilder<Patrol>& t) {
  t.Field("pointA", &Patrol::pointA)
      .Field("pointB", &Patrol::pointB)
      .Field("speed", &Patrol::speed)
      .Field("restTime", &Patrol::restTime)
      .Field("legsWalked", &Patrol::legsWalked)
      .Field("resting", &Patrol::resting)
      .Field("towardB", &Patrol::towardB);
}
ORBIT_REGISTER(Patrol);

void Patrol::Start() { transform().SetPosition(pointA); }

void Patrol::FixedUpdate() {
  if (resting) return;
  Vec3 target = towardB ? pointB : pointA;
  Vec3 p = transform().position();
  Vec3 d = target - p;
  float step = speed * world().DeltaTime();
  // Snaps to the target when it is within one step, so with a step of 0.04 and 0.03 left it cannot
  // overshoot.
  if (glm::length(d) <= step) {
    transform().SetPosition(target);
    towardB = !towardB;
    ++legsWalked;
    StartCoroutine(Rest());
  } else {
    transform().SetPosition(p + d / glm::length(d) * step);
  }
}

Coroutine Patrol::Rest() {
  resting = true;
  co_await WaitForSeconds(restTime);
  resting = false;
}

}  // namespace orbit
