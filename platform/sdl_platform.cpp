#include "platform/sdl_platform.h"

#include "platform/box_locale.h"
#include "platform/desktop_scale.h"
#include "platform/display_errors.h"
#include "platform/ending_signals.h"
#include "platform/gl_attributes.h"
#include "platform/video_driver.h"
#include "platform/warning_box.h"
#include "platform/window_manager_hints.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

namespace {

// Why Wayland gave no window, once the program fell back from it to X11: a failed start then says
// what failed on each.
std::string WaylandFailure;

void ReportWaylandFailure() {
  if (!WaylandFailure.empty())
    std::fprintf(stderr, "mandelbrot-viewer: cannot open a window on Wayland: %s\n",
                 WaylandFailure.c_str());
}

[[noreturn]] void FailNoDisplay(const char* reason) {
  ReportWaylandFailure();
  std::fprintf(stderr, "mandelbrot-viewer: cannot open a window%s: %s\n",
               WaylandFailure.empty() ? "" : " on X11", reason);
  SDL_Quit();
  std::exit(1);
}

// SDL falls back to drivers that show nothing when no display is reachable; a window nobody
// can see is no window, unless such a driver was asked for by name.
bool IsInvisibleDriver(const char* driver) {
  return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

bool IsCurrentDriver(const char* name) {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, name) == 0;
}

bool DriverRequested(const char* driver) {
  const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  return hint != nullptr && std::strstr(hint, driver) != nullptr;
}

// Whether SDL started on a driver that shows something, or on one asked for by name.
bool ReachedADisplay(int started) {
  const char* driver = SDL_GetCurrentVideoDriver();
  return started == 0 && driver != nullptr &&
         (!IsInvisibleDriver(driver) || DriverRequested(driver));
}

// Whether DISPLAY names an X server of this machine whose socket is there (":0", ":1.0",
// "unix:2"): one that runs, if perhaps not taking connections this moment.
bool LocalX11SocketExists() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr) return false;
  std::string_view name = display;
  if (name.starts_with("unix:")) name.remove_prefix(4);
  if (!name.starts_with(':')) return false;
  const std::string_view number = name.substr(1, name.find('.') - 1);
  if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos)
    return false;
  return access(("/tmp/.X11-unix/X" + std::string(number)).c_str(), F_OK) == 0;
}

// An X server refuses connections for a moment as it resets, as Xvfb and Xorg do whenever their
// last client leaves (unless started with -noreset); on a loaded machine that moment outlasts
// SDL's one try. X11 is tried again until the server takes the connection, within a bound.
int RetryX11() {
  constexpr auto Bound = std::chrono::seconds(10);
  constexpr Uint32 PauseMs = 50;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
  const auto deadline = std::chrono::steady_clock::now() + Bound;
  for (;;) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER) == 0) return 0;
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    SDL_Delay(PauseMs);
  }
}

// The program's choice of X11 alone (a session without Wayland) failed: no display answered.
bool ProgramChoseX11Alone(bool programChose) {
  const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  return programChose && hint != nullptr && std::strcmp(hint, "x11") == 0;
}

// The display as its user names it.
std::string DisplayName() {
  const bool x11 = IsCurrentDriver("x11");
  const char* name = std::getenv(x11 ? "DISPLAY" : "WAYLAND_DISPLAY");
  if (x11) return std::string("the X display ") + (name != nullptr ? name : "");
  if (IsCurrentDriver("wayland"))
    return std::string("the Wayland display ") +
           (name != nullptr && *name != '\0' ? name : "wayland-0");
  return std::string("SDL's ") + SDL_GetCurrentVideoDriver() + " driver";
}

// Long enough for a compositor over a slow link, or a machine so loaded that it takes seconds to
// load the OpenGL driver, which SDL does as it makes the window.
constexpr int ShowSeconds = 10;

// The name of the menu entry, mandelbrot-viewer.desktop, by which the desktop knows the window:
// X11's WM_CLASS and Wayland's app id, which SDL 2 takes from these variables (the Wayland one
// first) or else from the executable's name.
constexpr const char* DesktopId = "mandelbrot-viewer";

}  // namespace

