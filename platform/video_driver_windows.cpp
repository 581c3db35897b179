#include "platform/video_driver.h"

namespace platform {

bool ChooseVideoDriver() { return false; }

}  // namespace platform
