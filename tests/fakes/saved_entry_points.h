#pragma once

#include <GL/glew.h>

#include <array>
#include <utility>

// GLEW's shader-object entry points, the ones the view calls, as they were when this was made;
// put back when it goes. Tests point them at fakes or clear them in between.
class SavedEntryPoints {
 public:
  SavedEntryPoints() {
    for (auto& [slot, saved] : Slots) saved = *slot;
  }
  ~SavedEntryPoints() {
    for (auto& [slot, saved] : Slots) *slot = saved;
  }
  SavedEntryPoints(const SavedEntryPoints&) = delete;
  SavedEntryPoints& operator=(const SavedEntryPoints&) = delete;

  // As a driver without the ARB shader extensions leaves them.
  void ClearAll() {
    for (auto& [slot, saved] : Slots) *slot = nullptr;
  }

 private:
  template <typename Fn>
  static std::pair<void**, void*> Slot(Fn& entryPoint) {
    return {reinterpret_cast<void**>(&entryPoint), nullptr};
  }
  std::array<std::pair<void**, void*>, 13> Slots = {Slot(__glewCreateProgramObjectARB),
                                                    Slot(__glewCreateShaderObjectARB),
                                                    Slot(__glewShaderSourceARB),
                                                    Slot(__glewCompileShaderARB),
                                                    Slot(__glewAttachObjectARB),
                                                    Slot(__glewDeleteObjectARB),
                                                    Slot(__glewLinkProgramARB),
                                                    Slot(__glewGetObjectParameterivARB),
                                                    Slot(__glewGetInfoLogARB),
                                                    Slot(__glewUseProgramObjectARB),
                                                    Slot(__glewGetUniformLocationARB),
                                                    Slot(__glewUniform1iARB),
                                                    Slot(__glewUniform1fARB)};
};