SdlPlatform::SdlPlatform() {
  // On Windows: the process is per-monitor DPI aware (as its manifest says too), and SDL keeps
  // window sizes and pointer positions in the desktop's units, scaling them by each monitor's DPI.
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_SCALING, "1");
  // On Wayland the window is 800 x 600 units at every scale; sdl2-compat (SDL 2's API over SDL 3)
  // would make it that many pixels instead, setting this hint as SDL starts, over any of normal
  // priority. Classic SDL 2 knows no such hint.
  if (std::getenv("SDL_VIDEO_WAYLAND_SCALE_TO_DISPLAY") == nullptr)
    SDL_SetHintWithPriority("SDL_VIDEO_WAYLAND_SCALE_TO_DISPLAY", "0", SDL_HINT_OVERRIDE);
  if (std::getenv("SDL_VIDEO_WAYLAND_WMCLASS") == nullptr)
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", DesktopId, 0);
  HandleDisplayErrors();
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  EndOnSignals();
  Driver = ChooseVideoDriver();
  int started = 0;
  {
    const X11RestartOnCrash restart(Driver.ProgramChose);
    started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER);
  }
  if (Driver.ProgramChose && !ReachedADisplay(started) && LocalX11SocketExists())
    started = RetryX11();
  if (started != 0 && !ProgramChoseX11Alone(Driver.ProgramChose)) FailNoDisplay(SDL_GetError());
  if (!ReachedADisplay(started))
    FailNoDisplay("no display could be reached (check DISPLAY or WAYLAND_DISPLAY)");
  TimerEventType = SDL_RegisterEvents(1);
}

SdlPlatform::~SdlPlatform() { CloseDisplay(); }

void SdlPlatform::OpenDisplay(int width, int height, int depth, int /*refresh*/, int flags) {
  OpenWindow(width, height, depth, flags);
  // An OpenGL window that Wayland cannot give (no EGL for it, say) the session's X server may.
  if (!HasOpenGl() && SwitchFromWaylandToX11()) OpenWindow(width, height, depth, flags);
  if (!HasOpenGl()) ReportNoOpenGl();
  SetSwapInterval(0);
  WatchVisibility();
  if (Window != nullptr) {
    OutputScales.Start(Window);
    MendWindowManagerHints(Window);
    SDL_ShowWindow(Window);
  }
  RefreshGeometry();
  PumpEvents();
  // Presses made while the window was coming up do not count; a close request does.
  Input.ClearHits();
}

void SdlPlatform::OpenWindow(int width, int height, int depth, int flags) {
  SDL_ClearError();
  RequestGlAttributes(flags);
  // Wayland and Windows scale the window through SDL; on X11 the window takes the desktop's
  // scale in pixels here, and the pointer is mapped back into units.
  const double scale = IsCurrentDriver("x11") ? ReadX11DesktopScale() : 1;
  Geometry.Units = {width, height};
  const int windowWidth = ScaledSize(width, scale), windowHeight = ScaledSize(height, scale);
  const Uint32 mode = depth == 0 ? 0 : SDL_WINDOW_FULLSCREEN;
  // Shown once its visibility is watched (OpenDisplay). SDL 2.26 drops the size limits set below
  // on a Wayland window made hidden, where the frame watch needs no head start.
  const Uint32 shown = IsCurrentDriver("wayland") ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
  // SDL holds a fixed-size Wayland window at its size whatever the compositor says, even where
  // the compositor gives it the whole output (cage, phoc): the buffers would not fill the window.
  // Resizable, but between equal limits, it still floats on tiling desktops (set below), and SDL
  // takes the size the compositor gives it when it is maximized.
  const Uint32 sized = IsCurrentDriver("wayland") ? SDL_WINDOW_RESIZABLE : 0;
  const OpenGlRefusalCatch refusal;
  if (IsCurrentDriver("wayland")) ArmShowDeadline(ShowSeconds, Driver.ProgramChose);
  Window = SDL_CreateWindow(ProgramTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            windowWidth, windowHeight,
                            SDL_WINDOW_OPENGL | shown | sized | SDL_WINDOW_ALLOW_HIGHDPI | mode);
  DisarmShowDeadline();
  if (Window == nullptr) return;
  SDL_version version;
  SDL_GetVersion(&version);
  Input.Span = FingerSpanOf(version, SDL_GetCurrentVideoDriver());
  // A window whose least and greatest sizes are equal floats on tiling desktops. SDL says so on
  // X11, but not to every Wayland compositor (SDL 2.26 on sway); before the first frame maps it.
  if (IsCurrentDriver("wayland")) {
    if (!Driver.WindowMayShrink) SDL_SetWindowMinimumSize(Window, windowWidth, windowHeight);
    SDL_SetWindowMaximumSize(Window, windowWidth, windowHeight);
  }
  GlContext = SDL_GL_CreateContext(Window);
  if (GlContext != nullptr) SDL_GL_MakeCurrent(Window, GlContext);
}

