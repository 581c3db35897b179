#pragma once

#include <cstdlib>
#include <string>

// The Mesa driver that draws on the test's Xvfb: llvmpipe, unless GALLIUM_DRIVER asks for another
// (softpipe, which interprets the shaders instead of compiling them).
inline std::string MesaDriver() {
  const char* asked = std::getenv("GALLIUM_DRIVER");
  return asked != nullptr && *asked != '\0' ? asked : "llvmpipe";
}

// How long the viewer may take to draw one frame: softpipe needs seconds for a whole window.
inline double FrameSeconds() { return MesaDriver() == "softpipe" ? 60 : 3; }
