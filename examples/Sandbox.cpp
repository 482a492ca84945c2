// Demo behaviours that show the engine at work in the sandbox scene; tests and benchmarks use them.
#include "examples/Sandbox.h"

#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "platform/Types.h"
#include "platform/World.h"

namespace orbit {

// Four independent behaviours, each driven by engine callbacks and keeping its state in its own
// fields. Spinner turns per frame, Patrol and Wander move in physics steps, and Tally only counts
// trigger events.
void Spinner::Describe(TypeBuilder<Spinner>& t) { t.Field("degreesPerSecond", &Spinner::degreesPerSecond); }
ORBIT_REGISTER(Spinner);

// Scaling by the frame time keeps the rate independent of frame rate: 90 degrees per second at
// 1/60 s is 1.5 degrees.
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
  // Snapping to the target when it is within one step prevents overshoot, and handles a zero
  // distance before the division below. At speed 2 and 0.02 s a step is 0.04.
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

void Tally::Describe(TypeBuilder<Tally>& t) {
  t.Field("enters", &Tally::enters).Field("stays", &Tally::stays).Field("leaves", &Tally::leaves).Field("lastTag", &Tally::lastTag);
}
ORBIT_REGISTER(Tally);

void Tally::OnTriggerEnter(Collider& other) {
  ++enters;
  lastTag = other.gameObject().tag;
}
void Tally::OnTriggerStay(Collider&) { ++stays; }
void Tally::OnTriggerExit(Collider&) { ++leaves; }

void Wander::Describe(TypeBuilder<Wander>& t) {
  t.Field("waypoints", &Wander::waypoints).Field("next", &Wander::next).Field("reached", &Wander::reached);
}
ORBIT_REGISTER(Wander);

void Wander::FixedUpdate() {
  auto* agent = gameObject().GetComponent<NavAgent>();
  if (!agent || waypoints.empty()) return;
  // The modulo keeps a next value beyond the list from reading past its end.
  Vec3 target = waypoints[size_t(next) % waypoints.size()];
  Vec3 d = target - transform().position();
  // Height is ignored, so a waypoint above or below the agent's origin can still be reached.
  d.y = 0;
  if (glm::length(d) < 0.3f) {
    ++reached;
    next = (next + 1) % int(waypoints.size());
    target = waypoints[size_t(next)];
  }
  // Asks for a route only when the target changed or no path exists, not on every physics step.
  if (agent->destination() != target || !agent->hasPath()) agent->SetDestination(target);
}

}  // namespace orbit
