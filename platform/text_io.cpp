/*
 * Reads the file whole in binary mode, then picks a decoder by its leading bytes. Both decoders
 * skip the mark by a fixed offset, so a caller must have matched it first. Without a mark each
 * byte widens to one code unit.
 */
#include "platform/text_io.h"

#include <fstream>
#include <iterator>

namespace platform {

namespace {

bool StartsWith(const std::string& bytes, std::string_view prefix) {
  return bytes.compare(0, prefix.size(), prefix) == 0;
}

std::u16string FromUtf16(const std::string& bytes, bool bigEndian) {
  std::u16string text;
  // Starts past the two-byte mark; an odd last byte is dropped.
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    text.push_back(static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first));
  }
  return text;
}

// Decodes UTF-8 into UTF-16 code units; a byte that starts no valid sequence stands for itself.
std::u16string FromUtf8(const std::string& bytes) {
  std::u16string text;
  std::size_t i = 3;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    // Leads 0x80 to 0xC1 and from 0xF5 up start no sequence, so they get 0 like ASCII.
    const int extra = lead < 0xC2 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : lead < 0xF5 ? 3 : 0;
    char32_t code = extra == 3 ? lead & 0x07 : extra == 2 ? lead & 0x0F : lead & 0x1F;
    bool valid = extra > 0 && i + extra < bytes.size();
    for (int k = 1; valid && k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      valid = (next & 0xC0) == 0x80;
      code = code << 6 | (next & 0x3F);
    }
    // ASCII comes this way too. After a broken sequence only the lead is consumed, so decoding
    // resumes at the very next byte.
    if (!valid) {
      text.push_back(lead);
      ++i;
      continue;
    }
    // U+1F600 leaves 0xF600, which splits into 0xD83D and 0xDE00.
    if (code >= 0x10000) {
      text.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
      text.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    } else {
      text.push_back(static_cast<char16_t>(code));
    }
    i += extra + 1;
  }
  return text;
}

}  // namespace

std::optional<std::u16string> LoadTextFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (file.bad()) return std::nullopt;

  if (StartsWith(bytes, "\xEF\xBB\xBF")) return FromUtf8(bytes);
  if (StartsWith(bytes, "\xFE\xFF")) return FromUtf16(bytes, true);
  if (StartsWith(bytes, "\xFF\xFE")) return FromUtf16(bytes, false);
  std::u16string text;
  // Without the cast a signed char 0xE9 would become 0xFFE9.
  for (char byte : bytes) text.push_back(static_cast<unsigned char>(byte));
  return text;
}

}  // namespace platform
