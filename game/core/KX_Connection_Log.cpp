// The game's log: one formatted line per call, handed to the platform half (which outputs nothing on
// this console).
#include "game/core/KX_Connection.h"

#include <cstdarg>

#include "engine/core/Tavik_PrintfToBfr.h"

void KX_Connection::Log(uint32_t flags, const char16_t* format, ...) {
    if ((flags & 0x7u) == 0) {
        return;
    }
    char16_t line[kLogLength];
    va_list arguments;
    va_start(arguments, format);
    Tavik_PrintfToBfr(line, format, arguments, kLogLength, true);
    va_end(arguments);
    Platform_OutputLog(line);
}
