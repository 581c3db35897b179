#pragma once

// Makes every shader-object call of the view usable: the driver's ARB entry points where it
// provides all of them, otherwise the OpenGL 2.0 equivalents behind the same names. False when
// neither set is complete. Needs a current context and glewInit.
bool BindShaderEntryPoints();
