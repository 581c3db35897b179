// `cmake --install` of this build tree into a fresh prefix, looked at as a desktop environment and
// a user meet it: the files in their places, icons of the sizes their folders promise, a menu
// entry that names the installed program and icon, and the installed program running. The Debian
// package (package_test.cpp) holds the same files and Debian's own documents.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "e2e_checks.h"
#include "shell.h"
#include "viewer_process.h"

namespace {

namespace fs = std::filesystem;

const std::string Bin = INSTALL_BINDIR;
const std::string Data = INSTALL_DATADIR;
const std::string Mandir = INSTALL_MANDIR;

// The key=value lines of a desktop entry's [Desktop Entry] group.
std::map<std::string, std::string> DesktopEntryKeys(const fs::path& path) {
  std::map<std::string, std::string> keys;
  std::ifstream in(path);
  std::string line, group;
  while (std::getline(in, line)) {
    if (line.starts_with('['))
      group = line;
    else if (const auto equals = line.find('=');
             group == "[Desktop Entry]" && equals != std::string::npos)
      keys[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return keys;
}

struct PngSize {
  unsigned Width = 0, Height = 0;
};

// The size in a PNG file's header; nothing if the file is no PNG.
std::optional<PngSize> ReadPngSize(const fs::path& path) {
  const std::string bytes = ReadFile(path);
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
      bytes.compare(12, 4, "IHDR") != 0)
    return std::nullopt;
  auto bigEndian = [&](size_t at) {
    unsigned value = 0;
    for (size_t i = at; i < at + 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[i]);
    return value;
  };
  return PngSize{bigEndian(16), bigEndian(20)};
}

// One installation into a temporary prefix for all the tests, removed after them.
class Installed : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    Folder.emplace("viewer-install");
    Prefix = Folder->Path;
    Install = RunCommand(Quoted(CMAKE_COMMAND_PATH) + " --install " + Quoted(BUILD_DIR) +
                         " --prefix " + Quoted(Prefix.string()) + " 2>&1");
  }
  static void TearDownTestSuite() { Folder.reset(); }
  void SetUp() override { ASSERT_EQ(Install.Status, 0) << Install.Output; }

  static std::optional<TemporaryFolder> Folder;
  static fs::path Prefix;
  static CommandResult Install;
};

std::optional<TemporaryFolder> Installed::Folder;
fs::path Installed::Prefix;
CommandResult Installed::Install;

TEST_F(Installed, PutsTheProgramItsDesktopFilesAndManualInTheirPlacesAndNothingElse) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(Prefix))
    if (!entry.is_directory()) files.insert(fs::relative(entry.path(), Prefix).string());
  const std::set<std::string> expected = {
      Bin + "/mandelbrot-viewer",
      Data + "/applications/mandelbrot-viewer.desktop",
      Data + "/icons/hicolor/48x48/apps/mandelbrot-viewer.png",
      Data + "/icons/hicolor/128x128/apps/mandelbrot-viewer.png",
      Data + "/metainfo/invalid.mandelbrot_viewer.viewer.metainfo.xml",
      Mandir + "/man1/mandelbrot-viewer.1.gz",
  };
  EXPECT_EQ(files, expected);

  struct stat program {};
  ASSERT_EQ(stat((Prefix / Bin / "mandelbrot-viewer").c_str(), &program), 0);
  EXPECT_TRUE(S_ISREG(program.st_mode));
  EXPECT_EQ(program.st_mode & 0555, 0555u) << "everyone may read and run the program";
}

TEST_F(Installed, EachIconIsAPngOfTheSizeItsFolderNames) {
  int icons = 0;
  for (const auto& size : fs::directory_iterator(Prefix / Data / "icons/hicolor")) {
    const std::string folder = size.path().filename().string();  // "48x48"
    unsigned width = 0, height = 0;
    ASSERT_EQ(std::sscanf(folder.c_str(), "%ux%u", &width, &height), 2) << folder;
    for (const auto& icon : fs::directory_iterator(size.path() / "apps")) {
      ++icons;
      const auto png = ReadPngSize(icon.path());
      ASSERT_TRUE(png.has_value()) << icon.path() << " is no PNG";
      EXPECT_EQ(png->Width, width) << icon.path();
      EXPECT_EQ(png->Height, height) << icon.path();
    }
  }
  EXPECT_GT(icons, 0);
}

TEST_F(Installed, MenuEntryNamesTheInstalledProgramAndIcon) {
  auto keys = DesktopEntryKeys(Prefix / Data / "applications/mandelbrot-viewer.desktop");
  ASSERT_FALSE(keys.empty()) << "no [Desktop Entry] group";

  // The desktop starts Exec's first word through PATH, where the prefix's bin folder is; a path
  // there would break when the files move (a package, another prefix).
  ASSERT_TRUE(keys.contains("Exec")) << "no Exec key";
  const std::string exec = keys["Exec"];
  const std::string command = exec.substr(0, exec.find(' '));
  EXPECT_EQ(command, "mandelbrot-viewer") << "Exec=" << exec;
  const fs::path program = Prefix / Bin / command;
  EXPECT_TRUE(fs::is_regular_file(program)) << program;
  EXPECT_EQ(access(program.c_str(), X_OK), 0) << program << " cannot be run";

  // Icon is a name looked up in the icon theme, in every size folder it has.
  const std::string icon = keys["Icon"];
  int found = 0;
  for (const auto& size : fs::directory_iterator(Prefix / Data / "icons/hicolor"))
    found += fs::exists(size.path() / "apps" / (icon + ".png"));
  EXPECT_GT(found, 0) << "Icon=" << icon << " is not in the hicolor theme";
}

TEST_F(Installed, InstalledProgramOpensItsWindowAndEndsWithStatusZeroOnEscape) {
  ExpectItToOpenAndEndOnEscape({(Prefix / Bin / "mandelbrot-viewer").string()});
}

}  // namespace
