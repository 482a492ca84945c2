// A timed job that fills while the player or staff stand in it (placeholder: filled in later).
#include "guests/Job.h"

namespace orbit {

void Job::Describe(TypeBuilder<Job>&) {}
ORBIT_REGISTER(Job);

}  // namespace orbit
