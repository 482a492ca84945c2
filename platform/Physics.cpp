// Colliders, rigid bodies and the physics world: body motion, the floor grid and the trigger reports.
#include "platform/Physics.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "platform/Ref.h"
#include "platform/Types.h"
#include "platform/World.h"

namespace orbit {

// Moves rigid bodies by the pushes gathered since the last step, and tells trigger colliders which
// other colliders entered, stayed in or left them. Components register when enabled; MoveBodies
// and ReportTriggers then run as two separate phases of the world's physics step. A trigger step
// brings the slot lists up to date, snapshots the shapes, finds overlaps through a hashed floor
// grid, compares them with the contacts kept from the step before, and only then calls handlers.
// Everything is ordered by creation key, so reports come in a repeatable order. Bodies are not
// pushed apart: overlaps are reported, not resolved.
ORBIT_ENUM_NAMES(ColliderShape, "box", "sphere", "cylinder", "capsule");

// ---------------------------------------------------------------- geometry

namespace {

// Floor for the divisor in MoveBodies, so a mass of zero or less does not divide by zero or turn a
// push round.
constexpr float kMinMass = 1e-7f;
constexpr int64_t kMaxBodyCells = 16;  // bodies wider than this many cells are tested against every volume
constexpr float kPi = 3.14159265f;

// q * v, written out: glm's operator is not always inlined, and this runs several times per body and step.
inline Vec3 Rotate(const Quat& q, Vec3 v) {
  // With u the vector part of q, t is 2 (u x v) and the result is v + w t + u x t. This holds for
  // unit quaternions only, which is why ShapeOf normalises first.
  const float tx = 2 * (q.y * v.z - q.z * v.y), ty = 2 * (q.z * v.x - q.x * v.z), tz = 2 * (q.x * v.y - q.y * v.x);
  return Vec3(v.x + q.w * tx + (q.y * tz - q.z * ty), v.y + q.w * ty + (q.z * tx - q.x * tz),
              v.z + q.w * tz + (q.x * ty - q.y * tx));
}

// A collider's shape in world space; its local frame is centred on `center`, turned by `rotation`, axis = local y.
struct WorldShape {
  ColliderShape shape = ColliderShape::box;
  Vec3 center{0};
  // Turns world offsets from center into the local frame. It is the conjugate of the rotation,
  // which equals the inverse only at unit length.
  Quat inverse{1, 0, 0, 0};
  Vec3 half{0};          // box half extents
  float radius = 0;      // sphere, cylinder, capsule
  float halfHeight = 0;  // cylinder: half its height; capsule: half its inner segment
  Vec3 lo{0}, hi{0};     // world bounds
};

// All points within r of the segment from a to b; with a equal to b it is a sphere.
struct Capsule {
  Vec3 a{0}, b{0};
  float r = 0;
};

// Everything a collider's world shape is made from, as read: equal bits give an equal shape.
struct ShapeInput {
  Vec3 position{0}, scale{0};
  Quat rotation{1, 0, 0, 0};
  ColliderShape shape = ColliderShape::box;
  Vec3 center{0}, size{0};
  float radius = 0, height = 0;

