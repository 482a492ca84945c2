// Transform maths and hierarchy.
#include "platform/Transform.h"

#include <algorithm>
#include <cassert>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/World.h"

namespace orbit {

// Same expressions, in the same order, as composing through the parents on every read, so cached poses are
// bit-identical to uncached ones.
void Transform::Refresh() const {
  if (!parent_) {
    worldPosition_ = localPosition_;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  } else {
    const Transform& p = *parent_;
    // Refreshing upward first means a fresh transform never has a stale ancestor. Invalidate
    // relies on this when it stops at a transform that is already stale.
    if (p.dirty_) p.Refresh();
    // Scale, then rotate, then move: under an unrotated parent at x = 10 with scale 2, local x = 1
    // lands at 12.
    worldPosition_ = p.worldPosition_ + p.worldRotation_ * (p.worldScale_ * localPosition_);
    worldRotation_ = p.worldRotation_ * localRotation_;
    worldScale_ = p.worldScale_ * localScale_;
  }
  dirty_ = false;
}

Vec3 Transform::TransformPoint(Vec3 local) const {
  return position() + rotation() * (lossyScale() * local);
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  Vec3 s = lossyScale();
  Vec3 l = glm::inverse(rotation()) * (world - position());
  // An axis scaled to zero has no inverse, so it yields 0 instead of dividing by zero.
  return Vec3(s.x != 0 ? l.x / s.x : 0, s.y != 0 ? l.y / s.y : 0, s.z != 0 ? l.z / s.z : 0);
}

void Transform::SetPosition(Vec3 p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  Invalidate();
}

void Transform::SetRotation(Quat q) {
  // Normalizing keeps rounding errors from building up in the stored rotation.
  localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : q;
  Invalidate();
}

glm::mat4 Transform::LocalToWorld() const {
  glm::mat4 m = glm::translate(glm::mat4(1), position()) * glm::mat4_cast(rotation());
  return glm::scale(m, lossyScale());
}

void Transform::LookAt(Vec3 worldPoint, Vec3 up) {
  Vec3 d = worldPoint - position();
  // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it was.
  if (glm::dot(d, d) > 1e-12f) SetRotation(Math::LookRotation(d, up));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_ || parent == this) return;
  if (parent && parent->IsChildOf(this)) return;  // would make a cycle
  if (owner_->dying_ || (parent && parent->owner_->dying_)) {
    // It would outlive the parent it hangs from, or be freed without its destroyed moments.
    assert(false && "SetParent: an object being destroyed, or one under it, cannot move, and nothing moves under it");
    Log::Warn("SetParent of \"{}\" refused: it or its new parent is being destroyed", owner_->Path());
    return;
  }
  // Read before relinking, while the old parent still applies. The read also leaves this transform
  // fresh, so the Invalidate below really reaches the children and moves the stamp.
  Vec3 p = position();
  Quat r = rotation();
  if (parent_) {
    auto& c = parent_->children_;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
  }
  // Must be taken before parent_ changes, since HierarchyActiveChanged needs the state under the
  // old parent.
  bool wasActive = owner_->activeInHierarchy();
  if (!parent_ || !parent) owner_->world().RootChanged(owner_, !parent);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  Invalidate();
  // Only position and rotation are restored. The local scale is kept, so the world scale can
  // change with the new parent.
  if (worldPositionStays) {
    SetPosition(p);
    SetRotation(r);
  }
  owner_->HierarchyActiveChanged(wasActive);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
  // The walk starts at this transform, so it counts as its own child; a null ancestor gives false.
  for (const Transform* t = this; t; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

Transform* Transform::Find(const std::string& path) const {
  const Transform* cur = this;
  size_t start = 0;
  // Empty and "." parts are skipped, so "" returns this transform and "a//b" equals "a/b". The <=
  // admits the empty part after a trailing slash.
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!part.empty() && part != ".") {
      const Transform* next = nullptr;
      for (Transform* c : cur->children_)
        if (c->owner_->name == part) {
          // The first child with the name wins and there is no backtracking: a later namesake is
          // not tried if the rest of the path fails.
          next = c;
          break;
        }
      if (!next) return nullptr;
      cur = next;
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<Transform*>(cur);
}

}  // namespace orbit
