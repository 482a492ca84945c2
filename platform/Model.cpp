// The model component; its tint reads like a shape's colour.
#include "platform/Model.h"

#include <algorithm>

#include "platform/Math.h"
#include "platform/Shape.h"
#include "platform/Transform.h"
#include "platform/Types.h"

namespace orbit {

void Model::Describe(TypeBuilder<Model>& t) {
  t.Presentation();
  t.Field("model", &Model::model)
      .Field("size", &Model::size)
      .Field("offset", &Model::offset)
      .Custom("color", [](Model& m, const Json& j, LoadContext& c) { LoadColorField(m.color, j, c); },
              [](const Model& m) { return FieldTraits<glm::vec4>::Dump(m.color); })
      .Field("shadow", &Model::shadow)
      .Field("bone", &Model::bone)
      .Field("boneSource", &Model::boneSource)
      .Field("boneLimit", &Model::boneLimit)
      .Computed("boneTurn", [](const Model& m) { return FieldTraits<Quat>::Dump(m.boneTurn_); });
}
ORBIT_REGISTER(Model);

void Model::LateUpdate() {
  // The many models without a game-driven bone drop out of the per-frame calls at their first one.
  if (bone.empty()) return Behaviour::LateUpdate();
  const Transform* source = boneSource.Get();
  const Quat turn = source ? glm::inverse(transform().rotation()) * source->rotation() : Math::Identity();
  boneTurn_ = Math::RotateTowards(Math::Identity(), turn, std::max(boneLimit, 0.0f));
}

}  // namespace orbit
