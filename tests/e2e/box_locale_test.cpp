// The warning box's text is UTF-8, and it must read whole in whatever locale the user's
// environment names (none at all, C, POSIX, ISO-8859-1 or -15, EUC-JP, one the machine has not
// generated, UTF-8 ones), on each path the box takes: SDL's own X11 box, which draws in the
// encoding its environment names, and zenity, which reads its arguments in its locale's. OK ends
// the viewer with status 0 on each.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "e2e_checks.h"
#include "nested_weston.h"
#include "shell.h"
#include "viewer_process.h"

namespace {

constexpr const char* BoxText = "GLSL wird nicht unterst\xC3\xBCtzt.";

// Locales made for the test with localedef in a folder of its own, which the viewer finds through
// LOCPATH: the machine's own locales and settings stay as they are. (C.UTF-8, which the viewer
// turns to, is built into the C library.)
class PrivateLocales {
 public:
  PrivateLocales() {
    struct Source {
      const char* Name;
      const char* Definition;  // localedef's -i
      const char* Charmap;     // and -f
    };
    const Source sources[] = {{"de_DE.UTF-8", "de_DE", "UTF-8"},
                              {"de_DE.ISO-8859-1", "de_DE", "ISO-8859-1"},
                              {"de_DE@euro", "de_DE@euro", "ISO-8859-15"},
                              {"ja_JP.EUC-JP", "ja_JP", "EUC-JP"},
                              {"tr_TR.UTF-8", "tr_TR", "UTF-8"}};
    for (const Source& source : sources)
      Made[source.Name] =
          RunCommand("localedef -i " + std::string(source.Definition) + " -f " + source.Charmap +
                     " " + Quoted(Folder.Path + "/" + source.Name) + " >/dev/null 2>&1")
              .Status == 0;
  }
  bool Has(const std::string& name) const { return Made.at(name); }

  TemporaryFolder Folder{"locales"};

 private:
  std::map<std::string, bool> Made;
};

struct LocaleCase {
  const char* Name;
  std::vector<std::string> Variables;  // over an environment without any locale variable
  std::vector<std::string> Needs;      // locales the case makes
};

const LocaleCase Locales[] = {
    {"NoLocaleAtAll", {}, {}},
    {"C", {"LANG=C"}, {}},
    {"PosixForAll", {"LC_ALL=POSIX"}, {}},
    {"CForAllOverAUtf8Language", {"LANG=de_DE.UTF-8", "LC_ALL=C"}, {"de_DE.UTF-8"}},
    {"EucJp", {"LANG=ja_JP.EUC-JP"}, {"ja_JP.EUC-JP"}},
    // Falls back to C.
    {"NotGenerated", {"LANG=fr_CA.UTF-8"}, {}},
    {"Iso8859_15", {"LANG=de_DE@euro"}, {"de_DE@euro"}},
    {"Iso8859_1", {"LANG=de_DE.ISO-8859-1"}, {"de_DE.ISO-8859-1"}},
    {"Utf8", {"LANG=de_DE.UTF-8"}, {"de_DE.UTF-8"}},
    {"TurkishUtf8", {"LANG=tr_TR.UTF-8"}, {"tr_TR.UTF-8"}},
    {"Utf8CharacterTypeAlone", {"LC_CTYPE=de_DE.UTF-8"}, {"de_DE.UTF-8"}},
};

void PrintTo(const LocaleCase& locale, std::ostream* out) { *out << locale.Name; }

std::string CaseName(const testing::TestParamInfo<LocaleCase>& info) { return info.param.Name; }

// The locale variables of the case, the others removed, with the test's locales on LOCPATH.
std::vector<std::string> LocaleEnvironment(const std::string& folder,
                                           const std::vector<std::string>& variables) {
  std::vector<std::string> environment = {
      "LANG=", "LC_ALL=", "LC_CTYPE=", "LANGUAGE=", "LOCPATH=" + folder};
  environment.insert(environment.end(), variables.begin(), variables.end());
  return environment;
}

class BoxInEveryLocale : public testing::TestWithParam<LocaleCase> {
 public:
  static void SetUpTestSuite() { Made = std::make_unique<PrivateLocales>(); }
  static void TearDownTestSuite() { Made.reset(); }

