// Host stand-in for the console's disc drive library.
#pragma once

#include <cstdint>

namespace console::disc {

// Starts the drive library.
void Init();
bool IsInitialised();

// The drive's answer to a disc check: 1 when a readable disc is in the drive.
int32_t CheckDisk();

}  // namespace console::disc
