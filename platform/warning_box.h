#pragma once

#include <SDL_messagebox.h>

namespace platform {

constexpr const char* ProgramTitle = "Mandelbrot Viewer";

// A modal warning with the program's title as caption and a single OK button, which Return and
// Escape also press; parented to the program's window so it stays above it.
struct WarningBox {
  WarningBox(const char* text, SDL_Window* parent);
  WarningBox(const WarningBox&) = delete;  // Data points at Ok
  WarningBox& operator=(const WarningBox&) = delete;

  SDL_MessageBoxButtonData Ok;
  SDL_MessageBoxData Data;
};

}  // namespace platform
