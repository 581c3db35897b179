#pragma once

#include <SDL_version.h>

namespace platform {

// SDL gives a finger as a fraction of the window, but not the same fraction everywhere: it divides
// the finger's place by the window's size (SDL 2 on Wayland, Windows), or by one less (X11; every
// driver of SDL 3, which sdl2-compat runs on; the console, whose touch screen's last value is 1).
enum class FingerSpan { WholeSize, SizeLessOne };

// The division the running SDL does on this video driver, told apart at run time: sdl2-compat
// says it is SDL 2 too, with a patch level from 50 up.
FingerSpan FingerSpanOf(const SDL_version& version, const char* videoDriver);

// The finger's place along a window `size` long (in the units of SDL's window size), to 1/256 of
// a unit, the precision Wayland sends it with: neither the float fraction's rounding nor
// Xwayland's moves a finger that lies on a unit's edge into the unit before.
float FingerPlace(float fraction, int size, FingerSpan span);

}  // namespace platform
