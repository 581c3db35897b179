// Commits the fault named by its argument, so a test can see how the sanitizers end a process.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <limits>

void* volatile Lost = nullptr;

int main(int argc, char** argv) {
  if (argc < 2) return 0;
  if (std::strcmp(argv[1], "address") == 0) {
    char* bytes = static_cast<char*>(std::malloc(4));
    volatile int past = 4;
    bytes[past] = 1;  // one byte past the block
    std::free(bytes);
  }
  if (std::strcmp(argv[1], "undefined") == 0) {
    volatile int large = std::numeric_limits<int>::max();
    return large + argc;  // signed overflow
  }
  if (std::strcmp(argv[1], "leak") == 0) {
    Lost = std::malloc(64);
    Lost = nullptr;  // the only pointer to the block is gone
  }
  if (std::strcmp(argv[1], "leak-through-sdl") == 0) {
    // Allocated inside SDL, lost by the program: the program's leak all the same.
    Lost = SDL_strdup("kept by nobody");
    Lost = nullptr;
  }
  return 0;
}
