// Console half of the frame clock and the calendar clock.
#include "engine/core/Tavik_Timers.h"

#include "console/os.h"
#include "engine/core/Tavik_Time_System.h"

float g_fFrequency = static_cast<float>(console::os::kTicksPerSecond);
float g_fTickLength = 1.0f / static_cast<float>(console::os::kTicksPerSecond);
uint64_t g_uLastTickCount = 0;

namespace {
// Ticks from the frame start to now. A time source a test puts in place may start below the frame
// start: that frame counts as empty.
uint64_t TicksSinceFrameStart(uint64_t uNow) { return uNow > g_uLastTickCount ? uNow - g_uLastTickCount : 0; }
}  // namespace

void Tavik_Timers::Platform_Initialise() {}

void Tavik_Timers::Platform_Shutdown() {}

void Tavik_Timers::Platform_Reset() { g_uLastTickCount = console::os::GetTime(); }

uint64_t Tavik_Timers::Platform_GetTicksThisFrame() {
    const uint64_t uNow = console::os::GetTime();
    const uint64_t uTicks = TicksSinceFrameStart(uNow);
    g_uLastTickCount = uNow;
    return uTicks;
}

uint64_t Tavik_Timers::Platform_GetTicksInFrame() { return TicksSinceFrameStart(console::os::GetTime()); }

float Tavik_Timers::Platform_GetTickFrequency() { return g_fFrequency; }

float Tavik_Timers::Platform_GetDefaultFrameRate() { return 60.0f; }

void Tavik_Timers::Platform_Update() {}

void Tavik_Time_System::Platform_ReadCalendar(Tavik_Time& xTime) {
    const console::os::CalendarTime xCalendar = console::os::GetCalendarTime();
    xTime.m_uYear = static_cast<uint16_t>(xCalendar.year);
    xTime.m_uMonth = static_cast<uint8_t>(xCalendar.month);
    // The console counts the day of the month from 1; the engine's record counts from 0.
    xTime.m_uDayOfMonth = static_cast<uint8_t>(xCalendar.dayOfMonth > 0 ? xCalendar.dayOfMonth - 1 : 0);
    xTime.m_uDayOfWeek = static_cast<uint8_t>(xCalendar.dayOfWeek);
    xTime.m_uHour = static_cast<uint8_t>(xCalendar.hour);
    xTime.m_uMinute = static_cast<uint8_t>(xCalendar.minute);
    xTime.m_uSecond = static_cast<uint8_t>(xCalendar.second);
}
