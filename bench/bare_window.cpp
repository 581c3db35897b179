// The floor under the viewer's start-up: a bare SDL2 program that opens the viewer's window with
// the same OpenGL attributes (platform/gl_attributes.h, as the viewer asks for them), clears it to
// one colour and shows it, again every 16 ms until it is closed or killed. No GLEW, no shaders, no
// projection.
#include <SDL.h>
#include <SDL_opengl.h>

#include "app/screen.h"
#include "bench/bare_window.h"
#include "platform/gl_attributes.h"

int main(int, char**) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) return 1;
  platform::RequestGlAttributes(platform::BackBuffer | platform::DepthBuffer);
  SDL_Window* window =
      SDL_CreateWindow("bare window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ScreenWidth,
                       ScreenHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  if (window == nullptr || SDL_GL_CreateContext(window) == nullptr) return 1;
  SDL_GL_SetSwapInterval(0);

  // Frames follow one another as the viewer's do, so that a watcher who attached to the window
  // a little late still sees the next.
  glClearColor(BareRed / 255.0f, BareGreen / 255.0f, BareBlue / 255.0f, 1);
  for (;;) {
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    SDL_Event event;
    while (SDL_PollEvent(&event))
      if (event.type == SDL_QUIT) return 0;
    SDL_Delay(16);
  }
}
