// A tutorial point shown once (placeholder: filled in later).
#include "ui/TutorialObject.h"

#include "platform/Types.h"

namespace orbit {

void TutorialObject::Describe(TypeBuilder<TutorialObject>&) {}
ORBIT_REGISTER(TutorialObject);

}  // namespace orbit