 protected:
  void SetUp() override {
    for (const std::string& name : GetParam().Needs)
      if (!Made->Has(name)) GTEST_SKIP() << "localedef made no " << name;
  }

  static std::vector<std::string> Environment(const std::vector<std::string>& base) {
    std::vector<std::string> environment = base;
    for (const std::string& variable : LocaleEnvironment(Made->Folder.Path, GetParam().Variables))
      environment.push_back(variable);
    return environment;
  }

  static std::unique_ptr<PrivateLocales> Made;
};

std::unique_ptr<PrivateLocales> BoxInEveryLocale::Made;

// The box's pixels, as SDL draws it on an X server without GLX, once drawn: the same in two grabs
// in a row and not a single colour, or, where a box is expected, as soon as it matches that;
// Return on it must then end the viewer with status 0.
struct BoxGrab {
  int Width = 0;
  Image Pixels;
};

bool AllOneColour(const Image& image) {
  return std::ranges::all_of(image, [&](const Rgb& pixel) { return pixel == image.front(); });
}

BoxGrab BoxOnX11(const PrivateXServer& server, const std::vector<std::string>& environment,
                 const Image& expected = {}) {
  ViewerProcess viewer(
      {.Environment = environment, .IsMainWindow = MessageBoxTitled("Mandelbrot Viewer")});
  const WindowId box = viewer.WaitForWindow(WaitLimit(20));
  if (box == 0) {
    ADD_FAILURE() << "no warning box on " << server.Display << "; standard error:\n"
                  << viewer.Stderr();
    return {};
  }
  const auto [width, height] = WindowSize(box);
  BoxGrab grab{width, {}};
  Eventually(
      [&, width = width, height = height] {
        Image last = std::exchange(grab.Pixels, GrabWindow(box, width, height));
        if (!expected.empty()) return ShareMatching(grab.Pixels, expected) == 1.0;
        return grab.Pixels == last && !AllOneColour(grab.Pixels);
      },
      5);
  Focus(box);
  EXPECT_EQ(viewer.SendAndWaitForExit("key Return", WaitLimit(20)), 0) << viewer.Stderr();
  return grab;
}

// SDL's own X11 box: an X server without GLX, and neither zenity nor kdialog on PATH.
class X11BoxInEveryLocale : public BoxInEveryLocale {
 public:
  static void SetUpTestSuite() {
    BoxInEveryLocale::SetUpTestSuite();
    Server = std::make_unique<PrivateXServer>("1024x768x24",
                                              std::vector<std::string>{"-extension", "GLX"});
    NoPrograms = std::make_unique<TemporaryFolder>("no-zenity");
  }
  static void TearDownTestSuite() {
    NoPrograms.reset();
    Server.reset();
    BoxInEveryLocale::TearDownTestSuite();
  }

