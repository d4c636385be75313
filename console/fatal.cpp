// Host implementation of the fatal-error screen.
#include "console/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace console::os {

void Fatal(uint32_t foregroundRgba, uint32_t backgroundRgba, const char* message) {
    // Pending standard output goes out first, because the _Exit below is not bound to flush it.
    std::fflush(stdout);
    std::fprintf(stderr, "FATAL ERROR (text %08X on %08X):\n%s\n", static_cast<unsigned>(foregroundRgba),
                 static_cast<unsigned>(backgroundRgba), message != nullptr ? message : "");
    std::fflush(stderr);
    // Ends the process without running atexit handlers or static destructors.
    std::_Exit(kFatalExitStatus);
}

}  // namespace console::os