  explicit ShapeInput(const Collider& c) {
    const Transform& t = c.transform();
    position = t.position();
    rotation = t.rotation();
    scale = t.lossyScale();
    shape = c.shape;
    center = c.center;
    size = c.size;
    radius = c.radius;
    height = c.height;
  }
  ShapeInput() = default;
  bool operator==(const ShapeInput& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
  // The collider's own fields, for when its transform is known not to have changed.
  bool SameFields(const Collider& c) const {
    return shape == c.shape && Bits(center, c.center) && Bits(size, c.size) && Bits(radius, c.radius) &&
           Bits(height, c.height);
  }
  template <class T>
  static bool Bits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
  }
};
static_assert(sizeof(ShapeInput) == 19 * 4, "no padding, so memcmp compares only values");

WorldShape ShapeOf(const ShapeInput& in) {
  Quat q = glm::normalize(in.rotation);
  Vec3 s = glm::abs(in.scale);
  const ShapeInput& c = in;
  WorldShape w;
  w.shape = c.shape;
  w.center = in.position + Rotate(q, s * c.center);
  w.inverse = glm::conjugate(q);
  const float radius = std::max(c.radius, 0.0f);
  const float height = std::max(c.height, 0.0f);
  Vec3 extent{0};
  switch (c.shape) {
    case ColliderShape::box: {
      w.half = glm::abs(s * c.size) * 0.5f;
      glm::mat3 m = glm::mat3_cast(q);  // columns: the local axes in world space
      for (int i = 0; i < 3; ++i)
        extent[i] = std::abs(m[0][i]) * w.half.x + std::abs(m[1][i]) * w.half.y + std::abs(m[2][i]) * w.half.z;
      break;
    }
    case ColliderShape::sphere:
      w.radius = radius * std::max({s.x, s.y, s.z});
      extent = Vec3(w.radius);
      break;
    case ColliderShape::cylinder:
    case ColliderShape::capsule: {
      w.radius = radius * std::max(s.x, s.z);
      const float h = height * s.y * 0.5f;
      const Vec3 u = Rotate(q, Vec3(0, 1, 0));
      if (c.shape == ColliderShape::cylinder) {
        w.halfHeight = h;
        for (int i = 0; i < 3; ++i)
          extent[i] = std::abs(u[i]) * h + w.radius * std::sqrt(std::max(0.0f, 1 - u[i] * u[i]));
      } else {
        w.halfHeight = std::max(0.0f, h - w.radius);
        extent = glm::abs(u) * w.halfHeight + Vec3(w.radius);
      }
      break;
    }
  }
  w.lo = w.center - extent;
  w.hi = w.center + extent;
  return w;
}

WorldShape ShapeOf(const Collider& c) { return ShapeOf(ShapeInput(c)); }

// The capsule a volume tests a body by: exact for spheres and capsules, bounding for cylinders and boxes.
Capsule BoundingCapsule(const WorldShape& w) {
  const Quat q = glm::conjugate(w.inverse);
  switch (w.shape) {
    case ColliderShape::sphere:
      return {w.center, w.center, w.radius};
    case ColliderShape::cylinder:
    case ColliderShape::capsule: {
      Vec3 u = Rotate(q, Vec3(0, w.halfHeight, 0));
      return {w.center - u, w.center + u, w.radius};
    }
    case ColliderShape::box:
      break;
  }
  // A box gets a capsule along its longest axis k, with half the diagonal of its cross section as
  // radius, or a sphere through its corners, whichever has less volume. Half extents (1, 1, 1)
  // give about 24.4 against 21.8, so the sphere; (3, 1, 1) give about 49.5 against 152.8, so the
  // capsule.
  int k = 0;
  for (int i = 1; i < 3; ++i)
    if (w.half[i] > w.half[k]) k = i;
  const float hi = w.half[(k + 1) % 3], hj = w.half[(k + 2) % 3];
  const float rc = std::sqrt(hi * hi + hj * hj);
  const float rs = glm::length(w.half);
  const float capsuleVolume = kPi * rc * rc * 2 * w.half[k] + 4.0f / 3.0f * kPi * rc * rc * rc;
  const float sphereVolume = 4.0f / 3.0f * kPi * rs * rs * rs;
  if (sphereVolume <= capsuleVolume) return {w.center, w.center, rs};
  Vec3 axis{0};
  axis[k] = w.half[k];
  Vec3 u = Rotate(q, axis);
  return {w.center - u, w.center + u, rc};
}

// Squared distance from a point given in the shape's local frame to the shape (0 inside).
float Dist2Local(const WorldShape& w, Vec3 p) {
  switch (w.shape) {
    case ColliderShape::box: {
      // Only the part beyond each face counts: half extents (1, 1, 1) and p (3, 2, 0) give d (2,
      // 1, 0) and a squared distance of 5.
      Vec3 d = glm::max(glm::abs(p) - w.half, Vec3(0));
      return glm::dot(d, d);
    }
    case ColliderShape::sphere: {
      float d = std::max(glm::length(p) - w.radius, 0.0f);
      return d * d;
    }
    case ColliderShape::cylinder: {
      float dr = std::max(std::sqrt(p.x * p.x + p.z * p.z) - w.radius, 0.0f);
      float dy = std::max(std::abs(p.y) - w.halfHeight, 0.0f);
      return dr * dr + dy * dy;
    }
    case ColliderShape::capsule: {
      // The nearest point of the inner segment; the radius is taken off the distance to it.
      Vec3 c(0, std::clamp(p.y, -w.halfHeight, w.halfHeight), 0);
      float d = std::max(glm::length(p - c) - w.radius, 0.0f);
      return d * d;
    }
  }
  return 0;
}

float SegmentPointDist2(Vec3 a, Vec3 b, Vec3 p) {
  Vec3 d = b - a;
  float dd = glm::dot(d, d);
  // Projects p onto the segment and clamps to its ends. A segment of no length has no direction to
  // project on, so its start is used.
  float t = dd > 0 ? std::clamp(glm::dot(p - a, d) / dd, 0.0f, 1.0f) : 0.0f;
  Vec3 e = a + d * t - p;
  return glm::dot(e, e);
}

// Closest points of two segments, clamped to both.
float SegmentSegmentDist2(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2) {
  Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  // The segments are p1 + s d1 and p2 + t d2, with s and t in 0..1. Either may shrink to a point,
  // which the eps branches handle before anything is divided by its squared length.
  float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
  constexpr float eps = 1e-12f;
  float s = 0, t = 0;
  if (a <= eps && e <= eps) return glm::dot(r, r);
  if (a <= eps) {
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    float c = glm::dot(d1, r);
    if (e <= eps) {
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      float b = glm::dot(d1, d2);
      float denom = a * e - b * b;
      // denom is a * e times the squared sine of the angle between the segments, so scaling the
      // limit by a * e makes the test independent of length. For nearly parallel segments s starts
      // at 0 and t is solved from it.
      s = denom > 1e-7f * a * e ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
      t = (b * s + f) / e;
      // The best t lies beyond an end of the second segment, so it is pinned there and s is solved
      // again for that end point.
      if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  Vec3 g = (p1 + d1 * s) - (p2 + d2 * t);
  return glm::dot(g, g);
}

// Clips the segment's range 0..1 against the three pairs of faces of a box centred on the origin;
// it hits when some range is left. From x = -3 to x = 1 with half extent 1, the x faces leave
// 0.5..1. A segment wholly inside keeps 0..1.
bool SegmentHitsBox(Vec3 a, Vec3 b, Vec3 h) {
  Vec3 d = b - a;
  float t0 = 0, t1 = 1;
  for (int i = 0; i < 3; ++i) {
    // Parallel to these faces, the segment is between them all the way or not at all, and dividing
    // by d[i] would be meaningless.
    if (std::abs(d[i]) < 1e-12f) {
      if (std::abs(a[i]) > h[i]) return false;
      continue;
    }
    float inv = 1 / d[i];
    float ta = (-h[i] - a[i]) * inv, tb = (h[i] - a[i]) * inv;
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  return true;
}

// Whether a local segment comes within sqrt(r2) of the shape. The distance to a convex shape is convex along a
// segment, so a golden-section search finds its minimum.
bool SegmentNear(const WorldShape& w, Vec3 a, Vec3 b, float r2) {
  if (Dist2Local(w, a) <= r2 || Dist2Local(w, b) <= r2) return true;
  Vec3 d = b - a;
  // Shorter than a millionth of a unit, the segment is as good as its ends, which were just
  // tested.
  if (glm::dot(d, d) <= 1e-12f) return false;
  // The golden ratio's fraction: after either cut one old probe falls where a new one is needed,
  // so each round costs one distance instead of two.
  constexpr float g = 0.618034f;
  float lo = 0, hi = 1;
  float x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
  float f1 = Dist2Local(w, a + d * x1), f2 = Dist2Local(w, a + d * x2);
  // Each round keeps 0.618 of the range, so 28 rounds narrow it to about 1.4 millionths of the
  // segment.
  for (int i = 0; i < 28; ++i) {
    if (f1 <= r2 || f2 <= r2) return true;
    // Convexity puts the minimum on the side of the lower probe, so the stretch beyond the higher
    // one can go.
    if (f1 < f2) {
      hi = x2;
      x2 = x1;
      f2 = f1;
      x1 = hi - g * (hi - lo);
      f1 = Dist2Local(w, a + d * x1);
    } else {
      lo = x1;
      x1 = x2;
      f1 = f2;
      x2 = lo + g * (hi - lo);
      f2 = Dist2Local(w, a + d * x2);
    }
  }
  return f1 <= r2 || f2 <= r2;
}

// Brings the capsule into the volume's local frame, where the shape is centred and its axis is y.
// Touching counts as overlapping.
bool Narrow(const WorldShape& v, const Capsule& c) {
  Vec3 a = Rotate(v.inverse, c.a - v.center);
  Vec3 b = Rotate(v.inverse, c.b - v.center);
  switch (v.shape) {
    case ColliderShape::sphere: {
      float r = v.radius + c.r;
      return SegmentPointDist2(a, b, Vec3(0)) <= r * r;
    }
    case ColliderShape::capsule: {
      float r = v.radius + c.r;
      return SegmentSegmentDist2(a, b, Vec3(0, -v.halfHeight, 0), Vec3(0, v.halfHeight, 0)) <= r * r;
    }
    case ColliderShape::box:
      // Settles exactly a core segment that passes through the box. With c.r at 0 the search below
      // would have to land a probe inside the box to find it.
      if (SegmentHitsBox(a, b, v.half)) return true;
      return SegmentNear(v, a, b, c.r * c.r);
    case ColliderShape::cylinder:
      return SegmentNear(v, a, b, c.r * c.r);
  }
  return false;
}

bool BoundsOverlap(Vec3 alo, Vec3 ahi, Vec3 blo, Vec3 bhi) {
  return alo.x <= bhi.x && blo.x <= ahi.x && alo.y <= bhi.y && blo.y <= ahi.y && alo.z <= bhi.z && blo.z <= ahi.z;
}

// Creation order of a behaviour: its object's id, then its place on the object.
uint64_t KeyOf(const Behaviour& b) {
  const auto& list = b.gameObject().behaviours();
  uint64_t index = 0;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == &b) index = i;
  // The third behaviour of object 5 gets 5 * 65536 + 2 = 327682. The cap keeps a large index from
  // spilling into the id's bits.
  return (b.gameObject().id() << 16) | std::min<uint64_t>(index, 0xFFFF);
}

}  // namespace

// ---------------------------------------------------------------- components

void Collider::Describe(TypeBuilder<Collider>& t) {
  t.Field("shape", &Collider::shape)
      .Field("isTrigger", &Collider::isTrigger)
      .Field("center", &Collider::center)
      .Field("size", &Collider::size)
      .Field("radius", &Collider::radius)
      .Field("height", &Collider::height);
}
ORBIT_REGISTER(Collider);

// Works from the current transform and needs no registration. A point on the surface counts as
// inside.
bool Collider::Contains(Vec3 worldPoint) const {
  WorldShape w = ShapeOf(*this);
  return Dist2Local(w, Rotate(w.inverse, worldPoint - w.center)) <= 0;
}

void Collider::OnEnable() { world().Service<PhysicsWorld>().Register(this); }

// Keeps proxy_, so enabling again takes up the same slot under a new epoch.
void Collider::OnDisable() {
  if (proxy_ < 0) return;
  if (auto* p = world().FindService<PhysicsWorld>()) p->Unregister(this, false);
}

// Runs after OnDisable as well as without it, because proxy_ stays set until the slot is handed
// back here.
void Collider::OnDestroy() {
  if (proxy_ < 0) return;
  if (auto* p = world().FindService<PhysicsWorld>()) p->Unregister(this, true);
}

void Rigidbody::Describe(TypeBuilder<Rigidbody>& t) {
  t.Field("mass", &Rigidbody::mass)
      .Field("drag", &Rigidbody::drag)
      .Field("useGravity", &Rigidbody::useGravity)
      .Field("isKinematic", &Rigidbody::isKinematic)
      .Field("velocity", &Rigidbody::velocity)
      .Field("pendingForce", &Rigidbody::pendingForce);
}
ORBIT_REGISTER(Rigidbody);

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
  if (!isActiveAndEnabled()) return;  // a body out of the simulation takes no pushes
  // Pushes only add up here and act in the next MoveBodies. For mass 2 and a step of 0.02, a value
  // of 10 changes the velocity by 0.1 as force, 5 as impulse, 0.2 as acceleration and 10 as
  // velocityChange.
  switch (mode) {
    case ForceMode::force: pendingForce += force; break;
    case ForceMode::impulse: pendingImpulse_ += force; break;
    case ForceMode::acceleration: pendingAcceleration_ += force; break;
    case ForceMode::velocityChange: pendingVelocityChange_ += force; break;
  }
}

void Rigidbody::OnEnable() { world().Service<PhysicsWorld>().Register(this); }

void Rigidbody::OnDisable() {
  if (physicsKey_ == 0) return;
  if (auto* p = world().FindService<PhysicsWorld>()) p->Unregister(this);
}

// If the body was disabled before, physicsKey_ is already 0 and this does nothing.
void Rigidbody::OnDestroy() { OnDisable(); }

// ---------------------------------------------------------------- the physics world

struct PhysicsWorld::Impl {
  // A collider's registration. Slots are reused only after the step that saw the collider destroyed; epoch grows
  // on every enable, so what a volume remembers from before a disable no longer matches.
  struct Proxy {
    Ref<Collider> ref;
    uint64_t key = 0;
    uint32_t epoch = 0;
    bool registered = false;
    bool destroyed = false;
    bool inOrder = false;
    bool inPending = false;
    // The shape last gathered and what it was made from: most colliders stand still, so most steps reuse it.
    // A transform whose stamp has not moved since is not read at all.
    bool cached = false;
    uint32_t transformStamp = 0;
    bool cellsOfVolume = false;
    uint32_t cellEpoch = 0;
    ShapeInput input;
    WorldShape shape;
    Capsule capsule;  // bodies
    Vec3 lo{0}, hi{0};
    int32_t cx0 = 0, cx1 = 0, cz0 = 0, cz1 = 0;
  };
  struct Body {
    uint32_t proxy;
    uint64_t key;
    // Compared in Query, so that a volume does not report a body on its own object.
    const Object* object;
    Capsule capsule;
    Vec3 lo, hi;
    int32_t cx0, cx1, cz0, cz1;
  };
  struct Volume {
    uint32_t proxy;
    uint64_t key;
    const Object* object;
    const WorldShape* shape;  // in its proxy, which stays put until the reports begin
    int32_t cx0, cx1, cz0, cz1;
  };
  // A pair seen overlapping. The keys tell whether a slot still belongs to the same collider, and
  // the epochs whether that collider has been switched off and on since.
  struct Contact {
    uint64_t volumeKey, bodyKey;
    uint32_t volume, body;  // proxy slots
    uint32_t volumeEpoch, bodyEpoch;
  };
  enum class Kind : uint8_t { enter, stay, leave };
  struct Event {
    Contact c;
    Kind kind;
  };

