#pragma once

#include <string>
#include <vector>

#include "shell.h"

// Mesa reads a replacement for a shader text from MESA_SHADER_READ_PATH, in a file named after a
// hash of the text it replaces (SHA-1 in Mesa 22, a longer one in Mesa 25). The viewer's fragment
// shader there, asking for an extension that does not exist, still draws the set but gives the
// driver a warning to report on standard output.
class WarningShader {
 public:
  // Learns the file name from a viewer run that has Mesa dump its shaders, and writes the
  // replacement under it; the test fails when Mesa dumped no file holding the fragment shader.
  WarningShader();

  // What a viewer needs in its environment to read the replacement.
  std::vector<std::string> Environment() const;

 private:
  TemporaryFolder Folder{"shader-replacement"};
};
