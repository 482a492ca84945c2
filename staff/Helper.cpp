// A member of staff: cleaner, receptionist or loader (placeholder: filled in later).
#include "staff/Helper.h"

namespace orbit {

void Helper::Describe(TypeBuilder<Helper>&) {}
ORBIT_REGISTER(Helper);

}  // namespace orbit
