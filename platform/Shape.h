// What an object looks like: a primitive shape with size and colour, drawn by the renderer.
#pragma once
#include "platform/Behaviour.h"
#include "platform/TypeDecl.h"

namespace orbit {

enum class ShapeMesh { box, cylinder, sphere, capsule, plane };

class Shape : public Behaviour {
  ORBIT_TYPE(Shape)
  ShapeMesh mesh = ShapeMesh::box;
  Vec3 size{1, 1, 1};           ///< Full extents in the object's axes (scaled by the transform).
  Vec3 offset{0, 0, 0};         ///< Centre relative to the object, in its axes.
  glm::vec4 color{1, 1, 1, 1};  ///< Linear RGBA 0..1; scenes may write "#rrggbb" or "#rrggbbaa".
  bool shadow = true;           ///< Casts a soft blob shadow on the floor.
  bool emissive = false;        ///< Unlit (lights, screens, stars).
};

// Reads a colour written as "#rrggbb", "#rrggbbaa" or [r, g, b, a].
void LoadColorField(glm::vec4& color, const Json& j, LoadContext& c);

}  // namespace orbit
