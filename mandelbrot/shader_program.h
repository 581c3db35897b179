#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Hands the shader its source: source itself, or when that is empty the text of the file at
// path. A file that cannot be read, or an empty text, leaves the shader without source.
void SetShaderSource(const std::string& path, std::int32_t shader, std::string_view source);

// Writes the driver's message for a shader or program object to standard output, if it has one.
void ReportInfoLog(std::int32_t handle);

// One character per byte, 0 to 255.
std::string BytesToString(const std::vector<unsigned char>& bytes);
