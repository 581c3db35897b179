#pragma once

#include <string_view>

// The shader texts, compiled into the program from the .vert and .frag files beside this one.
namespace shaders {
extern const std::string_view MandelbrotVert;
extern const std::string_view MandelbrotFrag;
}  // namespace shaders
