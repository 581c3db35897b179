// Standard output of the Windows build, a GUI-subsystem program: Windows opens no console for
// it, so when it is started from a console with nothing redirected it has no standard output at
// all. Driver reports then go to the console it was started from; a file or pipe it was handed
// is written as it is. The bytes go out through WriteFile, with no C runtime text mode that would
// turn "\n" into "\r\n".
#include <windows.h>

#include <algorithm>

#include "platform/text_io.h"

namespace platform {

namespace {

HANDLE OpenStandardOutput() {
  const HANDLE handed = GetStdHandle(STD_OUTPUT_HANDLE);
  if (handed != nullptr && GetFileType(handed) != FILE_TYPE_UNKNOWN) return handed;
  // Access is denied when the program already shares a console (Wine gives it the parent's);
  // other failures mean there is none, as when Explorer started it.
  if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED)
    return nullptr;
  const HANDLE console =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  return console == INVALID_HANDLE_VALUE ? nullptr : console;
}

}  // namespace

void WriteStdout(std::string_view bytes) {
  static const HANDLE output = OpenStandardOutput();
  if (output == nullptr) return;
  // WriteFile is unbuffered, so nothing is left to flush.
  while (!bytes.empty()) {
    DWORD written = 0;
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 30));
    if (!WriteFile(output, bytes.data(), chunk, &written, nullptr) || written == 0) return;
    bytes.remove_prefix(written);
  }
}

}  // namespace platform
