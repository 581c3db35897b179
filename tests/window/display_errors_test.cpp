// How the real platform layer meets X errors once SDL has come and gone: SDL puts back the
// handler it found at its start, and reads the errors of its own last requests only then.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>

#include "platform/display_errors.h"
#include "platform/sdl_platform.h"

// After gtest, whose names Xlib's macros (None, Bool) would replace.
#include <X11/Xlib.h>
#include <X11/Xlibint.h>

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

// A request of the extension with a minor code it does not have, which the server answers with
// BadRequest on the extension's major code.
void SendUnknownRequest(Display* x, const char* extension) {
  int major = 0, firstEvent = 0, firstError = 0;
  if (!XQueryExtension(x, extension, &major, &firstEvent, &firstError)) std::exit(2);
  LockDisplay(x);
  auto* request = static_cast<xReq*>(_XGetRequest(x, 0, sz_xReq));
  request->reqType = static_cast<CARD8>(major);
  request->data = 255;
  UnlockDisplay(x);
}

struct RefusalCase {
  const char* Name;
  int OtherErrors;  // of XInput's requests (as SDL's touch selection gets) before GLX's
  bool GlxError;
  const char* Refusal;
};

void PrintTo(const RefusalCase& refusalCase, std::ostream* out) { *out << refusalCase.Name; }

class WhileTheOpenGlWindowIsMade : public testing::TestWithParam<RefusalCase> {};

// What the catch keeps is written to standard error by a fresh process: the refusal, once kept,
// stays for the life of the program.
TEST_P(WhileTheOpenGlWindowIsMade, OnlyAnErrorOfGlxRefusesOpenGlHoweverManyOthersCameFirst) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        platform::HandleDisplayErrors();
        Display* x = XOpenDisplay(nullptr);
        {
          const platform::OpenGlRefusalCatch refusal;
          for (int i = 0; i < GetParam().OtherErrors; ++i) SendUnknownRequest(x, "XInputExtension");
          if (GetParam().GlxError) SendUnknownRequest(x, "GLX");
          XSync(x, False);
        }
        std::fprintf(stderr, "refusal: [%s]", platform::OpenGlRefusal());
        std::exit(0);
      },
      testing::ExitedWithCode(0), GetParam().Refusal);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, WhileTheOpenGlWindowIsMade,
    testing::Values(RefusalCase{"GlxAlone", 0, true, R"(^refusal: \[Bad\w+ .*\]$)"},
                    RefusalCase{"GlxAfterNineOthers", 9, true, R"(^refusal: \[Bad\w+ .*\]$)"},
                    RefusalCase{"OthersAlone", 9, false, R"(^refusal: \[\]$)"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.Name); });

}  // namespace
