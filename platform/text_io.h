#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Reads a whole text file as characters. A UTF-8, UTF-16 BE or UTF-16 LE byte-order mark selects
// that encoding; without one every byte is one character. Nothing when the file cannot be read.
std::optional<std::u16string> LoadTextFile(const std::string& path);

// Writes the bytes to standard output as they are, and flushes.
void WriteStdout(std::string_view bytes);

}  // namespace platform
