/*
 * Fixes the scale at 1, with which ScaledSize returns its units unchanged.
 */
#include "platform/desktop_scale.h"

namespace platform {

double ReadX11DesktopScale() { return 1; }

}  // namespace platform
