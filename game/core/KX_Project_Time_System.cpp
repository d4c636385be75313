// The game's choices for the engine's date and time strings: year/month/day dates, 24-hour times,
// and no weekday or month names.
#include "engine/core/Tavik_Time_System.h"

int32_t Tavik_Time_System::Project_GetDateFormat() { return DATE_FORMAT_YYYY_MM_DD; }

int32_t Tavik_Time_System::Project_GetTimeFormat() { return TIME_FORMAT_24_HOUR; }

const char16_t* Tavik_Time_System::Project_GetDayOfWeekName(uint32_t /*uIndex*/) { return u""; }

const char16_t* Tavik_Time_System::Project_GetDayOfWeekShortName(uint32_t /*uIndex*/) { return u""; }

const char16_t* Tavik_Time_System::Project_GetMonthName(uint32_t /*uIndex*/) { return u""; }
