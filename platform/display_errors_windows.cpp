#include "platform/display_errors.h"

namespace platform {

void HandleDisplayErrors() {}

void ExitIfDisplayLost(SDL_Window* /*window*/) {}

}  // namespace platform