 protected:
  static std::vector<std::string> Base() {
    return {"DISPLAY=" + Server->Display,
            "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "PATH=" + NoPrograms->Path};
  }

  // The box in C.UTF-8, where SDL draws the text whole as it stands.
  static const BoxGrab& Whole() {
    static const BoxGrab whole = [] {
      std::vector<std::string> environment = Base();
      for (const std::string& variable : LocaleEnvironment(Made->Folder.Path, {"LC_ALL=C.UTF-8"}))
        environment.push_back(variable);
      return BoxOnX11(*Server, environment);
    }();
    return whole;
  }

  static std::unique_ptr<PrivateXServer> Server;
  static std::unique_ptr<TemporaryFolder> NoPrograms;
};

std::unique_ptr<PrivateXServer> X11BoxInEveryLocale::Server;
std::unique_ptr<TemporaryFolder> X11BoxInEveryLocale::NoPrograms;

TEST_P(X11BoxInEveryLocale, ShowsTheWholeTextAndReturnEndsWithStatusZero) {
  const DisplayOverride lookThere(Server->Display);
  ASSERT_FALSE(Whole().Pixels.empty());
  // SDL makes its box at least 200 pixels wide: wide enough for the text cut at the "ü" (as C
  // would show it), not for the whole.
  ASSERT_GT(Whole().Width, 200) << "the box in C.UTF-8 shows the whole text";
  const BoxGrab box = BoxOnX11(*Server, Environment(Base()), Whole().Pixels);
  ASSERT_FALSE(box.Pixels.empty());
  EXPECT_EQ(box.Width, Whole().Width);
  EXPECT_EQ(ShareMatching(box.Pixels, Whole().Pixels), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Locales, X11BoxInEveryLocale, testing::ValuesIn(Locales), CaseName);

// zenity, which SDL runs for a box over a Wayland window (Weston here, Mesa told to offer no
// fragment shaders): a stand-in on PATH records its arguments and the character set its locale
// gives, and answers as zenity does when OK is pressed. SDL 2.32 first asks for zenity's version
// (which options it takes): the stand-in answers that as Debian 13's zenity does.
class ZenityInEveryLocale : public BoxInEveryLocale {
 public:
  static void SetUpTestSuite() {
    BoxInEveryLocale::SetUpTestSuite();
    Weston = std::make_unique<NestedWeston>(std::vector<int>{1});
    Programs = std::make_unique<TemporaryFolder>("zenity");
    const std::string record = Programs->Path + "/record";
    RunCommand(
        "printf '%s\\n' '#!/bin/sh' '[ \"$1\" = --version ] && echo 4.0.5 && exit 0' "
        "'/usr/bin/locale charmap >" +
        record + ".charmap 2>/dev/null' 'printf \"%s\\0\" \"$@\" >" + record +
        ".arguments' 'echo OK' >" + Programs->Path + "/zenity && chmod +x " + Programs->Path +
        "/zenity");
  }
  static void TearDownTestSuite() {
    Programs.reset();
    Weston.reset();
    BoxInEveryLocale::TearDownTestSuite();
  }

 protected:
  static std::unique_ptr<NestedWeston> Weston;
  static std::unique_ptr<TemporaryFolder> Programs;
};

std::unique_ptr<NestedWeston> ZenityInEveryLocale::Weston;
std::unique_ptr<TemporaryFolder> ZenityInEveryLocale::Programs;

TEST_P(ZenityInEveryLocale, TakesTheWholeTextAsUtf8AndOkEndsWithStatusZero) {
  ASSERT_NE(Weston->Output, 0u);
  const std::string record = Programs->Path + "/record";
  RunCommand("rm -f " + record + ".*");
  std::vector<std::string> base = Weston->SessionEnvironment();
  base.insert(base.end(), {"PATH=" + Programs->Path, "MESA_GL_VERSION_OVERRIDE=1.5",
                           "MESA_EXTENSION_OVERRIDE=-GL_ARB_fragment_shader"});
  ViewerProcess viewer({.Environment = Environment(base)});
  EXPECT_EQ(viewer.WaitForExit(WaitLimit(30)), 0) << viewer.Stderr();
  EXPECT_EQ(viewer.Stderr().find("GLSL"), std::string::npos) << viewer.Stderr();

  const std::string arguments = ReadFile(record + ".arguments");
  ASSERT_FALSE(arguments.empty()) << "zenity never ran; standard error:\n" << viewer.Stderr();
  EXPECT_NE(arguments.find(std::string("--text") + '\0' + BoxText + '\0'), std::string::npos)
      << arguments;
  EXPECT_EQ(ReadFile(record + ".charmap"), "UTF-8\n") << "the locale zenity reads them in";
}

INSTANTIATE_TEST_SUITE_P(Locales, ZenityInEveryLocale, testing::ValuesIn(Locales), CaseName);

}  // namespace
