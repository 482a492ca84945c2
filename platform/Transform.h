// Position, rotation and scale of an object, relative to its parent; the world pose is cached.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace orbit {

// Holds one object's pose relative to its parent, plus its links in the hierarchy. The local
// fields are the stored state and may be written directly; world values are derived from them and
// the ancestors. Relative moves such as Translate and Rotate read the world pose, change it and
// store it back through the world setters.
class Object;

class Transform {
public:
  explicit Transform(Object* owner) : owner_(owner) {}
  // Parent and children refer to this transform by address, so a copy would not be part of the
  // tree.
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  Object& gameObject() const { return *owner_; }
  Transform* parent() const { return parent_; }
  const std::vector<Transform*>& children() const { return children_; }
  // Keeps the world pose unless worldPositionStays is false.
  void SetParent(Transform* parent, bool worldPositionStays = true);

  // Relative to the parent. Written only through the setters, so the cached world pose below stays true.
  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  void SetLocalPosition(Vec3 p) {
    if (Same(localPosition_, p)) return;
    localPosition_ = p;
    Invalidate();
  }
  void SetLocalRotation(Quat q) {
    if (Same(localRotation_, q)) return;
    localRotation_ = q;
    Invalidate();
  }
  void SetLocalScale(Vec3 s) {
    if (Same(localScale_, s)) return;
    localScale_ = s;
    Invalidate();
  }

  // World pose: O(1) while nothing above has changed since the last read.
  Vec3 position() const {
    if (dirty_) Refresh();
    return worldPosition_;
  }
  void SetPosition(Vec3 p);
  Quat rotation() const {
    if (dirty_) Refresh();
    return worldRotation_;
  }
  void SetRotation(Quat q);
  Vec3 lossyScale() const {
    if (dirty_) Refresh();
    return worldScale_;
  }
  void SetPositionAndRotation(Vec3 p, Quat q) {
    SetPosition(p);
    SetRotation(q);
  }

  // Changes whenever the world pose may have changed (a write here or above), never otherwise; one who kept the
  // stamp it saw with a pose knows that pose still holds without reading it again.
  uint32_t changeStamp() const { return changeStamp_; }

  // Built from rotation alone, so scale does not change its length.
  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

  // Moves by v expressed in this transform's own axes.
  void Translate(Vec3 v) { SetPosition(position() + rotation() * v); }
  void TranslateWorld(Vec3 v) { SetPosition(position() + v); }
  // Multiplying on the right turns about the object's own axes, not the world's.
  void Rotate(Vec3 eulerDegrees) { SetRotation(rotation() * Math::Euler(eulerDegrees)); }
  void LookAt(Vec3 worldPoint, Vec3 up = Vec3(0, 1, 0));
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  glm::mat4 LocalToWorld() const;

  Transform* Find(const std::string& relativePath) const;
  int childCount() const { return int(children_.size()); }
  Transform* GetChild(int i) const { return children_[size_t(i)]; }
  bool IsChildOf(const Transform* ancestor) const;

private:
  friend class Object;
  friend class World;
  // Marks this transform and everything below it stale. A stale transform's subtree is stale already, so
  // the walk stops there and repeated writes cost O(1).
  // The stamp moves on the step from fresh to stale only: nobody has read a stale pose since it went stale, so
  // that one move covers every later change until the next read.
  void Invalidate() {
    if (dirty_) return;
    dirty_ = true;
    ++changeStamp_;
    for (Transform* c : children_) c->Invalidate();
  }
  void Refresh() const;
  // Bit for bit, so writing back what is there (an animator each frame) leaves the cache alone.
  template <class T>
  static bool Same(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
  }

  Object* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
  mutable Vec3 worldPosition_{0, 0, 0};
  mutable Quat worldRotation_{1, 0, 0, 0};
  mutable Vec3 worldScale_{1, 1, 1};
  mutable bool dirty_ = true;
  uint32_t changeStamp_ = 0;
};

}  // namespace orbit
