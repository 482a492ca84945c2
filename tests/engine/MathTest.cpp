// Rotation and smoothing rules, rounding, and the seeded random generator.
#include <gtest/gtest.h>

#include "platform/Math.h"
#include "platform/Random.h"

namespace orbit {
namespace {

// Checks the maths helpers and the seeded random generator with direct calls, without a world.
// Most rotation checks turn about the up axis, so results can be read as a heading in degrees. The
// random tests combine fixed seeds, which make a run repeatable, with samples large enough for the
// bounds and the spread to show.
TEST(MathTest, RotateTowardsStepsAlongTheShortestArcAndSnapsWhenClose) {
  Quat from = Math::Identity();
  Quat to = Math::Euler(0, 90, 0);
  struct Case {
    float maxDeg;
    float expectedAngleFromStart;
  };
  // The last case asks for 500 degrees on a 90 degree turn and must stop at the target.
  for (Case c : {Case{10, 10}, Case{45, 45}, Case{89.9f, 89.9f}, Case{90, 90}, Case{500, 90}}) {
    Quat r = Math::RotateTowards(from, to, c.maxDeg);
    EXPECT_NEAR(Math::Angle(from, r), c.expectedAngleFromStart, 0.01f) << c.maxDeg;
  }
  // Going the other way round takes the short arc too.
  Quat back = Math::RotateTowards(Math::Euler(0, 350, 0), Math::Euler(0, 10, 0), 5);
  // From 350 to 10 the short way is 20 degrees through zero, so a step of 5 gives 355; the long
  // way would give 345.
  EXPECT_NEAR(Math::EulerAngles(back).y, 355, 0.01f);
  // Rotations within the equality threshold count as equal: the target is returned.
  Quat nearly = Math::Euler(0, 0.05f, 0);
  EXPECT_EQ(Math::Angle(from, nearly), 0.0f);
  // Even a step of zero returns the target here, because the two rotations already count as equal.
  Quat snapped = Math::RotateTowards(from, nearly, 0.0f);
  EXPECT_EQ(snapped, nearly);
}

TEST(MathTest, SlerpUnclampedExtrapolates) {
  Quat a = Math::Identity(), b = Math::Euler(0, 40, 0);
  EXPECT_NEAR(Math::EulerAngles(Math::SlerpUnclamped(a, b, 0.5f)).y, 20, 1e-3);
  EXPECT_NEAR(Math::EulerAngles(Math::SlerpUnclamped(a, b, 1.5f)).y, 60, 1e-3);
  // Half a turn backwards is -20 degrees, which EulerAngles reports as 340.
  EXPECT_NEAR(Math::EulerAngles(Math::SlerpUnclamped(a, b, -0.5f)).y, 340, 1e-3);
}

TEST(MathTest, LookRotationAndHeadingOnly) {
  struct Case {
    Vec3 dir;
    float heading;
  };
  for (Case c : {Case{{0, 0, 1}, 0}, Case{{1, 0, 0}, 90}, Case{{0, 0, -1}, 180}, Case{{-1, 0, 0}, 270}}) {
    Quat q = Math::LookRotation(c.dir);
    Vec3 f = Math::Forward(q);
    EXPECT_NEAR(glm::length(f - c.dir), 0, 1e-5);
    EXPECT_NEAR(Math::EulerAngles(q).y, c.heading, 1e-3);
  }
  Quat pitched = Math::LookRotation(Vec3(1, -1, 0));
  Vec3 e = Math::EulerAngles(pitched);
  // A positive x angle looks down. HeadingOnly must remove it and keep the 90 degree heading.
  EXPECT_NEAR(e.x, 45, 1e-3);
  Vec3 h = Math::EulerAngles(Math::HeadingOnly(pitched));
  EXPECT_NEAR(h.x, 0, 1e-3);
  EXPECT_NEAR(h.y, 90, 1e-3);
  // A zero vector has no direction; the angle is defined as 0 instead of NaN.
  EXPECT_FLOAT_EQ(Math::AngleBetween(Vec3(0), Vec3(1, 0, 0)), 0.0f);
  EXPECT_NEAR(Math::AngleBetween(Vec3(1, 0, 0), Vec3(0, 0, 2)), 90, 1e-4);
}

TEST(MathTest, SmoothDampConvergesWithoutOvershoot) {
  Vec3 pos(0), vel(0), target(10, 0, -4);
  float lastDist = 1e9f;
  for (int i = 0; i < 200; ++i) {
    // The velocity is carried from call to call through vel, so the same variable must be passed
    // each time.
    pos = Math::SmoothDamp(pos, target, vel, 0.15f, INFINITY, 0.02f);
    float d = glm::length(target - pos);
    EXPECT_LE(d, lastDist);
    // Never past the target along the approach direction.
    EXPECT_LE(glm::dot(pos - target, Vec3(0) - target), glm::dot(target, target) + 1e-3f);
    // This product is 116 at the start, 0 at the target and negative beyond it, so the lower bound
    // is the overshoot check.
    EXPECT_GE(glm::dot(pos - target, Vec3(0) - target), -1e-4f);
    lastDist = d;
  }
  EXPECT_LT(lastDist, 1e-3f);
}

TEST(MathTest, RoundingHalvesGoToEven) {
  struct Case {
    double v;
    int r;
  };
  // The values on either side of 2.5 show that only an exact half goes to the even number.
  for (Case c : {Case{0.5, 0}, Case{1.5, 2}, Case{2.5, 2}, Case{-0.5, 0}, Case{-1.5, -2}, Case{2.4999, 2},
                 Case{2.5001, 3}, Case{7, 7}})
    EXPECT_EQ(Math::RoundToInt(c.v), c.r) << c.v;
}

TEST(RandomTest, SeededRangesHoldTheirBounds) {
  Random a(42), b(42), c(43);
  bool differs = false;
  int seenLow = 0, seenHigh = 0;
  for (int i = 0; i < 20000; ++i) {
    int x = a.Range(10, 79);
    EXPECT_EQ(x, b.Range(10, 79));
    differs |= x != c.Range(10, 79);
    EXPECT_GE(x, 10);
    // The upper end of a whole-number range is excluded, so 78 is the highest draw.
    EXPECT_LT(x, 79);
    seenLow += x == 10;
    seenHigh += x == 78;
    float f = a.Range(0.95f, 1.05f);
    // The result is dropped on purpose: b must make the same draws as a, or the next comparison
    // would be out of step.
    b.Range(0.95f, 1.05f);
    EXPECT_GE(f, 0.95f);
    EXPECT_LE(f, 1.05f);
  }
  EXPECT_TRUE(differs);
  EXPECT_GT(seenLow, 0);
  EXPECT_GT(seenHigh, 0);
  // An empty range returns its lower end.
  EXPECT_EQ(a.Range(5, 5), 5);
  // Both ends of a real range are reachable: the generator maps its top value to the upper end.
  Random r(1);
  float lo = 1, hi = 0;
  for (int i = 0; i < 200000; ++i) {
    float v = r.Value();
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  // Among 200000 even draws about 20 should fall this close to each end.
  EXPECT_LT(lo, 1e-4f);
  EXPECT_GT(hi, 1 - 1e-4f);
}

TEST(RandomTest, RotationsAreUnitAndSpread) {
  Random r(7);
  Vec3 sum(0);
  for (int i = 0; i < 5000; ++i) {
    Quat q = r.Rotation();
    EXPECT_NEAR(glm::length(glm::vec4(q.x, q.y, q.z, q.w)), 1, 1e-4);
    sum += Math::Forward(q);
  }
  // Evenly spread unit vectors nearly cancel out: for 5000 of them the mean length is about 0.014.
  // A bias to one side would leave a longer sum.
  EXPECT_LT(glm::length(sum) / 5000, 0.05f);  // forward directions cover the sphere evenly
}

}  // namespace
}  // namespace orbit
