// Windows reports a minimized window to SDL, which passes it on as a window event: there is no
// frame to watch.
#include "platform/frame_watch.h"

namespace platform {

void FrameWatch::Start(SDL_Window* /*window*/) {}
void FrameWatch::Stop() {}
void FrameWatch::BeforeSwap() {}
void FrameWatch::AfterSwap(std::uint64_t /*nowMs*/) {}
bool FrameWatch::ReadCompositorEvents() { return true; }
bool FrameWatch::DispatchAnswers() { return true; }
bool FrameWatch::Unanswered(std::uint64_t /*nowMs*/) const { return false; }

}  // namespace platform