  std::vector<Proxy> proxies;
  // order lists the slots a step visits, sorted by key. New ones wait in pending and destroyed
  // ones in toFree until Flush merges the first and recycles the second into freeSlots; scratch
  // and merged are its work space.
  std::vector<uint32_t> freeSlots, order, pending, toFree, scratch, merged;
  std::vector<Rigidbody*> rigidbodies;  // by creation order

  std::vector<Volume> volumes;
  std::vector<Body> bodies;
  // The grid: bucket h holds the body indices items[bucketStart[h]] up to items[bucketStart[h +
  // 1]], and large holds bodies kept out of it. stamps marks the bodies the current query has
  // already tried.
  std::vector<uint32_t> large, bucketStart, items, stamps, hits;
  uint32_t stamp = 0;
  // contacts is what the last step left, current what this step finds, and next what Dispatch
  // keeps for the following step.
  std::vector<Contact> contacts, current, next;
  std::vector<Event> events;

  float cellSize = 2, invCell = 0.5f;
  uint32_t cellEpoch = 1;  // grows with every cell size, so cached cells are redone
  bool dispatching = false;

  void Reserve(size_t n) {
    proxies.reserve(n);
    for (auto* v : {&freeSlots, &order, &pending, &toFree, &scratch, &merged, &large, &items, &stamps, &hits})
      v->reserve(n);
    bucketStart.reserve(4 * n + 1);
    rigidbodies.reserve(n);
    volumes.reserve(n);
    bodies.reserve(n);
    contacts.reserve(n);
    current.reserve(n);
    next.reserve(n);
    events.reserve(n);
  }

