/*
 * Hands the bytes to C's buffered stdout, then flushes them out.
 */
#include <cstdio>

#include "platform/text_io.h"

namespace platform {

void WriteStdout(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

}  // namespace platform
