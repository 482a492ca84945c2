// Removal is the world's deferred destruction, so it happens at the end of the frame it falls due in.
#include "ui/DestroyScript.h"

#include "platform/World.h"

namespace orbit {

void DestroyScript::Describe(TypeBuilder<DestroyScript>& t) { t.Field("time", &DestroyScript::time); }
ORBIT_REGISTER(DestroyScript);

void DestroyScript::Start() { world().Destroy(&gameObject(), time); }

}  // namespace orbit