  size_t Bytes() const {
    size_t n = proxies.capacity() * sizeof(Proxy) + rigidbodies.capacity() * sizeof(Rigidbody*) +
               volumes.capacity() * sizeof(Volume) + bodies.capacity() * sizeof(Body) +
               (contacts.capacity() + current.capacity() + next.capacity()) * sizeof(Contact) +
               events.capacity() * sizeof(Event);
    for (auto* v :
         {&freeSlots, &order, &pending, &toFree, &scratch, &merged, &large, &bucketStart, &items, &stamps, &hits})
      n += v->capacity() * sizeof(uint32_t);
    return n;
  }

  int32_t Cell(float x) const {
    float c = std::floor(x * invCell);
    if (!(c > -1e9f)) return c != c ? 0 : -1000000000;  // also NaN
    if (c > 1e9f) return 1000000000;
    return int32_t(c);
  }
  // Mixed through all bits before masking: the low bits of a product alone put nearby cells of a level into a
  // few buckets, and every volume then tested most of the bodies.
  static uint32_t Hash(int32_t x, int32_t z, uint32_t mask) {
    uint32_t h = uint32_t(x) * 0x9E3779B1u ^ uint32_t(z) * 0x85EBCA77u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h & mask;
  }

  // ---- registration lists

  bool VolumeCurrent(const Contact& c) const {
    const Proxy& p = proxies[c.volume];
    if (p.key != c.volumeKey || !p.registered || p.epoch != c.volumeEpoch) return false;
    const Collider* v = p.ref.Get();
    return v && v->isTrigger && v->isActiveAndEnabled();
  }
  bool BodyAlive(const Contact& c) const {
    // Ignores registration and epoch on purpose: a body that was merely switched off must still be
    // reported as leaving.
    const Proxy& p = proxies[c.body];
    return p.key == c.bodyKey && !p.destroyed && p.ref.Get();
  }
  bool BodyInside(const Contact& c) const {
    // Stricter than BodyAlive: the body must be on, and in the same enabled spell in which the
    // contact was found.
    const Proxy& p = proxies[c.body];
    if (p.key != c.bodyKey || !p.registered || p.epoch != c.bodyEpoch) return false;
    const Collider* b = p.ref.Get();
    return b && !b->isTrigger && b->isActiveAndEnabled();
  }

