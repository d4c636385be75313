// The game's log: one formatted line per call, handed to the platform half (which outputs nothing on
// this console).
#include "game/core/KX_Connection.h"

#include <cstdarg>

#include "engine/core/Tavik_PrintfToBfr.h"
#include "engine/core/Tavik_Time_System.h"
#include "engine/net/Tavik_MessageData.h"

bool KX_Connection::s_bLogfileCleared = false;

void KX_Connection::Log(uint32_t flags, const char16_t* format, ...) {
    if ((flags & kLogOutputFlags) == 0) {
        return;
    }
    char16_t line[kLogLength];
    line[0] = 0;
    uint32_t used = 0;
    if ((flags & kLogFlagTimeStamp) != 0) {
        // The date and time strings share the time system's buffers: each is printed before the next is asked.
        used = Tavik_PrintfToBfr(line, u"[%s | ", kLogLength, true,
                                 Tavik_Time_System::GetCurrentDateString(TAVIK_DATE_STRING_FORMAT_NUMERIC));
        const char16_t* const time = Tavik_Time_System::GetCurrentTimeString();
        const int seconds = Tavik_Time_System::GetCurrentDateAndTime().m_uSecond;
        used += Tavik_PrintfToBfr(line + used, u"%s:%.2d]   ", kLogLength - used, true, time, seconds);
    }
    if (used + 1 < kLogLength) {
        va_list arguments;
        va_start(arguments, format);
        Tavik_PrintfToBfr(line + used, format, arguments, kLogLength - used, true);
        va_end(arguments);
    }
    // The first line meant for a log file starts it afresh; a build that writes one clears it then.
    if ((flags & kLogFlagFile) != 0) {
        s_bLogfileCleared = true;
    }
    Platform_OutputLog(line);
}

void KX_Connection::LogRefusedMessage(const Tavik_MessageRefusal& refusal) {
    Log(2, u"Refused message 0x%04X (classification 0x%04X) from %u: a number in its %S is not finite",
        static_cast<unsigned>(refusal.m_usID), static_cast<unsigned>(refusal.m_usClassification), refusal.m_uSource,
        refusal.m_pszKind);
}
