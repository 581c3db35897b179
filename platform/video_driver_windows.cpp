/*
 * Sets no driver hint, so SDL picks by itself, and arms no deadline or crash handler.
 */
#include "platform/video_driver.h"

namespace platform {

VideoDriverChoice ChooseVideoDriver() { return {}; }

void ArmShowDeadline(int /*seconds*/, bool /*programChose*/) {}
void DisarmShowDeadline() {}

X11RestartOnCrash::X11RestartOnCrash(bool /*programChose*/) {}
X11RestartOnCrash::~X11RestartOnCrash() = default;

}  // namespace platform
