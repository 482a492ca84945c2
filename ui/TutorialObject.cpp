// A tutorial point shown once (placeholder: filled in later).
#include "ui/TutorialObject.h"

namespace orbit {

void TutorialObject::Describe(TypeBuilder<TutorialObject>&) {}
ORBIT_REGISTER(TutorialObject);

}  // namespace orbit