bool SdlPlatform::HasOpenGl() const {
  return Window != nullptr && GlContext != nullptr && *OpenGlRefusal() == '\0';
}

// The display works but gives no OpenGL (a server without GLX, one that refuses the indirect
// context that libGL falls back to when no driver loads): the user learns why, and the program
// carries on without a window or context, so that its shader check shows its warning box.
void SdlPlatform::ReportNoOpenGl() {
  // SDL's words where it failed, else the X server's (a refusal SDL did not notice).
  const char* reason = Window != nullptr && GlContext != nullptr ? OpenGlRefusal() : SDL_GetError();
  if (*reason == '\0') reason = "no OpenGL context";
  ReportWaylandFailure();
  std::fprintf(stderr, "mandelbrot-viewer: no OpenGL on %s: %s\n", DisplayName().c_str(), reason);
  // A window that can show nothing would only stand behind the box.
  CloseWindow();
}

// Only where the program chose Wayland: a driver the user asked for stays.
bool SdlPlatform::SwitchFromWaylandToX11() {
  if (!Driver.ProgramChose || !IsCurrentDriver("wayland")) return false;
  const char* reason = SDL_GetError();
  WaylandFailure = *reason != '\0' ? reason : "no OpenGL window";
  CloseWindow();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // As the program's first choice, over an empty SDL_VIDEODRIVER.
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  FailNoDisplay(SDL_GetError());
}

// Where the desktop scales windows the drawable has more pixels than the window has units (twice
// as many each way at scale 2), and it changes when the window moves to a monitor of another
// scale; a window manager may also give the window another size than it asked for (tiled, full
// screen). The viewport covers the picture's every pixel, while the projection, set once in
// window units, stays as it is; the bands beside the picture keep the clear colour.
void SdlPlatform::RefreshGeometry() {
  if (Window == nullptr) return;
  Size window, drawable;
  SDL_GetWindowSize(Window, &window.Width, &window.Height);
  SDL_GL_GetDrawableSize(Window, &drawable.Width, &drawable.Height);
  Input.Window = window;  // the size touches are fractions of
  Input.Units = Geometry.Units;
  const WindowGeometry fitted = FitWindow(Geometry.Units, window, drawable);
  if (fitted == Geometry) return;
  Geometry = fitted;
  if (GlContext == nullptr) return;
  const PixelRect& picture = Geometry.Picture;
  // GL counts rows from the bottom.
  glViewport(picture.X, drawable.Height - picture.Y - picture.Height, picture.Width,
             picture.Height);
}

void SdlPlatform::Handle(const SDL_Event& event) {
  if (event.type == SDL_QUIT) ExitIfDisplayLost(Window);
  ApplyEvent(Input, event, TimerEventType);
}

void SdlPlatform::PumpEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) Handle(event);
  if (OutputScales.Dispatch())
    while (SDL_PollEvent(&event)) Handle(event);  // the new size SDL sent for the new scale
  if (std::exchange(Input.WindowResized, false)) RefreshGeometry();
}

int SdlPlatform::KeyHit(int key) {
  PumpEvents();
  if (key < 0 || key >= static_cast<int>(Input.KeyHits.size())) return 0;
  return std::exchange(Input.KeyHits[key], 0);
}

int SdlPlatform::MouseHit(int button) {
  PumpEvents();
  if (button < 0 || button >= static_cast<int>(Input.ButtonHits.size())) return 0;
  return std::exchange(Input.ButtonHits[button], 0);
}