  // Applies the registrations and removals made since the last step, keeping creation order.
  void Flush() {
    // Closes the gaps in order in place, which keeps it sorted without sorting again.
    size_t w = 0;
    for (uint32_t i : order) {
      if (proxies[i].registered) order[w++] = i;
      else proxies[i].inOrder = false;
    }
    order.resize(w);
    scratch.clear();
    for (uint32_t i : pending) {
      Proxy& p = proxies[i];
      p.inPending = false;
      // A collider disabled again before the step is no longer registered and is simply dropped.
      if (p.registered && !p.inOrder) {
        p.inOrder = true;
        scratch.push_back(i);
      }
    }
    pending.clear();
    if (!scratch.empty()) {
      auto byKey = [this](uint32_t a, uint32_t b) { return proxies[a].key < proxies[b].key; };
      std::sort(scratch.begin(), scratch.end(), byKey);
      merged.clear();
      // Only the newcomers were sorted; merging them into the sorted list takes linear time.
      std::merge(order.begin(), order.end(), scratch.begin(), scratch.end(), std::back_inserter(merged), byKey);
      order.swap(merged);
    }
    for (uint32_t i : toFree) {
      Proxy& p = proxies[i];
      // The epoch outlives the reset, so the slot's next user does not start again from a number
      // that an old contact may hold.
      uint32_t epoch = p.epoch;
      p = Proxy{};
      p.epoch = epoch;
      freeSlots.push_back(i);
    }
    toFree.clear();
  }

  // ---- one report step

