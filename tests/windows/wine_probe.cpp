// A Windows console program that the Wine tests run beside the viewer, in the same Wine prefix,
// to see what only Windows can tell: the texts of the viewer's message box, the resources of its
// exe, and what it writes to a console it was started from. Prints UTF-8 lines on its standard
// output; exits with 1 when it found nothing to report.
//   wine_probe dialog TITLE        one line per control of the dialog box titled TITLE:
//                                  class, text and screen rectangle, tab-separated
//   wine_probe resources EXE       the exe's version strings, the sizes of its icon and the DPI
//                                  settings of its manifest
//   wine_probe console EXE ROWS    starts EXE from a new console as a user does from a command
//                                  prompt, waits until ROWS rows of the console hold text,
//                                  prints every row up to the last such one, and ends EXE
//   wine_probe minimize TITLE      minimizes the top-level window titled TITLE, as its title
//   wine_probe restore TITLE       bar's button and the taskbar do, or restores it
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

HANDLE Output = GetStdHandle(STD_OUTPUT_HANDLE);

void Print(const std::string& text) {
  DWORD written = 0;
  WriteFile(Output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                      nullptr, nullptr);
  return bytes;
}

std::wstring Wide(const char* text) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), size);
  wide.pop_back();  // the terminating zero
  return wide;
}

std::wstring WindowText(HWND window) {
  wchar_t text[1024] = {};
  GetWindowTextW(window, text, 1024);
  return text;
}

std::wstring ClassName(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

struct DialogSearch {
  std::wstring Title;
  HWND Found = nullptr;
};

int PrintDialog(const char* title) {
  DialogSearch search{Wide(title)};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto& search = *reinterpret_cast<DialogSearch*>(data);
        // Dialog boxes are of the system's dialog class, "#32770".
        if (ClassName(window) != L"#32770" || WindowText(window) != search.Title) return TRUE;
        search.Found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  if (search.Found == nullptr) return 1;
  EnumChildWindows(
      search.Found,
      [](HWND control, LPARAM) -> BOOL {
        RECT r{};
        GetWindowRect(control, &r);
        Print(Utf8(ClassName(control)) + "\t" + Utf8(WindowText(control)) + "\t" +
              std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) +
              " " + std::to_string(r.bottom) + "\n");
        return TRUE;
      },
      0);
  return 0;
}

std::wstring VersionString(const std::vector<char>& info, const wchar_t* name) {
  void* value = nullptr;
  UINT length = 0;
  const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
  if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || length == 0) return L"";
  return static_cast<const wchar_t*>(value);
}

// An icon group resource: a header, then one entry per image.
#pragma pack(push, 2)
struct IconGroupEntry {
  BYTE Width, Height, Colours, Reserved;
  WORD Planes, BitCount;
  DWORD Bytes;
  WORD Id;
};
struct IconGroup {
  WORD Reserved, Type, Count;
  IconGroupEntry Entries[1];
};
#pragma pack(pop)

// The DPI settings of the exe's manifest as Windows reads them when it starts the exe: from
// resource 1 of type RT_MANIFEST, in the namespaces Windows looks in. A setting that is missing
// or in another namespace prints as empty.
int PrintDpiSettings(const std::wstring& exe) {
  ACTCTXW manifest{};
  manifest.cbSize = sizeof manifest;
  manifest.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  manifest.lpSource = exe.c_str();
  manifest.lpResourceName = MAKEINTRESOURCEW(1);
  const HANDLE context = CreateActCtxW(&manifest);
  if (context == INVALID_HANDLE_VALUE) return 1;
  const std::pair<const wchar_t*, const wchar_t*> settings[] = {
      {L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware"},
      {L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness"}};
  for (const auto& [space, name] : settings) {
    wchar_t value[256] = {};
    SIZE_T written = 0;
    if (!QueryActCtxSettingsW(0, context, space, name, value, 256, &written)) value[0] = 0;
    Print(Utf8(name) + "\t" + Utf8(value) + "\n");
  }
  ReleaseActCtx(context);
  return 0;
}

int PrintResources(const char* exe) {
  const std::wstring path = Wide(exe);
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
  if (size == 0) return 1;
  std::vector<char> info(size);
  if (!GetFileVersionInfoW(path.c_str(), 0, size, info.data())) return 1;
  for (const wchar_t* name : {L"ProductName", L"ProductVersion", L"FileDescription"})
    Print(Utf8(name) + "\t" + Utf8(VersionString(info, name)) + "\n");

  const HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  // The first icon group is the one Explorer shows.
  const HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14));
  if (group == nullptr) return 1;
  const auto* icons = static_cast<const IconGroup*>(LockResource(LoadResource(module, group)));
  std::string sizes = "Icon\t";
  for (int i = 0; i < icons->Count; ++i) {
    const int width = icons->Entries[i].Width == 0 ? 256 : icons->Entries[i].Width;
    sizes += (i > 0 ? " " : "") + std::to_string(width);
  }
  Print(sizes + "\n");
  return PrintDpiSettings(path);
}

// The console's rows, right-trimmed, up to the last one with text; and how many have text.
std::vector<std::string> ConsoleRows(HANDLE console, int& filled) {
  CONSOLE_SCREEN_BUFFER_INFO buffer{};
  GetConsoleScreenBufferInfo(console, &buffer);
  std::vector<std::string> rows;
  filled = 0;
  for (SHORT y = 0; y < buffer.dwSize.Y; ++y) {
    std::wstring row(static_cast<std::size_t>(buffer.dwSize.X), L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(console, row.data(), buffer.dwSize.X, COORD{0, y}, &read);
    row.resize(row.find_last_not_of(L' ') + 1);
    rows.push_back(Utf8(row));
    if (!row.empty()) filled = static_cast<int>(rows.size());
  }
  return rows;
}

int RunInConsole(const char* exe, int rows) {
  FreeConsole();
  if (!AllocConsole()) return 1;
  const HANDLE console =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  // Wide enough that no report line wraps.
  SetConsoleScreenBufferSize(console, COORD{1000, 200});

  // As Windows starts a GUI program from a command prompt: without standard handles (Wine would
  // hand it the console's) and without a console of its own.
  std::wstring commandLine = L"\"" + Wide(exe) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return 1;

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  int filled = 0;
  std::vector<std::string> lines = ConsoleRows(console, filled);
  while (filled < rows && std::chrono::steady_clock::now() < deadline &&
         WaitForSingleObject(process.hProcess, 50) == WAIT_TIMEOUT)
    lines = ConsoleRows(console, filled);
  TerminateProcess(process.hProcess, 0);
  for (int i = 0; i < filled; ++i) Print(lines[static_cast<std::size_t>(i)] + "\n");
  return filled >= rows ? 0 : 1;
}

// Shows the top-level window titled so as the command says (SW_MINIMIZE, SW_RESTORE).
int ShowTitled(const char* title, int command) {
  const HWND window = FindWindowW(nullptr, Wide(title).c_str());
  if (window == nullptr) return 1;
  ShowWindow(window, command);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 2 ? argv[1] : "";
  if (command == "dialog") return PrintDialog(argv[2]);
  if (command == "resources") return PrintResources(argv[2]);
  if (command == "console" && argc > 3) return RunInConsole(argv[2], std::atoi(argv[3]));
  if (command == "minimize") return ShowTitled(argv[2], SW_MINIMIZE);
  if (command == "restore") return ShowTitled(argv[2], SW_RESTORE);
  Print(
      "usage: wine_probe dialog TITLE | resources EXE | console EXE ROWS | minimize TITLE | "
      "restore TITLE\n");
  return 2;
}
