// Registers the marker so scenes can place it.
#include "ui/PlaceReady.h"

namespace orbit {

void PlaceReady::Describe(TypeBuilder<PlaceReady>&) {}
ORBIT_REGISTER(PlaceReady);

}  // namespace orbit
