// The game's one seeded random generator; nothing else draws random numbers.
#pragma once
#include <cstdint>

#include "platform/Math.h"

namespace orbit {

class Random {
public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed);
  uint64_t seed() const { return seed_; }
  // Integer in [lo, hi); returns lo when hi <= lo.
  int Range(int lo, int hi);
  // Real in [lo, hi], both ends reachable.
  float Range(float lo, float hi);
  float Value();  // [0, 1]
  Quat Rotation();  // uniformly distributed over all rotations
  uint64_t Next();

private:
  uint64_t s_[4];
  uint64_t seed_ = 1;
};

}  // namespace orbit
