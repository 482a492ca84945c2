// Registers the marker so scenes can place it.
#include "ui/DependentUseObject.h"

namespace orbit {

void DependentUseObject::Describe(TypeBuilder<DependentUseObject>&) {}
ORBIT_REGISTER(DependentUseObject);

}  // namespace orbit
