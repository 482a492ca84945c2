// What an object looks like when a made model draws it: the model's name, fitted size, tint and shadow.
#pragma once
#include <string>

#include "platform/Behaviour.h"
#include "platform/TypeDecl.h"

namespace orbit {

// Names a file under assets/models/ ("reception_desk" for reception_desk.glb). A model with a skin plays the clips
// the nearest Animator above it asks for through its parameters; the game itself never reads the model's file, so
// runs without a window behave the same whether a model loads or not.
//
// A skinned model may hand one bone to the game: "bone" names it and "boneSource" the object whose turn (relative
// to this one) it takes over its clip pose, no further than "boneLimit" degrees, so a head looks where code
// turns the look's head object. The turn is worked out here, after every frame, and the renderer applies it.
class Model : public Behaviour {
  ORBIT_TYPE(Model)
public:
  std::string model;
  Vec3 size{0, 0, 0};           ///< Full extents the model's bounds are fitted to; 0 on an axis keeps its own size there.
  Vec3 offset{0, 0, 0};         ///< Where the centre of its footprint sits relative to the object, in its axes.
  glm::vec4 color{1, 1, 1, 1};  ///< Multiplied with the model's own colours; scenes may write "#rrggbb".
  bool shadow = true;           ///< Casts a soft blob shadow on the floor.
  std::string bone;             ///< A bone of the skeleton turned by the game; empty: the clips alone pose it.
  Ref<Transform> boneSource;    ///< Null: the bone keeps its clip pose.
  float boneLimit = 70;         ///< Degrees. [Limit: >= 0]

  const Quat& boneTurn() const { return boneTurn_; }
  void LateUpdate() override;

private:
  Quat boneTurn_{1, 0, 0, 0};
};

}  // namespace orbit
