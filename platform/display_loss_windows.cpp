#include "platform/display_loss.h"

namespace platform {

void EndOnLostDisplay() {}

}  // namespace platform
