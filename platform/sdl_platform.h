#pragma once

#include <atomic>
#include <cstdint>

#include "platform/frame_watch.h"
#include "platform/input_state.h"
#include "platform/output_scale_watch.h"
#include "platform/platform.h"
#include "platform/tick_schedule.h"
#include "platform/video_driver.h"
#include "platform/window_geometry.h"

struct SDL_Window;
union SDL_Event;

namespace platform {

// The desktop through SDL2: X11 or Wayland window, legacy OpenGL context, SDL timer.
class SdlPlatform final : public Platform {
 public:
  SdlPlatform();  // initialises SDL's video; exits with status 1 when there is no display
  ~SdlPlatform() override;

  void OpenDisplay(int width, int height, int depth, int refresh, int flags) override;
  int KeyHit(int key) override;
  int MouseHit(int button) override;
  int MouseX() override;
  int MouseY() override;
  bool CloseRequested() override;
  void Present(int sync) override;
  void CreateTimer(int rate) override;
  void WaitTimer() override;
  void ShowWarning(const char* text) override;
  [[noreturn]] void End() override;

 private:
  void OpenWindow(int width, int height, int depth, int flags);
  [[nodiscard]] bool SwitchFromWaylandToX11();
  [[nodiscard]] bool HasOpenGl() const;
  void ReportNoOpenGl();
  void Handle(const SDL_Event& event);
  void PumpEvents();
  void CloseDisplay();
  void CloseWindow();
  void ReleaseGlContext();
  // Shows the warning box on whichever path the display offers; false where none could show.
  [[nodiscard]] bool ShowBox(const char* text);
  [[noreturn]] void EndWithoutBox(const char* text, bool noOpenGl);
  void SetSwapInterval(int sync);
  void RefreshGeometry();
  void WatchVisibility();
  void UpdateVisibilityFromFrames();
  [[nodiscard]] bool QuitPending() const;
  // The frame timer and its waits (frame_timer.cpp).
  void WaitForTick();
  void WaitForEvent();
  void WaitForWaylandEvent();
  static std::uint32_t PushTick(std::uint32_t interval, void* platform);

  VideoDriverChoice Driver;
  SDL_Window* Window = nullptr;
  void* GlContext = nullptr;
  int SwapInterval = -1;
  // The window as the program sees it, as the desktop sized it and as it is drawn.
  WindowGeometry Geometry;
  int TimerId = 0;
  std::uint32_t TimerEventType = 0;
  TickSchedule Schedule;
  std::atomic<bool> TicksPaused = false;  // while the window is hidden
  InputState Input;
  FrameWatch Frames;
  OutputScaleWatch OutputScales;
};

}  // namespace platform
