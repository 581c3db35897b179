// A libdecor plugin that crashes as it is loaded, as a broken build of one might.
#include <csignal>

namespace {

[[gnu::constructor]] void CrashOnLoad() { std::raise(SIGSEGV); }

}  // namespace
