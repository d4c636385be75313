// The game's log: one formatted line per call, handed to the platform half (which outputs nothing on
// this console).
#include "game/core/KX_Connection.h"

#include <cstdarg>

#include "engine/core/Tavik_PrintfToBfr.h"
#include "engine/core/Tavik_Time_System.h"

bool KX_Connection::s_bLogfileCleared = false;

namespace {

void CopyText(char16_t* destination, uint32_t capacity, const char16_t* source) {
    uint32_t index = 0;
    for (; source != nullptr && index + 1 < capacity && source[index] != 0; ++index) {
        destination[index] = source[index];
    }
    destination[index] = 0;
}

}  // namespace

void KX_Connection::Log(uint32_t flags, const char16_t* format, ...) {
    if ((flags & kLogOutputFlags) == 0) {
        return;
    }
    char16_t line[kLogLength];
    line[0] = 0;
    uint32_t used = 0;
    if ((flags & kLogFlagTimeStamp) != 0) {
        // The date and time strings share the time system's buffers: each is copied before the next.
        char16_t date[Tavik_Time_System::DATE_BUFFER_SIZE];
        char16_t time[Tavik_Time_System::TIME_BUFFER_SIZE];
        CopyText(date, Tavik_Time_System::DATE_BUFFER_SIZE,
                 Tavik_Time_System::GetCurrentDateString(TAVIK_DATE_STRING_FORMAT_NUMERIC));
        CopyText(time, Tavik_Time_System::TIME_BUFFER_SIZE, Tavik_Time_System::GetCurrentTimeString());
        const int seconds = Tavik_Time_System::GetCurrentDateAndTime().m_uSecond;
        used = Tavik_PrintfToBfr(line, u"[%s | %s:%.2d]   ", kLogLength, true, date, time, seconds);
    }
    if (used + 1 < kLogLength) {
        va_list arguments;
        va_start(arguments, format);
        Tavik_PrintfToBfr(line + used, format, arguments, kLogLength - used, true);
        va_end(arguments);
    }
    // The first line meant for a log file starts it afresh; a build that writes one clears it then.
    if ((flags & kLogFlagFile) != 0 && !s_bLogfileCleared) {
        s_bLogfileCleared = true;
    }
    Platform_OutputLog(line);
}
