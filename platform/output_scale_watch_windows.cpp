// Windows tells SDL of a scale change itself: there is nothing to watch.
#include "platform/output_scale_watch.h"

namespace platform {

void OutputScaleWatch::Start(SDL_Window* /*window*/) {}
void OutputScaleWatch::Stop() {}
bool OutputScaleWatch::Dispatch() { return false; }

}  // namespace platform
