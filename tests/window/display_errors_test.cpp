// How the real platform layer meets X errors once SDL has come and gone: SDL puts back the
// handler it found at its start, and reads the errors of its own last requests only then.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "platform/sdl_platform.h"

// After gtest, whose names Xlib's macros (None, Bool) would replace.
#include <X11/Xlib.h>

namespace {

struct ErrorCase {
  const char* Name;
  void (*Request)(Display*, Window gone);
  int ExitCode;
  const char* Stderr;
};

void PrintTo(const ErrorCase& errorCase, std::ostream* out) { *out << errorCase.Name; }

void SendEventTo(Display* x, Window gone) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = gone;
  event.xclient.format = 32;
  XSendEvent(x, gone, False, NoEventMask, &event);
}

void Map(Display* x, Window gone) { XMapWindow(x, gone); }

class AfterSdlHasClosed : public testing::TestWithParam<ErrorCase> {};

// The request is made from a connection of this process on a window that no longer exists.
TEST_P(AfterSdlHasClosed, AnErrorEndsTheProgramUnlessAnEventWentToAWindowThatIsGone) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, SDL never started in it
  EXPECT_EXIT(
      {
        { const platform::SdlPlatform desktop; }
        Display* x = XOpenDisplay(nullptr);
        const Window gone = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
        XDestroyWindow(x, gone);
        GetParam().Request(x, gone);
        XSync(x, False);
        std::exit(0);
      },
      testing::ExitedWithCode(GetParam().ExitCode), GetParam().Stderr);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, AfterSdlHasClosed,
    testing::Values(ErrorCase{"SendEvent", SendEventTo, 0, "^$"},
                    ErrorCase{"MapWindow", Map, 1, "BadWindow.*\n.*X_MapWindow"}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.Name); });

}  // namespace
