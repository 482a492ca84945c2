// What an object looks like when a made model draws it: the model's name, fitted size, tint and shadow.
#pragma once
#include <string>

#include "platform/Behaviour.h"
#include "platform/TypeDecl.h"

namespace orbit {

// Names a file under assets/models/ ("reception_desk" for reception_desk.glb). A model with a skin plays the clips
// the nearest Animator above it asks for through its parameters; the game itself never reads the model's file, so
// runs without a window behave the same whether a model loads or not.
class Model : public Behaviour {
  ORBIT_TYPE(Model)
  std::string model;
  Vec3 size{0, 0, 0};           ///< Full extents the model's bounds are fitted to; 0 on an axis keeps its own size there.
  Vec3 offset{0, 0, 0};         ///< Where the centre of its footprint sits relative to the object, in its axes.
  glm::vec4 color{1, 1, 1, 1};  ///< Multiplied with the model's own colours; scenes may write "#rrggbb".
  bool shadow = true;           ///< Casts a soft blob shadow on the floor.
};

}  // namespace orbit
