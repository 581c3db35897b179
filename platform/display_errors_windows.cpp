#include "platform/display_errors.h"

namespace platform {

void HandleDisplayErrors() {}

void ExitIfDisplayLost(SDL_Window* /*window*/) {}

OpenGlRefusalCatch::OpenGlRefusalCatch() = default;
OpenGlRefusalCatch::~OpenGlRefusalCatch() = default;

const char* OpenGlRefusal() { return ""; }

}  // namespace platform
