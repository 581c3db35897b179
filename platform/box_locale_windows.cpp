#include "platform/box_locale.h"

namespace platform {

// Windows' box takes the text as UTF-16, which SDL converts from UTF-8 whatever the locale.
Utf8LocaleForBox::Utf8LocaleForBox() = default;
Utf8LocaleForBox::~Utf8LocaleForBox() = default;

}  // namespace platform
