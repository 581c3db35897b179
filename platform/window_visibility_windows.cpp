// Windows reports a minimized window to SDL, which passes it on as a window event; there is no
// more to watch.
#include "platform/window_visibility.h"

namespace platform {

void ApplyWindowSystemEvent(WindowVisibility& /*visibility*/, const SDL_SysWMmsg& /*message*/) {}
void WatchWindowSystemEvents(SDL_Window* /*window*/) {}

void FrameWatch::Start(SDL_Window* /*window*/) {}
void FrameWatch::Stop() {}
void FrameWatch::BeforeSwap() {}
void FrameWatch::AfterSwap(std::uint64_t /*nowMs*/) {}
void FrameWatch::WaitForCompositor() {}
bool FrameWatch::Unanswered(std::uint64_t /*nowMs*/) { return false; }
void FrameWatch::Answered(void* /*watch*/, wl_callback* /*callback*/, std::uint32_t /*time*/) {}

}  // namespace platform
