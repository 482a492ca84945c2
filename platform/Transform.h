// Position, rotation and scale of an object, relative to its parent.
#pragma once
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

  Vec3 localPosition{0, 0, 0};
  Quat localRotation{1, 0, 0, 0};
  Vec3 localScale{1, 1, 1};

  Vec3 position() const;
  void SetPosition(Vec3 p);
  Quat rotation() const;
  void SetRotation(Quat q);
  Vec3 lossyScale() const;
  void SetPositionAndRotation(Vec3 p, Quat q) {
    SetPosition(p);
    SetRotation(q);
  }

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
  Object* owner_;
  Transform* parent_ = nullptr;
  // Mirrors the children's parent_; SetParent updates both sides and appends, so sibling order is
  // attachment order.
  std::vector<Transform*> children_;
};

}  // namespace orbit
