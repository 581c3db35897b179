#pragma once

#include <cstdlib>

#include "platform/platform.h"

// Passes every call on to another platform; a test or measurement derives from it and overrides
// the calls it watches or scripts.
class ForwardingPlatform : public platform::Platform {
 public:
  explicit ForwardingPlatform(platform::Platform& inner) : Inner(inner) {}

  void OpenDisplay(int width, int height, int depth, int refresh, int flags) override {
    Inner.OpenDisplay(width, height, depth, refresh, flags);
  }
  int KeyHit(int key) override { return Inner.KeyHit(key); }
  int MouseHit(int button) override { return Inner.MouseHit(button); }
  int MouseX() override { return Inner.MouseX(); }
  int MouseY() override { return Inner.MouseY(); }
  bool CloseRequested() override { return Inner.CloseRequested(); }
  void Present(int sync) override { Inner.Present(sync); }
  void CreateTimer(int rate) override { Inner.CreateTimer(rate); }
  void WaitTimer() override { Inner.WaitTimer(); }
  void ShowWarning(const char* text) override { Inner.ShowWarning(text); }
  [[noreturn]] void End() override {
    Inner.End();
    std::abort();  // not reached; GCC does not carry noreturn through a virtual call
  }

 protected:
  platform::Platform& Inner;
};
