// The shape component; colours may be written as hex strings in scenes.
#include "platform/Shape.h"

#include <cstdio>

#include "platform/Types.h"

namespace orbit {

// Registers the shape component and its fields by name, and reads its colour from either a hex
// string or a four-number value. Loading goes through LoadColorField, while dumping always uses
// the vector form, so hex text is not kept.
ORBIT_ENUM_NAMES(ShapeMesh, "box", "cylinder", "sphere", "capsule", "plane");

void LoadColorField(glm::vec4& color, const Json& j, LoadContext& c) {
  if (j.is_string()) {
    std::string h = j.get<std::string>();
    unsigned r = 0, g = 0, b = 0, a = 255;
    // The length test rejects trailing characters that sscanf would ignore. Seven characters leave
    // alpha at 255, so "#ff8800" becomes (1, 0.533, 0, 1).
    bool ok = (h.size() == 7 && std::sscanf(h.c_str(), "#%02x%02x%02x", &r, &g, &b) == 3) ||
              (h.size() == 9 && std::sscanf(h.c_str(), "#%02x%02x%02x%02x", &r, &g, &b, &a) == 4);
    if (!ok) c.Fail("expected a colour like \"#ff8800\"");
    color = glm::vec4(float(r), float(g), float(b), float(a)) / 255.0f;
    return;
  }
  FieldTraits<glm::vec4>::Load(j, color, c);
}

void Shape::Describe(TypeBuilder<Shape>& t) {
  t.Presentation();
  t.Field("mesh", &Shape::mesh)
      .Field("size", &Shape::size)
      .Field("offset", &Shape::offset)
      .Custom("color", [](Shape& s, const Json& j, LoadContext& c) { LoadColorField(s.color, j, c); }, [](const Shape& s) { return FieldTraits<glm::vec4>::Dump(s.color); })
      .Field("shadow", &Shape::shadow)
      .Field("emissive", &Shape::emissive);
}
ORBIT_REGISTER(Shape);

}  // namespace orbit