int SdlPlatform::MouseX() {
  PumpEvents();
  return UnitOfPointerX(Geometry, Input.MouseX);
}

int SdlPlatform::MouseY() {
  PumpEvents();
  return UnitOfPointerY(Geometry, Input.MouseY);
}

bool SdlPlatform::CloseRequested() {
  PumpEvents();
  return std::exchange(Input.CloseRequested, false);
}

// The input the frame loop acts on while the window is hidden.
bool SdlPlatform::QuitPending() const {
  return Input.CloseRequested || Input.KeyHits[EscapeKey] > 0;
}

void SdlPlatform::Present(int sync) {
  if (sync != SwapInterval) SetSwapInterval(sync);
  Frames.BeforeSwap();
  SDL_GL_SwapWindow(Window);
  Frames.AfterSwap(SDL_GetTicks64());
}

void SdlPlatform::SetSwapInterval(int sync) {
  SDL_GL_SetSwapInterval(sync);  // may fail where the driver offers no control; that is fine
  SwapInterval = sync;
}

// What the desktop tells of the window being seen: SDL's and X11's events, Wayland's frames. An
// X11 window is still hidden here: the server tells whether it is covered only as it maps it.
void SdlPlatform::WatchVisibility() {
  if (Window == nullptr) return;
  WatchWindowSystemEvents(Window);
  Frames.Start(Window);
}

// Dispatches the compositor's answers to frame requests (Wayland) and records in the visibility
// whether they stopped coming; a connection that failed ends the viewer as a lost display.
void SdlPlatform::UpdateVisibilityFromFrames() {
  if (!Frames.DispatchAnswers()) ExitIfDisplayLost(Window);
  Input.Visibility.FramesUnanswered = Frames.Unanswered(SDL_GetTicks64());
}

void SdlPlatform::ShowWarning(const char* text) {
  const bool noOpenGl = Window == nullptr;
  if (!ShowBox(text)) EndWithoutBox(text, noOpenGl);
}

bool SdlPlatform::ShowBox(const char* text) {
  const Utf8LocaleForBox boxLocale;
  WarningBox box(text, Window);
  if (SDL_ShowMessageBox(&box.Data, nullptr) == 0) return true;
  if (IsCurrentDriver("wayland")) {
    // Over a Wayland window SDL draws a box only through zenity. Its X11 box it draws on the
    // session's X server (XWayland), but with Wayland still open it would place that box by the
    // Wayland screen's data read as X11's: the window gives way to the box.
    CloseWindow();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // With video closed SDL 2.32 tries only the boxes of the drivers the hint names, and the user
    // may have named Wayland alone.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    box.Data.window = nullptr;
    return SDL_ShowMessageBox(&box.Data, nullptr) == 0;
  }
  return false;
}

// Where no box can be drawn (the bare console, an X server without core fonts) the user has the
// line that says why, and a failure: without OpenGL that line is out already.
void SdlPlatform::EndWithoutBox(const char* text, bool noOpenGl) {
  if (!noOpenGl) std::fprintf(stderr, "mandelbrot-viewer: %s\n", text);
  CloseDisplay();
  std::exit(1);
}

void SdlPlatform::End() {
  CloseDisplay();
  std::exit(0);
}

void SdlPlatform::CloseDisplay() {
  if (TimerId != 0) SDL_RemoveTimer(TimerId);
  TimerId = 0;
  CloseWindow();
  SDL_Quit();
}

void SdlPlatform::CloseWindow() {
  Frames.Stop();
  ReleaseGlContext();
  if (GlContext != nullptr) SDL_GL_DeleteContext(GlContext);
  if (Window != nullptr) SDL_DestroyWindow(Window);
  // Only once the window is gone: the compositor names the watch's outputs to the window too.
  OutputScales.Stop();
  GlContext = nullptr;
  Window = nullptr;
}

// Where the X server refused the making current that libGL had done already (x2go's agent), SDL
// gives no context and deletes the one it made, which libGL keeps current and answers from;
// released here, nothing later finds a context the program was refused.
void SdlPlatform::ReleaseGlContext() {
  if (Window != nullptr) SDL_GL_MakeCurrent(Window, nullptr);
}

}  // namespace platform