  void Gather() {
    volumes.clear();
    bodies.clear();
    for (uint32_t i : order) {
      Proxy& q = proxies[i];
      const Collider* c = q.ref.Get();
      assert(c && "a registered collider was freed without its destroyed moment");
      if (!c || !c->isActiveAndEnabled()) continue;
      const Transform& t = c->transform();
      if (!q.cached || q.transformStamp != t.changeStamp() || !q.input.SameFields(*c)) {
        const ShapeInput in(*c);
        q.transformStamp = t.changeStamp();  // the pose just read goes with this stamp
        if (!q.cached || !(q.input == in)) {
          q.input = in;
          q.shape = ShapeOf(in);
          q.capsule = BoundingCapsule(q.shape);
          q.lo = glm::min(q.capsule.a, q.capsule.b) - Vec3(q.capsule.r);
          q.hi = glm::max(q.capsule.a, q.capsule.b) + Vec3(q.capsule.r);
          q.cached = true;
          q.cellEpoch = 0;
        }
      }
      if (q.cellEpoch != cellEpoch || q.cellsOfVolume != c->isTrigger) {
        // A volume is looked up by its shape's bounds, a body filed by its capsule's.
        const Vec3 lo = c->isTrigger ? q.shape.lo : q.lo, hi = c->isTrigger ? q.shape.hi : q.hi;
        q.cx0 = Cell(lo.x);
        q.cx1 = Cell(hi.x);
        q.cz0 = Cell(lo.z);
        q.cz1 = Cell(hi.z);
        q.cellEpoch = cellEpoch;
        q.cellsOfVolume = c->isTrigger;
      }
      if (c->isTrigger) {
        volumes.push_back(Volume{i, q.key, &c->gameObject(), &q.shape, q.cx0, q.cx1, q.cz0, q.cz1});
      } else {
        bodies.push_back(Body{i, q.key, &c->gameObject(), q.capsule, q.lo, q.hi, q.cx0, q.cx1, q.cz0, q.cz1});
      }
    }
  }

  // Buckets of body indices by hashed floor cell (a counting sort; hash collisions only add candidates).
  void BuildGrid() {
    large.clear();
    size_t entries = 0;
    for (uint32_t i = 0; i < bodies.size(); ++i) {
      const Body& b = bodies[i];
      int64_t cells = (int64_t(b.cx1) - b.cx0 + 1) * (int64_t(b.cz1) - b.cz0 + 1);
      if (cells > kMaxBodyCells) large.push_back(i);
      else entries += size_t(cells);
    }
    size_t table = 64;
    while (table < 2 * entries) table *= 2;  // at most half full, so few cells share a bucket
    const uint32_t mask = uint32_t(table - 1);
    bucketStart.assign(table + 1, 0);
    auto forCells = [&](const Body& b, auto&& f) {
      if ((int64_t(b.cx1) - b.cx0 + 1) * (int64_t(b.cz1) - b.cz0 + 1) > kMaxBodyCells) return;
      for (int32_t x = b.cx0; x <= b.cx1; ++x)
        for (int32_t z = b.cz0; z <= b.cz1; ++z) f(Hash(x, z, mask));
    };
    for (const Body& b : bodies) forCells(b, [&](uint32_t h) { ++bucketStart[h]; });
    for (size_t i = 0; i < table; ++i) bucketStart[i + 1] += bucketStart[i];  // now the end of each bucket
    items.resize(entries);
    // Filled backwards from the ends, so each bucket lists bodies in order and its end becomes its start.
    for (uint32_t i = uint32_t(bodies.size()); i-- > 0;)
      forCells(bodies[i], [&](uint32_t h) { items[--bucketStart[h]] = i; });
    stamps.assign(bodies.size(), 0);
    stamp = 0;
  }

  // Overlapping bodies of one volume, in creation order, into hits.
  void Query(const Volume& v) {
    const WorldShape& shape = *v.shape;
    hits.clear();
    if (++stamp == 0) {
      std::fill(stamps.begin(), stamps.end(), 0);
      stamp = 1;
    }
    auto test = [&](uint32_t i) {
      if (stamps[i] == stamp) return;
      stamps[i] = stamp;
      const Body& b = bodies[i];
      if (b.object == v.object || !BoundsOverlap(b.lo, b.hi, shape.lo, shape.hi)) return;
      if (Narrow(shape, b.capsule)) hits.push_back(i);
    };
    const int32_t x0 = v.cx0, x1 = v.cx1, z0 = v.cz0, z1 = v.cz1;
    const int64_t cells = (int64_t(x1) - x0 + 1) * (int64_t(z1) - z0 + 1);
    if (cells >= int64_t(bodies.size())) {
      for (uint32_t i = 0; i < bodies.size(); ++i) test(i);
    } else {
      const uint32_t mask = uint32_t(bucketStart.size() - 2);
      for (int32_t x = x0; x <= x1; ++x)
        for (int32_t z = z0; z <= z1; ++z) {
          uint32_t h = Hash(x, z, mask);
          for (uint32_t k = bucketStart[h]; k < bucketStart[h + 1]; ++k) test(items[k]);
        }
      for (uint32_t i : large) test(i);
    }
    std::sort(hits.begin(), hits.end());
  }

  void FindOverlaps() {
    current.clear();
    for (const Volume& v : volumes) {
      Query(v);
      const uint32_t ve = proxies[v.proxy].epoch;
      for (uint32_t i : hits) {
        const Body& b = bodies[i];
        current.push_back(Contact{v.key, b.key, v.proxy, b.proxy, ve, proxies[b.proxy].epoch});
      }
    }
  }

