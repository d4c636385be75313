// Host stand-in for the console's fatal-error screen: the message the console would show on its own
// screen, in its own colours, before it stops for good.
#pragma once

#include <cstdint>

namespace console::os {

// Exit status of a fatal stop: like a panic's, the game could not go on with what it was asked to do
// (2 is kept for a command line the program cannot start with).
constexpr int kFatalExitStatus = 1;

// Shows the message (on the host: standard error, with the colours named) and ends the process with
// kFatalExitStatus. Colours are RGBA words. Never returns.
[[noreturn]] void Fatal(uint32_t foregroundRgba, uint32_t backgroundRgba, const char* message);

}  // namespace console::os
