#pragma once

#include <SDL_video.h>

#include "platform/platform.h"

namespace platform {

// The OpenGL pixel format of the window, asked of SDL before it is created: RGBA leaving the
// colour depth to the driver, no alpha, stencil or accumulation buffer, and a back buffer and a
// depth buffer as the flags say. No profile or version is asked for: the legacy context call then
// gives the driver's compatibility context at the highest version it has, even on an OpenGL 2.0
// driver.
inline void RequestGlAttributes(int flags) {
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 1);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 1);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 1);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_ACCUM_GREEN_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_ACCUM_BLUE_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_ACCUM_ALPHA_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, (flags & BackBuffer) ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, (flags & DepthBuffer) ? 1 : 0);
}

}  // namespace platform