  // What changed since the last step, in report order.
  void Compare() {
    events.clear();
    auto less = [](const Contact& a, const Contact& b) {
      return a.volumeKey != b.volumeKey ? a.volumeKey < b.volumeKey : a.bodyKey < b.bodyKey;
    };
    // Walks two lists sorted by volume, then body. With (1,5), (1,7) before and (1,7), (2,5) now,
    // it yields leave (1,5), stay (1,7) and enter (2,5).
    size_t i = 0, j = 0;
    while (i < contacts.size() || j < current.size()) {
      if (j == current.size() || (i < contacts.size() && less(contacts[i], current[j]))) {
        const Contact& p = contacts[i++];
        // A volume disabled since (or no longer a volume) forgot it; a destroyed body goes unreported.
        if (VolumeCurrent(p) && BodyAlive(p)) events.push_back(Event{p, Kind::leave});
      } else if (i == contacts.size() || less(current[j], contacts[i])) {
        events.push_back(Event{current[j++], Kind::enter});
      } else {
        const Contact& p = contacts[i++];
        const Contact& c = current[j++];
        // The volume was switched off and on between steps and has forgotten its contacts, so the
        // body enters anew without a leave.
        if (p.volumeEpoch != c.volumeEpoch) {
          events.push_back(Event{c, Kind::enter});
        } else if (p.bodyEpoch != c.bodyEpoch) {  // switched off and on again between steps
          events.push_back(Event{p, Kind::leave});
          events.push_back(Event{c, Kind::enter});
        } else {
          events.push_back(Event{c, Kind::stay});
        }
      }
    }
  }

  // Tells every enabled behaviour of the volume's object. A report that has begun reaches all of them while both
  // sides exist and the volume is on, so each sees the same story; both are re-checked before each call because a
  // handler may switch either off, destroy it or register colliders (which may move the proxy list).
  void Send(const Contact& c, void (Behaviour::*handler)(Collider&), bool needInside) {
    // Entering and staying need the body still inside; leaving needs only that it exists.
    if (!VolumeCurrent(c) || (needInside ? !BodyInside(c) : !BodyAlive(c))) return;
    const size_t count = proxies[c.volume].ref->gameObject().behaviours().size();  // added ones wait a step
    for (size_t i = 0; i < count; ++i) {
      if (!VolumeCurrent(c) || !BodyAlive(c)) return;
      // Looked up again on every pass, because a handler that registers a collider can make
      // proxies reallocate.
      Collider* body = proxies[c.body].ref.Get();
      Behaviour* b = proxies[c.volume].ref->gameObject().behaviours()[i].get();
      if (b->isActiveAndEnabled()) (b->*handler)(*body);
    }
  }

