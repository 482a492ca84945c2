// The level's HUD (placeholder: filled in later).
#include "ui/UI_Manager.h"

namespace orbit {

void UI_Manager::Describe(TypeBuilder<UI_Manager>&) {}
ORBIT_REGISTER(UI_Manager);

}  // namespace orbit
