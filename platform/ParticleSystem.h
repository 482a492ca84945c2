// Particle effects simulated in the model: bursts and continuous emission from a fixed pool, drawn by the renderer.
#pragma once
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Types.h"

namespace orbit {

struct Particle {
  Vec3 position{0, 0, 0};  ///< World space.
  Vec3 velocity{0, 0, 0};  ///< Units per second.
  float age = 0;           ///< Seconds since emission.
  float lifetime = 1;      ///< Seconds it lives. [Limit: > 0]
};

// An effect: Play starts it (a burst of burstCount at once, then rateOverTime a second for duration seconds, or
// until Stop when looping); Stop ends the emission and lets the live particles run out. Particles start within
// emitRadius of the object, fly inside a cone of spreadAngle degrees round the object's direction axis at
// startSpeed (give or take speedSpread of it), fall by gravity and fade from the start to the end size and
// colour over their lifetime. Simulated every frame in scaled time, so headless runs and tests see them;
// the randomness comes from the world's presentation generator, so effects never change a run. The pool of
// maxParticles is made when the object is first created: playing allocates nothing, and an emission that
// would overflow the pool is dropped. Deactivating the object clears its particles.
class ParticleSystem : public Behaviour {
  ORBIT_TYPE(ParticleSystem)
  bool playOnAwake = false;   ///< Plays whenever the object becomes active.
  bool looping = false;       ///< Emits until Stop; otherwise for duration seconds.
  float duration = 1;         ///< Seconds of continuous emission per Play when not looping. [Limit: >= 0]
  float rateOverTime = 0;     ///< Particles a second while emitting. [Limit: >= 0]
  int burstCount = 10;        ///< Particles at once on every Play. [Limit: >= 0]
  float lifetime = 1;         ///< Seconds. [Limit: > 0]
  float startSize = 0.2f;     ///< Diameter at emission, units.
  float endSize = 0.05f;      ///< Diameter at the end of life.
  glm::vec4 startColor{1, 1, 1, 1};
  glm::vec4 endColor{1, 1, 1, 0};
  float startSpeed = 2;       ///< Units per second.
  float speedSpread = 0.3f;   ///< Fraction of startSpeed each particle may differ by. [Limit: 0..1]
  Vec3 direction{0, 1, 0};    ///< Axis of the emission cone, in the object's axes.
  float spreadAngle = 30;     ///< Half angle of the cone, degrees; 180 sends particles every way.
  float gravity = 0;          ///< Downward acceleration, units per second squared.
  float emitRadius = 0;       ///< Particles start within this distance of the object.
  int maxParticles = 64;      ///< Pool size. [Limit: 0..10000]

  void Play();
  void Stop();
  void Clear();
  bool isPlaying() const { return playing_; }
  int particleCount() const { return count_; }
  // The live particles, in no particular order.
  const Particle* particles() const { return pool_.data(); }
  float SizeAt(const Particle& p) const;
  glm::vec4 ColorAt(const Particle& p) const;

  // Advances the effect by dt seconds (Update does it every frame).
  void Simulate(float dt);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

private:
  void Emit(int n);

  std::vector<Particle> pool_;
  int count_ = 0;
  bool playing_ = false;
  float emitted_ = 0;   // continuous emission owed but not yet made, in particles
  float playTime_ = 0;  // seconds since Play
};

}  // namespace orbit
