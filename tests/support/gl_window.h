#pragma once

#include "platform/sdl_platform.h"
#include "reference_image.h"

// The test process's one real window, opened by SetupGraphics on first use and kept open. Each
// call clears the GL errors that earlier users of the context left, so a test sees only its own.
platform::SdlPlatform& TestDesktop();

// The back buffer of the 800 x 600 window, top row first.
Image ReadBackBuffer();