  void Dispatch() {
    next.clear();
    for (size_t k = 0; k < events.size(); ++k) {
      const Event e = events[k];
      // Skipping the event also leaves it out of next, which is how a volume that is off forgets
      // its contacts.
      if (!VolumeCurrent(e.c)) continue;
      switch (e.kind) {
        case Kind::leave:
          Send(e.c, &Behaviour::OnTriggerExit, false);
          break;
        case Kind::enter:
          if (!BodyInside(e.c)) break;  // switched off earlier in this step: it never entered
          // Kept before the handlers run, so if one of them switches the body off, the next step
          // still sends the leave.
          next.push_back(e.c);
          Send(e.c, &Behaviour::OnTriggerEnter, true);
          // A body gets its first stay in the step it enters, unless an enter handler has switched
          // either side off.
          Send(e.c, &Behaviour::OnTriggerStay, true);
          break;
        case Kind::stay:
          next.push_back(e.c);  // kept even if switched off meanwhile, so its leave comes next step
          Send(e.c, &Behaviour::OnTriggerStay, true);
          break;
      }
    }
    contacts.swap(next);
  }
};

PhysicsWorld::PhysicsWorld(World& world) : world_(world), impl_(new Impl) {
  impl_->Reserve(256);
  // Both callbacks hold this, so the world must not run these phases once the object is gone.
  world_.AddPhysicsPhase(PhysicsPhase::bodies, [this](float dt) { MoveBodies(dt); });
  world_.AddPhysicsPhase(PhysicsPhase::triggers, [this](float) { ReportTriggers(); });
}

PhysicsWorld::~PhysicsWorld() {
  assert(!impl_->dispatching && "the physics world was destroyed while it reported triggers");
  delete impl_;
}

void PhysicsWorld::Register(Collider* c) {
  Impl& m = *impl_;
  uint32_t slot;
  // A collider that was only disabled still owns its slot; otherwise a recycled slot is preferred
  // to a new one.
  if (c->proxy_ >= 0) {
    slot = uint32_t(c->proxy_);
  } else if (!m.freeSlots.empty()) {
    slot = m.freeSlots.back();
    m.freeSlots.pop_back();
  } else {
    slot = uint32_t(m.proxies.size());
    m.proxies.emplace_back();
  }
  Impl::Proxy& p = m.proxies[slot];
  assert(!p.registered && "collider registered twice");
  p.ref.Reset(c);
  p.key = KeyOf(*c);
  // Ends the validity of every contact recorded before this enable.
  p.epoch++;
  p.registered = true;
  p.destroyed = false;
  c->proxy_ = int32_t(slot);
  // A slot re-enabled before the next Flush is still listed and needs no queueing. Colliders
  // registered by a trigger handler wait here for the next step.
  if (!p.inOrder && !p.inPending) {
    p.inPending = true;
    m.pending.push_back(slot);
  }
}

void PhysicsWorld::Unregister(Collider* c, bool destroyed) {
  if (c->proxy_ < 0) return;
  Impl& m = *impl_;
  uint32_t slot = uint32_t(c->proxy_);
  Impl::Proxy& p = m.proxies[slot];
  p.registered = false;
  // order and pending are left for Flush to tidy. The slot is recycled there as well, so the
  // contacts of the step in progress do not find a stranger in it.
  if (destroyed) {
    p.destroyed = true;
    c->proxy_ = -1;
    m.toFree.push_back(slot);
  }
}

void PhysicsWorld::Register(Rigidbody* b) {
  assert(b->physicsKey_ == 0 && "rigid body registered twice");
  if (b->physicsKey_ != 0) return;
  b->physicsKey_ = KeyOf(*b);
  // Unlike colliders, bodies join and leave their list at once, so none may register or unregister
  // while MoveBodies walks it.
  auto& list = impl_->rigidbodies;
  auto at = std::upper_bound(list.begin(), list.end(), b->physicsKey_,
                             [](uint64_t k, const Rigidbody* r) { return k < r->physicsKey_; });
  list.insert(at, b);
}

void PhysicsWorld::Unregister(Rigidbody* b) {
  if (b->physicsKey_ == 0) return;
  auto& list = impl_->rigidbodies;
  auto at = std::lower_bound(list.begin(), list.end(), b->physicsKey_,
                             [](const Rigidbody* r, uint64_t k) { return r->physicsKey_ < k; });
  if (at != list.end() && *at == b) list.erase(at);
  b->physicsKey_ = 0;
  // Forces meant for a step it no longer takes part in.
  b->pendingForce = b->pendingImpulse_ = b->pendingAcceleration_ = b->pendingVelocityChange_ = Vec3(0);
}

void PhysicsWorld::MoveBodies(float dt) {
  assert(!impl_->dispatching && "bodies moved from inside a trigger report");
  for (Rigidbody* b : impl_->rigidbodies) {
    // Kinematic bodies are not moved, though their pushes are still cleared below, so none are
    // stored up for when they turn dynamic.
    if (!b->isKinematic) {
      const float mass = std::max(b->mass, kMinMass);
      Vec3 v = b->velocity;
      v += b->pendingForce / mass * dt + b->pendingImpulse_ / mass + b->pendingAcceleration_ * dt +
           b->pendingVelocityChange_;
      if (b->useGravity) v += gravity * dt;
      // Dividing instead of subtracting keeps the factor between 0 and 1, so strong drag cannot
      // reverse the motion: drag 5 and a step of 0.02 give 1 / 1.1 = 0.909.
      if (b->drag > 0) v *= 1 / (1 + b->drag * dt);
      b->velocity = v;
      Transform& t = b->transform();
      // Moves by the velocity just updated, not the one from the start of the step.
      t.SetPosition(t.position() + v * dt);
    }
    b->pendingForce = b->pendingImpulse_ = b->pendingAcceleration_ = b->pendingVelocityChange_ = Vec3(0);
  }
}

void PhysicsWorld::ReportTriggers() {
  Impl& m = *impl_;
  assert(!m.dispatching && "trigger reports run again from inside a trigger handler");
  // The assert is gone in builds with NDEBUG; there a nested call returns before it can overwrite
  // the lists being dispatched.
  if (m.dispatching) return;
  m.Flush();
  m.Gather();
  m.BuildGrid();
  m.FindOverlaps();
  m.Compare();
  // Clears the flag on every way out, including an exception from a handler.
  struct Guard {
    bool& flag;
    ~Guard() { flag = false; }
  } guard{m.dispatching};
  m.dispatching = true;
  World::TreeLock lock(world_);
  m.Dispatch();
}

// Counts registrations as they stand now, including those the next Flush has yet to list.
size_t PhysicsWorld::volumeCount() const {
  size_t n = 0;
  for (auto& p : impl_->proxies)
    if (p.registered && p.ref && p.ref->isTrigger) ++n;
  return n;
}

size_t PhysicsWorld::bodyCount() const {
  size_t n = 0;
  for (auto& p : impl_->proxies)
    if (p.registered && p.ref && !p.ref->isTrigger) ++n;
  return n;
}

size_t PhysicsWorld::rigidbodyCount() const { return impl_->rigidbodies.size(); }

// Uses the same test as the reports, so the body counts as its bounding capsule and swapping the
// arguments can change the answer. A cube with half extents of 1 is tested as a sphere of radius
// 1.73.
bool PhysicsWorld::Overlaps(const Collider& volume, const Collider& body) {
  return Narrow(ShapeOf(volume), BoundingCapsule(ShapeOf(body)));
}

void PhysicsWorld::SetCellSize(float size) {
  if (!(size > 0) || !std::isfinite(size)) return;
  impl_->cellSize = size;
  impl_->invCell = 1 / size;
  if (++impl_->cellEpoch == 0) impl_->cellEpoch = 1;
}

size_t PhysicsWorld::bufferBytes() const { return impl_->Bytes(); }

}  // namespace orbit
