// xoshiro256** seeded through splitmix64: fast, and the same numbers on every platform.
#include "platform/Random.h"

#include <cmath>

namespace orbit {

// Expands one 64-bit seed into four state words and steps them with shifts, xors and rotations;
// integers, floats and rotations are all drawn through Next(). Draws share that state, so a seed
// repeats its results only if the calls come in the same order. SplitMix advances its argument,
// which is how Seed gets four different words.
static uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

void Random::Seed(uint64_t seed) {
  seed_ = seed;
  uint64_t x = seed;
  for (auto& s : s_) s = SplitMix(x);
}

static inline uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

uint64_t Random::Next() {
  uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

int Random::Range(int lo, int hi) {
  // An empty range returns without a draw, so the sequence does not advance.
  if (hi <= lo) return lo;
  uint64_t span = uint64_t(int64_t(hi) - int64_t(lo));
  // Rejection keeps the draw unbiased.
  uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t r;
  // The limit is a multiple of the span, so each remainder is equally likely; for span 10,
  // UINT64_MAX % 10 is 5 and the top six values are redrawn.
  do r = Next(); while (r >= limit);
  return int(int64_t(lo) + int64_t(r % span));
}

float Random::Value() {
  // 24 random bits mapped onto [0, 1] with both ends included.
  uint32_t bits = uint32_t(Next() >> 40);
  // The divisor 16777215 is exact in a float, so all 24 bits set gives exactly 1.
  return float(bits) / float((1u << 24) - 1);
}

float Random::Range(float lo, float hi) { return lo + (hi - lo) * Value(); }

Quat Random::Rotation() {
  // Shoemake's method: uniform over the 3-sphere.
  double u1 = double(Next() >> 11) * (1.0 / 9007199254740992.0);
  double u2 = double(Next() >> 11) * (1.0 / 9007199254740992.0);
  double u3 = double(Next() >> 11) * (1.0 / 9007199254740992.0);
  double a = std::sqrt(1 - u1), b = std::sqrt(u1);
  double t2 = 2 * M_PI * u2, t3 = 2 * M_PI * u3;
  return glm::normalize(Quat(float(b * std::cos(t3)), float(a * std::sin(t2)), float(a * std::cos(t2)),
                             float(b * std::sin(t3))));
}

}  // namespace orbit
