#include "platform/display_errors.h"

namespace platform {

void HandleDisplayErrors() {}

}  // namespace platform
