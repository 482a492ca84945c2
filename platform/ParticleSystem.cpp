// Emission, motion and fading of particle effects.
#include "platform/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/Random.h"
#include "platform/World.h"

namespace orbit {

// Keeps live particles packed at the front of a pool sized once in Awake; count_ marks where they
// end, and Emit and Simulate both rely on it. Play starts a run and emits the burst at once. From
// then on Update drives Simulate, which ages, retires and moves the live particles, then turns
// elapsed time into new ones through Emit. SizeAt and ColorAt derive a particle's look from its
// age, so neither is stored.
void ParticleSystem::Describe(TypeBuilder<ParticleSystem>& t) {
  t.Presentation();
  t.Field("playOnAwake", &ParticleSystem::playOnAwake)
      .Field("looping", &ParticleSystem::looping)
      .Field("duration", &ParticleSystem::duration)
      .Field("rateOverTime", &ParticleSystem::rateOverTime)
      .Field("burstCount", &ParticleSystem::burstCount)
      .Field("lifetime", &ParticleSystem::lifetime)
      .Field("startSize", &ParticleSystem::startSize)
      .Field("endSize", &ParticleSystem::endSize)
      .Field("startColor", &ParticleSystem::startColor)
      .Field("endColor", &ParticleSystem::endColor)
      .Field("startSpeed", &ParticleSystem::startSpeed)
      .Field("speedSpread", &ParticleSystem::speedSpread)
      .Field("direction", &ParticleSystem::direction)
      .Field("spreadAngle", &ParticleSystem::spreadAngle)
      .Field("gravity", &ParticleSystem::gravity)
      .Field("emitRadius", &ParticleSystem::emitRadius)
      .Field("maxParticles", &ParticleSystem::maxParticles)
      .Computed("isPlaying", [](const ParticleSystem& p) { return Json(p.playing_); })
      .Computed("particleCount", [](const ParticleSystem& p) { return Json(p.count_); });
}
ORBIT_REGISTER(ParticleSystem);

void ParticleSystem::Awake() { pool_.resize(size_t(std::clamp(maxParticles, 0, 10000))); }

void ParticleSystem::OnEnable() {
  if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
  playing_ = false;
  Clear();
}

// Restarts the clock and drops any owed fraction, but keeps particles still alive from an earlier
// run, so the burst gets only the slots they leave free.
void ParticleSystem::Play() {
  playing_ = true;
  playTime_ = 0;
  emitted_ = 0;
  Emit(std::max(burstCount, 0));
}

void ParticleSystem::Stop() { playing_ = false; }

void ParticleSystem::Clear() { count_ = 0; }

float ParticleSystem::SizeAt(const Particle& p) const {
  return startSize + (endSize - startSize) * std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
}

glm::vec4 ParticleSystem::ColorAt(const Particle& p) const {
  return glm::mix(startColor, endColor, std::clamp(p.age / p.lifetime, 0.0f, 1.0f));
}

void ParticleSystem::Emit(int n) {
  Random& rng = world().presentationRandom();
  const Transform& t = transform();
  const Vec3 origin = t.position();
  const Quat turn = t.rotation();
  // A direction of almost no length cannot be normalized, so it falls back to straight up.
  const Vec3 axis = glm::length(direction) > 1e-6f ? glm::normalize(direction) : Vec3(0, 1, 0);
  // Any two directions square to the axis, to turn cone samples onto it.
  const Vec3 side = glm::normalize(std::abs(axis.y) < 0.99f ? glm::cross(axis, Vec3(0, 1, 0)) : glm::cross(axis, Vec3(1, 0, 0)));
  const Vec3 other = glm::cross(axis, side);
  // A cap's area grows evenly with the cosine, so the cosine is drawn evenly: at 60 degrees it
  // runs from 0.5 to 1, and half the particles fly within about 41 degrees of the axis.
  const float cosMax = std::cos(glm::radians(std::clamp(spreadAngle, 0.0f, 180.0f)));
  // The floor keeps age / lifetime from dividing by zero.
  const float life = std::max(lifetime, 1e-3f);
  for (int i = 0; i < n && count_ < int(pool_.size()); ++i) {
    Particle& p = pool_[size_t(count_++)];
    // Uniform over the spherical cap round the axis.
    const float c = rng.Range(cosMax, 1.0f), s = std::sqrt(std::max(0.0f, 1 - c * c));
    const float a = rng.Range(0.0f, 6.2831853f);
    const Vec3 dir = turn * (axis * c + side * (s * std::cos(a)) + other * (s * std::sin(a)));
    const float speed = startSpeed * (1 + rng.Range(-1.0f, 1.0f) * std::clamp(speedSpread, 0.0f, 1.0f));
    Vec3 offset(0);
    if (emitRadius > 0) {
      // The cube root fills the ball evenly: a draw of 0.125 gives half the radius, which holds an
      // eighth of the volume.
      const float r = emitRadius * std::cbrt(rng.Value());
      const float z = rng.Range(-1.0f, 1.0f), phi = rng.Range(0.0f, 6.2831853f), q = std::sqrt(1 - z * z);
      offset = Vec3(q * std::cos(phi), z, q * std::sin(phi)) * r;
    }
    p.position = origin + offset;
    p.velocity = dir * speed;
    p.age = 0;
    p.lifetime = life;
  }
}

void ParticleSystem::Simulate(float dt) {
  // Written as a negation so that NaN is turned away too.
  if (!(dt > 0)) return;
  for (int i = 0; i < count_;) {
    Particle& p = pool_[size_t(i)];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The last live particle fills the gap; i stays put so that one is aged as well.
      p = pool_[size_t(--count_)];
      continue;
    }
    // Exact under constant gravity, so the path does not depend on the frame rate.
    p.position += p.velocity * dt - Vec3(0, 0.5f * gravity * dt * dt, 0);
    // Comes after the move, which needs the velocity from the start of the step.
    p.velocity.y -= gravity * dt;
    ++i;
  }
  if (!playing_) return;
  playTime_ += dt;
  float emitting = dt;
  if (!looping && playTime_ > duration) {
    // Only the part of the step before the end emits: with duration 1, a step of 0.05 reaching
    // 1.02 counts 0.03.
    emitting = std::max(0.0f, dt - (playTime_ - duration));
    playing_ = false;
  }
  emitted_ += std::max(rateOverTime, 0.0f) * emitting;
  // Whole particles are made and the fraction carries over: at 0.16 owed per step, the seventh
  // reaches 1.12, emits one and keeps 0.12.
  const int n = int(emitted_);
  emitted_ -= float(n);
  Emit(n);
}

void ParticleSystem::Update() { Simulate(world().DeltaTime()); }

}  // namespace orbit
