// An unlockable place bought with coins (placeholder: filled in later).
#include "economy/ObjectsToCreate.h"

namespace orbit {

void ObjectsToCreate::Describe(TypeBuilder<ObjectsToCreate>&) {}
ORBIT_REGISTER(ObjectsToCreate);

}  // namespace orbit
