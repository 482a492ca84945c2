// Rotation, smoothing and rounding rules the game relies on, over glm.
#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace orbit {

using Vec3 = glm::vec3;
using Quat = glm::quat;

namespace Math {
constexpr float kRad2Deg = 57.29578f;
constexpr float kDeg2Rad = 0.017453292f;

inline Quat Identity() { return Quat(1, 0, 0, 0); }

// Quaternions whose |dot| exceeds 0.999999 count as the same rotation.
bool SameRotation(const Quat& a, const Quat& b);
// Angle between two rotations in degrees (0 for rotations that count as the same).
float Angle(const Quat& a, const Quat& b);
// Spherical interpolation without clamping t, along the shortest arc.
Quat SlerpUnclamped(Quat a, Quat b, float t);
// Turn from toward to by at most maxDegrees.
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
// Rotation whose +Z looks along forward and whose +Y is as close to up as possible.
Quat LookRotation(Vec3 forward, Vec3 up = Vec3(0, 1, 0));
// Euler angles in degrees, applied Z then X then Y (roll, pitch, heading).
Quat Euler(float x, float y, float z);
inline Quat Euler(Vec3 e) { return Euler(e.x, e.y, e.z); }
Vec3 EulerAngles(const Quat& q);  // each in [0, 360)
// The same rotation with its pitch set to 0, heading and roll kept.
Quat HeadingOnly(const Quat& q);
// Angle between two directions in degrees; 0 when either is (nearly) zero.
float AngleBetween(Vec3 a, Vec3 b);
// Vector with length 0.00001 or less becomes zero; otherwise unit length.
Vec3 Normalized(Vec3 v);
float MoveTowardsF(float current, float target, float maxDelta);
// Critically damped smoothing of a vector as a whole; velocity carries between calls.
Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float maxSpeed, float dt);
float SmoothDampF(float current, float target, float& velocity, float smoothTime, float maxSpeed, float dt);
// Nearest integer, halves to the even neighbour.
int RoundToInt(double v);
inline Vec3 Forward(const Quat& q) { return q * Vec3(0, 0, 1); }
inline Vec3 Right(const Quat& q) { return q * Vec3(1, 0, 0); }
inline Vec3 Up(const Quat& q) { return q * Vec3(0, 1, 0); }
}  // namespace Math

}  // namespace orbit
