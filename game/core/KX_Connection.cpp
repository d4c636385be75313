#include "game/core/KX_Connection.h"

#include <cstdarg>

#include "engine/core/Tavik_PrintfToBfr.h"

void KX_Connection::Initialise(bool /*joinExisting*/) {}
void KX_Connection::Update() {}
bool KX_Connection::IsRunning() { return false; }
void KX_Connection::Shutdown(int32_t /*reason*/) {}

void KX_Connection::Log(uint32_t /*flags*/, const char16_t* format, ...) {
    char16_t line[256];
    va_list arguments;
    va_start(arguments, format);
    Tavik_PrintfToBfr(line, format, arguments, 256, true);
    va_end(arguments);
    Platform_OutputLog(line);
}
