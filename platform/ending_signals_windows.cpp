#include "platform/ending_signals.h"

namespace platform {

void EndOnSignals() {}

}  // namespace platform
