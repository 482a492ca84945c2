// A service station: pod, O2 pod, reception desk or spaceship point (placeholder: filled in later).
#include "guests/UseObject.h"

namespace orbit {

void UseObject::Describe(TypeBuilder<UseObject>&) {}
ORBIT_REGISTER(UseObject);

}  // namespace orbit
