// Host stand-in for the console's fatal-error screen: the message the console would show on its own
// screen, in its own colours, before it stops for good.
#pragma once

#include <cstdint>

namespace console::os {

// Exit status of a fatal stop, apart from a panic's (1) and a normal end (0).
constexpr int kFatalExitStatus = 2;

// Shows the message (on the host: standard error, with the colours named) and ends the process with
// kFatalExitStatus. Colours are RGBA words. Never returns.
[[noreturn]] void Fatal(uint32_t foregroundRgba, uint32_t backgroundRgba, const char* message);

}  // namespace console::os
