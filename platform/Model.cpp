// The model component; its tint reads like a shape's colour.
#include "platform/Model.h"

#include "platform/Shape.h"
#include "platform/Types.h"

namespace orbit {

void Model::Describe(TypeBuilder<Model>& t) {
  t.Field("model", &Model::model)
      .Field("size", &Model::size)
      .Field("offset", &Model::offset)
      .Custom("color", [](Model& m, const Json& j, LoadContext& c) { LoadColorField(m.color, j, c); },
              [](const Model& m) { return FieldTraits<glm::vec4>::Dump(m.color); })
      .Field("shadow", &Model::shadow);
}
ORBIT_REGISTER(Model);

}  // namespace orbit
