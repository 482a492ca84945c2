// A guest of the hotel (placeholder: filled in later).
#include "guests/Client.h"

namespace orbit {

void Client::Describe(TypeBuilder<Client>&) {}
ORBIT_REGISTER(Client);

}  // namespace orbit
