#pragma once

#include <string_view>

#include "platform/platform.h"

// The version number as the support check reads it: the first three characters of the version
// text with the dots removed, read as a leading integer ("4.5 ..." gives 45, "2.1.2" gives 21).
int VersionNumber(std::string_view versionText);

// Whether the driver can run the viewer's shaders: the three ARB shader extensions are named,
// or the version number is 20 or more.
bool ShadersSupported(std::string_view versionText, std::string_view extensionText);

// Returns when shaders can run. Otherwise tells the user in a warning box and ends the program
// with status 0 once it is dismissed (with status 1 where no box can be drawn). Without a current
// context the texts are empty: the box.
void CheckShaderSupport(platform::Platform& platform);
