// Registers the marker so scenes can place it.
#include "ui/ShowCamera.h"

namespace orbit {

void ShowCamera::Describe(TypeBuilder<ShowCamera>&) {}
ORBIT_REGISTER(ShowCamera);

}  // namespace orbit
