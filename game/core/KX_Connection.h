// The game-flow state machine and the game's log.
// Not built yet beyond the log: a shell with its real name.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_Connection {
public:
    enum TERMINATION_REASON : int32_t { TERMINATION_LEVEL_LOAD_FAILED = 102 };

    static void Initialise(bool joinExisting);
    static void Update();
    static bool IsRunning();
    static void Shutdown(int32_t reason);

    // The game's log: a UTF-16 format and its arguments. Texts read from files are passed as arguments,
    // never as the format.
    static void Log(uint32_t flags, const char16_t* format, ...);
    static void Platform_OutputLog(const char16_t* line);
};
