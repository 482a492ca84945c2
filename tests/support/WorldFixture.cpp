// Test support lives mostly in headers; this file gives the support library a body.
#include "WorldFixture.h"
