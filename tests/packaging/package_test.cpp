// The Debian package that `make package` leaves in the build tree, looked at as Debian's own
// tools, apt, a desktop and a user meet it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_checks.h"
#include "shell.h"
#include "viewer_process.h"

namespace {

namespace fs = std::filesystem;

const std::string Deb = DEB_PATH;
const std::string Architecture = PACKAGE_ARCHITECTURE;
// apt names a package of another architecture than the machine's with it: "libc6:arm64".
const std::string AptSuffix = Architecture == NATIVE_ARCHITECTURE ? "" : ":" + Architecture;
const std::string Program = "usr/bin/mandelbrot-viewer";
const std::string Desktop = "usr/share/applications/mandelbrot-viewer.desktop";
const std::string Metainfo = "usr/share/metainfo/invalid.mandelbrot_viewer.viewer.metainfo.xml";
const std::string Manual = "usr/share/man/man1/mandelbrot-viewer.1.gz";

// The command that runs the package's program here: under emulation when the package is for
// another architecture.
std::vector<std::string> CommandRunning(const std::string& program) {
  const std::string emulator = EMULATOR;
  if (emulator.empty()) return {program};
  return Emulated(emulator, program);
}

// Runs the command with its standard error joined to its standard output.
CommandResult RunWithErrors(const std::string& command, double seconds = 300) {
  return RunCommand("{ " + command + "; } 2>&1", seconds);
}

// apt waits up to ten minutes for another apt to release its lock, then does its work.
constexpr double AptSeconds = 900;

std::string Field(const std::string& name) {
  std::string value = RunWithErrors("dpkg-deb --field " + Quoted(Deb) + " " + name).Output;
  while (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

// Package names of a Depends field, without their version constraints.
std::set<std::string> DependencyNames(const std::string& depends) {
  std::set<std::string> names;
  static const std::regex name("(^|,)\\s*([a-z0-9][a-z0-9+.-]+)");
  for (std::sregex_iterator m(depends.begin(), depends.end(), name), end; m != end; ++m)
    names.insert((*m)[2]);
  return names;
}

// The package's entries as dpkg-deb lists them: path (without "./") to "mode owner".
std::map<std::string, std::string> Contents() {
  std::map<std::string, std::string> entries;
  for (const std::string& line :
       Lines(RunWithErrors("dpkg-deb --contents " + Quoted(Deb)).Output)) {
    std::istringstream columns(line);
    std::string mode, owner, size, date, time, path;
    columns >> mode >> owner >> size >> date >> time >> path;
    if (path.starts_with("./")) path.erase(0, 2);
    if (path.ends_with('/')) path.pop_back();
    if (!path.empty()) entries[path] = mode + " " + owner;
  }
  return entries;
}

// The package unpacked once with dpkg-deb -x, for all the tests, and removed after them.
class DebianPackage : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    Folder.emplace("viewer-deb");
    Root = Folder->Path;
    Unpacked = RunWithErrors("dpkg-deb -x " + Quoted(Deb) + " " + Quoted(Root.string()));
  }
  static void TearDownTestSuite() { Folder.reset(); }
  void SetUp() override {
    ASSERT_TRUE(fs::exists(Deb)) << Deb << " is missing: `make package` builds it";
    ASSERT_EQ(Unpacked.Status, 0) << Unpacked.Output;
  }

  static std::optional<TemporaryFolder> Folder;
  static fs::path Root;
  static CommandResult Unpacked;
};

std::optional<TemporaryFolder> DebianPackage::Folder;
fs::path DebianPackage::Root;
CommandResult DebianPackage::Unpacked;

TEST_F(DebianPackage, ControlFieldsDescribeTheViewer) {
  const std::map<std::string, std::string> expected = {
      {"Package", "mandelbrot-viewer"},
      {"Version", PACKAGE_VERSION},
      {"Architecture", PACKAGE_ARCHITECTURE},
      {"Section", "graphics"},
      {"Priority", "optional"},
  };
  for (const auto& [name, value] : expected) EXPECT_EQ(Field(name), value) << name;

  // The developers as a team, in the "Name <address>" form lintian wants.
  EXPECT_TRUE(std::regex_match(Field("Maintainer"),
                               std::regex("Mandelbrot Viewer developers <[^@ ]+@[^@ ]+\\.[^@ ]+>")))
      << Field("Maintainer");

  const std::vector<std::string> description = Lines(Field("Description"));
  ASSERT_GE(description.size(), 2u) << "a synopsis and a description paragraph";
  EXPECT_LE(description[0].size(), 80u) << description[0];
  for (size_t i = 1; i < description.size(); ++i)
    EXPECT_TRUE(description[i].starts_with(' ')) << "continuation line: " << description[i];
}

// The libraries the program loads (its NEEDED entries), each with the package this machine has it
// from (dpkg -S); a library no package holds maps to "".
std::map<std::string, std::string> PackagesOfLoadedLibraries(const fs::path& program) {
  // dpkg-architecture warns on standard error that the C compiler is not that architecture's.
  const std::string multiarch =
      Lines(RunCommand("dpkg-architecture -a" + Architecture + " -qDEB_HOST_MULTIARCH 2>/dev/null")
                .Output)
          .at(0);
  const std::regex needed("\\(NEEDED\\).*\\[(.+)\\]");
  std::map<std::string, std::string> packages;
  for (const std::string& line :
       Lines(RunWithErrors("readelf -dW " + Quoted(program.string())).Output)) {
    std::smatch library;
    if (!std::regex_search(line, library, needed)) continue;
    const CommandResult owner =
        RunWithErrors("dpkg -S " + Quoted("*/" + multiarch + "/" + library[1].str()));
    packages[library[1]] =
        owner.Status == 0 ? owner.Output.substr(0, owner.Output.find_first_of(":")) : "";
  }
  return packages;
}

TEST_F(DebianPackage, DependsOnThePackageOfEveryLibraryTheProgramLoads) {
  const std::set<std::string> depends = DependencyNames(Field("Depends"));
  const auto libraries = PackagesOfLoadedLibraries(Root / Program);
  for (const auto& [library, package] : libraries) {
    EXPECT_FALSE(package.empty()) << "no package holds " << library;
    EXPECT_TRUE(depends.contains(package))
        << library << " comes from " << package << ", which Depends does not name";
  }
  EXPECT_GE(libraries.size(), 3u) << "libc, SDL2 and GLEW at least";
  // SDL only recommends one; without it GNOME's Wayland shows the window with no close box.
  EXPECT_TRUE(depends.contains("libdecor-0-plugin-1-cairo")) << Field("Depends");
}

TEST_F(DebianPackage, HoldsExactlyTheProgramItsDesktopFilesManualAndDebianDocuments) {
  const std::string dir = "drwxr-xr-x root/root", file = "-rw-r--r-- root/root";
  std::map<std::string, std::string> expected = {
      {"usr", dir},
      {"usr/bin", dir},
      {Program, "-rwxr-xr-x root/root"},
      {"usr/share", dir},
      {"usr/share/applications", dir},
      {Desktop, file},
      {"usr/share/doc", dir},
      {"usr/share/doc/mandelbrot-viewer", dir},
      {"usr/share/doc/mandelbrot-viewer/changelog.gz", file},
      {"usr/share/doc/mandelbrot-viewer/copyright", file},
      {"usr/share/icons", dir},
      {"usr/share/icons/hicolor", dir},
      {"usr/share/icons/hicolor/128x128", dir},
      {"usr/share/icons/hicolor/128x128/apps", dir},
      {"usr/share/icons/hicolor/128x128/apps/mandelbrot-viewer.png", file},
      {"usr/share/icons/hicolor/48x48", dir},
      {"usr/share/icons/hicolor/48x48/apps", dir},
      {"usr/share/icons/hicolor/48x48/apps/mandelbrot-viewer.png", file},
      {"usr/share/man", dir},
      {"usr/share/man/man1", dir},
      {Manual, file},
      {"usr/share/metainfo", dir},
      {Metainfo, file},
  };
  // Lintian's overrides, in packages for the releases whose lintian knows the overridden tag.
  if (LINTIAN_OVERRIDES) {
    expected["usr/share/lintian"] = dir;
    expected["usr/share/lintian/overrides"] = dir;
    expected["usr/share/lintian/overrides/mandelbrot-viewer"] = file;
  }
  EXPECT_EQ(Contents(), expected);
}

// The ELF machine of each of Debian's architectures that the viewer is packaged for.
const std::map<std::string, unsigned> ElfMachines = {{"amd64", 62}, {"arm64", 183}};

TEST_F(DebianPackage, EveryElfFileIsForThePackagesArchitecture) {
  ASSERT_TRUE(ElfMachines.contains(Architecture)) << Architecture;
  int elfFiles = 0;
  for (const auto& entry : fs::recursive_directory_iterator(Root)) {
    if (!entry.is_regular_file()) continue;
    const std::string bytes = ReadFile(entry.path().string());
    if (bytes.size() < 20 || bytes.compare(0, 4, "\177ELF") != 0) continue;
    ++elfFiles;
    // e_machine, little-endian on both architectures.
    const unsigned machine =
        static_cast<unsigned char>(bytes[18]) | static_cast<unsigned char>(bytes[19]) << 8;
    EXPECT_EQ(machine, ElfMachines.at(Architecture)) << entry.path();
  }
  EXPECT_EQ(elfFiles, 1) << "the program";
}

TEST_F(DebianPackage, ProgramIsStrippedAndBuiltWithDebiansHardeningFlags) {
  const std::string program = Quoted((Root / Program).string());
  const std::string sections = RunWithErrors("readelf -SW " + program).Output;
  const std::string segments = RunWithErrors("readelf -lW " + program).Output;
  const std::string dynamic = RunWithErrors("readelf -dW " + program).Output;
  const std::string imports = RunWithErrors("readelf --dyn-syms -W " + program).Output;
  struct Check {
    const char* What;
    const std::string& Text;
    const char* Pattern;
    bool Present;
  };
  const Check checks[] = {
      {"symbol table", sections, "\\.symtab", false},
      {"debugging sections", sections, "\\.debug_", false},
      {".comment section", sections, "\\.comment", false},
      {"position-independent executable (-fPIE, -pie)", segments, "DYN \\(Position-Indep", true},
      {"read-only relocations (-z relro)", segments, "GNU_RELRO", true},
      {"immediate binding (-z now)", dynamic, "BIND_NOW", true},
      {"non-executable stack", segments, "GNU_STACK( +0x[0-9a-f]+){5} RW ", true},
      {"stack protector (-fstack-protector-strong)", imports, "__stack_chk_fail", true},
      {"fortified calls (-D_FORTIFY_SOURCE)", imports, "__[a-z]+_chk@", true},
  };
  for (const Check& check : checks)
    EXPECT_EQ(std::regex_search(check.Text, std::regex(check.Pattern)), check.Present)
        << check.What << (check.Present ? " missing" : " present");
}

// The package's one override (packaging/debian/lintian-overrides) covers what lintian reports of
// the software-centre entry, which the validator test below checks more narrowly.
TEST_F(DebianPackage, LintianReportsNoErrorOrWarning) {
  const CommandResult lintian = RunWithErrors(
      "lintian --fail-on error,warning --tag-display-limit 0 --show-overrides " + Quoted(Deb));
  EXPECT_EQ(lintian.Status, 0) << lintian.Output;
  for (const std::string& line : Lines(lintian.Output)) {
    EXPECT_FALSE(line.starts_with("E:") || line.starts_with("W:")) << line;
    if (line.starts_with("O:")) {
      EXPECT_NE(line.find(": appstream-metadata-validation-failed "), std::string::npos) << line;
    }
  }
}

// The project has no homepage yet. AppStream 1.0 warns of that; 0.16 only notes it and knows no
// tag of that name to override.
std::string HomepageMissingAccepted() {
  const std::string version = RunWithErrors("appstreamcli --version").Output;
  std::smatch major;
  if (!std::regex_search(version, major, std::regex("version: ([0-9]+)\\.")) ||
      std::stoi(major[1]) < 1)
    return "";
  return "--override=url-homepage-missing=info ";
}

TEST_F(DebianPackage, MenuEntrySoftwareCentreEntryAndManualPassTheirValidators) {
  struct Validator {
    std::string Command;
    std::regex Complaint;  // in the output, a failure even when the status is 0
  };
  const std::string root = Quoted(Root.string());
  const Validator validators[] = {
      // Hints (that three main categories may list the viewer three times) are no fault.
      {"desktop-file-validate " + Quoted((Root / Desktop).string()), std::regex("error:|warning:")},
      // Every metainfo file of the tree, and that the desktop entry it launches is there.
      {"appstreamcli validate-tree --no-net " + HomepageMissingAccepted() + root,
       std::regex("(^|\n) *[EW]: ")},
      // The way lintian renders manual pages; groff's warnings go to standard error.
      {"LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z " +
           Quoted((Root / Manual).string()) + " >/dev/null",
       std::regex(".")},
  };
  for (const Validator& validator : validators) {
    const CommandResult result = RunWithErrors(validator.Command);
    EXPECT_EQ(result.Status, 0) << validator.Command << "\n" << result.Output;
    EXPECT_FALSE(std::regex_search(result.Output, validator.Complaint)) << validator.Command << "\n"
                                                                        << result.Output;
  }
}

TEST_F(DebianPackage, SoftwareCentreEntryNamesThePackagedProgram) {
  const std::string metainfo = ReadFile((Root / Metainfo).string());
  std::smatch binary;
  ASSERT_TRUE(std::regex_search(metainfo, binary, std::regex("<binary>([^<]+)</binary>")));
  EXPECT_TRUE(fs::exists(Root / "usr/bin" / binary[1].str())) << binary[1];
}

TEST_F(DebianPackage, ManualPageCoversWhatTheViewerDoesAndHowItEnds) {
  const std::string page =
      RunWithErrors("MANWIDTH=80 man -l " + Quoted((Root / Manual).string())).Output;
  for (const char* text : {"NAME", "mandelbrot-viewer - ", "SYNOPSIS", "DESCRIPTION", "CONTROLS",
                           "left click", "right click", "Escape", "WARNING BOX", "EXIT STATUS",
                           "ENVIRONMENT", "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "FILES"})
    EXPECT_NE(page.find(text), std::string::npos) << text << " missing in\n" << page;
  // whatis and apropos read the NAME line.
  const CommandResult whatis = RunWithErrors("lexgrog " + Quoted((Root / Manual).string()));
  EXPECT_EQ(whatis.Status, 0) << whatis.Output;
}

TEST_F(DebianPackage, AptResolvesItsDependencies) {
  // GLEW's package is named after its library's version (libglew2.2 on Debian 12 and 13,
  // libglew2.3 in Debian testing): the one that holds the library the program loads.
  std::string glew;
  for (const auto& [library, package] : PackagesOfLoadedLibraries(Root / Program))
    if (library.starts_with("libGLEW.so")) glew = package;
  ASSERT_FALSE(glew.empty()) << "the program loads no libGLEW this machine has from a package";
  // An empty status file makes apt plan for a machine of this release with nothing installed yet.
  // apt 3 (Debian 13) reads dpkg's architectures from beside it: the foreign ones this machine's
  // dpkg knows go there too.
  const fs::path bare = Root.string() + ".dpkg";
  fs::create_directory(bare);
  std::fclose(std::fopen((bare / "status").c_str(), "w"));
  if (fs::exists("/var/lib/dpkg/arch")) fs::copy_file("/var/lib/dpkg/arch", bare / "arch");
  const struct {
    const char* Machine;
    std::string Options;
    std::vector<std::string> MustInstall;
  } cases[] = {
      {"this machine", "", {}},
      {"a bare machine of this release",
       "-o Dir::State::status=" + (bare / "status").string(),
       {"mandelbrot-viewer", "libsdl2-2.0-0", glew}},
  };
  for (const auto& c : cases) {
    const CommandResult apt =
        RunWithErrors("apt-get install --simulate " + c.Options + " " + Quoted(Deb));
    EXPECT_EQ(apt.Status, 0) << c.Machine << "\n" << apt.Output;
    for (const std::string& package : c.MustInstall) {
      const std::string install = "Inst " + package + AptSuffix + " ";
      EXPECT_NE(apt.Output.find(install), std::string::npos) << c.Machine << "\n" << apt.Output;
    }
  }
  fs::remove_all(bare);
}

TEST_F(DebianPackage, UnpackedProgramOpensItsWindowAndEndsWithStatusZeroOnEscape) {
  ExpectItToOpenAndEndOnEscape(CommandRunning((Root / Program).string()));
}

// Purges the package when the test ends, however it ends.
struct PurgeAtEnd {
  ~PurgeAtEnd() {
    RunWithErrors("apt-get purge -y -o DPkg::Lock::Timeout=600 mandelbrot-viewer", AptSeconds);
  }
};

bool Installed() {
  return RunWithErrors("dpkg-query -W -f='${Status}' mandelbrot-viewer").Output ==
         "install ok installed";
}

TEST_F(DebianPackage, AptInstallsRunsAndPurgesItLeavingNothingBehind) {
  const char* ci = std::getenv("CI");
  if (ci == nullptr || std::string(ci) != "true" || geteuid() != 0)
    GTEST_SKIP() << "installs into the system: only in CI (CI=true, as root)";
  ASSERT_FALSE(Installed()) << "mandelbrot-viewer was installed before the test";

  {
    const PurgeAtEnd purge;
    const CommandResult install = RunWithErrors(
        "DEBIAN_FRONTEND=noninteractive apt-get install -y -o DPkg::Lock::Timeout=600 " +
            Quoted(Deb),
        AptSeconds);
    ASSERT_EQ(install.Status, 0) << install.Output;
    ASSERT_TRUE(Installed());
    ExpectItToOpenAndEndOnEscape(CommandRunning("/usr/bin/mandelbrot-viewer"));
  }

  EXPECT_FALSE(Installed());
  // Its files, and its own folder; the others are shared with other packages.
  for (const auto& [path, mode] : Contents()) {
    if (!mode.starts_with('d') || path.ends_with("/mandelbrot-viewer")) {
      EXPECT_FALSE(fs::exists("/" + path)) << "/" << path << " left behind";
    }
  }
}

}  // namespace
