// The game in a real window.
#pragma once
#include "app/Options.h"

namespace orbit {
int RunWindowed(const AppOptions& options);
}
