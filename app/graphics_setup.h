#pragma once

#include "platform/platform.h"

// Opens the 800 x 600 window and sets a projection under which a vertex at (x, y) lands on
// window pixel (x, y), origin top-left, y growing downward.
void SetupGraphics(platform::Platform& platform);
