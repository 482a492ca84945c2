// Rotation, smoothing and rounding rules.
#include "platform/Math.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>

namespace orbit::Math {

// Computes rotations, angles, smoothing and rounding without keeping state of its own; the
// velocity of SmoothDamp lives with the caller. Comparisons use the absolute dot product because q
// and -q are the same rotation. RotateTowards is built on Angle and SlerpUnclamped. HeadingOnly
// goes through EulerAngles and back through Euler, so those two must keep the same axis order.
bool SameRotation(const Quat& a, const Quat& b) {
  return std::fabs(glm::dot(a, b)) > 0.999999f;
}

float Angle(const Quat& a, const Quat& b) {
  float d = std::min(std::fabs(glm::dot(a, b)), 1.0f);
  // The threshold amounts to about 0.16 degrees; smaller angles come out as exactly 0.
  if (d > 0.999999f) return 0.0f;
  return std::acos(d) * 2.0f * kRad2Deg;
}

Quat SlerpUnclamped(Quat a, Quat b, float t) {
  float cosom = glm::dot(a, b);
  // Negating b keeps its rotation but makes the interpolation take the shorter arc.
  if (cosom < 0) {
    cosom = -cosom;
    b = -b;
  }
  float s0, s1;
  // For nearly equal rotations sinom approaches 0 and the division breaks down, so plain linear
  // weights take over.
  if (cosom < 0.99999f) {
    float omega = std::acos(std::min(cosom, 1.0f));
    float sinom = std::sin(omega);
    s0 = std::sin((1 - t) * omega) / sinom;
    s1 = std::sin(t * omega) / sinom;
  } else {
    s0 = 1 - t;
    s1 = t;
  }
  Quat r(s0 * a.w + s1 * b.w, s0 * a.x + s1 * b.x, s0 * a.y + s1 * b.y, s0 * a.z + s1 * b.z);
  return glm::normalize(r);
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  if (angle <= maxDegrees) return to;
  // With 90 degrees between the two and maxDegrees 30, t is 1/3.
  return SlerpUnclamped(from, to, maxDegrees / angle);
}

Quat LookRotation(Vec3 forward, Vec3 up) {
  float fl = glm::length(forward);
  if (fl < 1e-6f) return Identity();
  Vec3 f = forward / fl;
  Vec3 r = glm::cross(up, f);
  float rl = glm::length(r);
  if (rl < 1e-6f) {
    // Looking straight along up: pick any right that is perpendicular.
    r = glm::cross(std::fabs(f.z) < 0.9f ? Vec3(0, 0, 1) : Vec3(1, 0, 0), f);
    rl = glm::length(r);
  }
  r /= rl;
  Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: right, up, forward
  return glm::normalize(glm::quat_cast(m));
}

Quat Euler(float x, float y, float z) {
  Quat qx = glm::angleAxis(x * kDeg2Rad, Vec3(1, 0, 0));
  Quat qy = glm::angleAxis(y * kDeg2Rad, Vec3(0, 1, 0));
  Quat qz = glm::angleAxis(z * kDeg2Rad, Vec3(0, 0, 1));
  return qy * qx * qz;
}

static float Wrap360(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  // A tiny negative angle plus 360 can round to exactly 360, which has to become 0.
  if (a >= 360.0f) a -= 360.0f;
  return a;
}

Vec3 EulerAngles(const Quat& q) {
  // Inverse of Euler(): R = Ry * Rx * Rz.
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // m[col][row]; element (row 1, col 2) = -sin(x)
  float sx = -m[2][1];
  sx = std::clamp(sx, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::fabs(sx) < 0.9999999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // At a pitch of 90 or -90 degrees heading and roll turn about the same axis, so the heading
    // takes both: pitch 90, heading 50, roll 20 comes back as heading 30, roll 0.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return Vec3(Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg));
}

Quat HeadingOnly(const Quat& q) {
  Vec3 e = EulerAngles(q);
  return Euler(0.0f, e.y, e.z);
}

float AngleBetween(Vec3 a, Vec3 b) {
  double denom = std::sqrt(double(glm::dot(a, a)) * double(glm::dot(b, b)));
  if (denom < 1e-15) return 0.0f;
  // Rounding can push the quotient just past 1, where acos gives NaN.
  double c = std::clamp(double(glm::dot(a, b)) / denom, -1.0, 1.0);
  return float(std::acos(c) * 57.29577951308232);
}

Vec3 Normalized(Vec3 v) {
  float l = glm::length(v);
  return l > 1e-5f ? v / l : Vec3(0);
}

float MoveTowardsF(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float maxSpeed, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * dt;
  // Approximates exp(-x): for x = 0.2 it gives about 0.819.
  float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  Vec3 change = current - target;
  Vec3 originalTarget = target;
  if (maxSpeed < std::numeric_limits<float>::infinity()) {
    // With maxSpeed 5 and smoothTime 0.5 the remaining distance counts as at most 2.5.
    float maxChange = maxSpeed * smoothTime;
    float len = glm::length(change);
    if (len > maxChange && len > 0) change *= maxChange / len;
  }
  target = current - change;
  Vec3 temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  Vec3 output = target + (change + temp) * e;
  // The step went past the real target, so it stops there and drops the velocity.
  if (glm::dot(originalTarget - current, output - originalTarget) > 0) {
    output = originalTarget;
    velocity = Vec3(0);
  }
  return output;
}

float SmoothDampF(float current, float target, float& velocity, float smoothTime, float maxSpeed, float dt) {
  Vec3 v(velocity, 0, 0);
  Vec3 r = SmoothDamp(Vec3(current, 0, 0), Vec3(target, 0, 0), v, smoothTime, maxSpeed, dt);
  velocity = v.x;
  return r.x;
}

// 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. The result has to fit an int.
int RoundToInt(double v) {
  double f = std::floor(v);
  double diff = v - f;
  double r;
  if (diff > 0.5) r = f + 1;
  else if (diff < 0.5) r = f;
  else r = (std::fmod(f, 2.0) == 0.0) ? f : f + 1;
  return int(r);
}

}  // namespace orbit::Math
