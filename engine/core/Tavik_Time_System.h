// The console's calendar clock and the date and time strings built from it (logs, profiles and
// clock-driven entities). The string functions return static buffers that the next call overwrites.
#pragma once

#include "engine/core/Tavik_Base.h"

struct Tavik_Time {
    uint16_t m_uYear = 1970;     // e.g. 2009
    uint8_t m_uMonth = 0;        // 0 = January
    uint8_t m_uDayOfMonth = 0;   // 0 = the first
    uint8_t m_uDayOfWeek = 0;    // 0 = Sunday
    uint8_t m_uHour = 0;         // 0 .. 23
    uint8_t m_uMinute = 0;
    uint8_t m_uSecond = 0;
};

enum TAVIK_DATE_STRING_FORMAT {
    TAVIK_DATE_STRING_FORMAT_NUMERIC = 0,         // by the date format alone, e.g. 2009/03/14
    TAVIK_DATE_STRING_FORMAT_SHORT_DAY_NAME = 1,  // the short weekday name, then as numeric
    TAVIK_DATE_STRING_FORMAT_LONG = 2,            // "weekday day month, year", whatever the date format
};

class Tavik_Time_System {
public:
    // Date formats (the order of day, month and year in the numeric forms).
    static constexpr int32_t DATE_FORMAT_DD_MM_YY = 0;
    static constexpr int32_t DATE_FORMAT_DD_MM_YYYY = 1;
    static constexpr int32_t DATE_FORMAT_MM_DD_YY = 2;
    static constexpr int32_t DATE_FORMAT_MM_DD_YYYY = 3;
    static constexpr int32_t DATE_FORMAT_YY_MM_DD = 4;
    static constexpr int32_t DATE_FORMAT_YYYY_MM_DD = 5;
    // Time formats.
    static constexpr int32_t TIME_FORMAT_24_HOUR = 0;  // "00:05"
    static constexpr int32_t TIME_FORMAT_12_HOUR = 1;  // "12:05am"

    static constexpr uint32_t DATE_BUFFER_SIZE = 64;
    static constexpr uint32_t TIME_BUFFER_SIZE = 16;

    // Reads the calendar clock into s_xTime and returns it.
    static const Tavik_Time& GetCurrentDateAndTime();
    // Reads the clock and formats the time by the game's time format.
    static const char16_t* GetCurrentTimeString();
    // Reads the clock and formats the date by the game's date format.
    static const char16_t* GetCurrentDateString(TAVIK_DATE_STRING_FORMAT format);
    // Formats a date by the game's date format.
    static const char16_t* GetDateString(const Tavik_Time& time, TAVIK_DATE_STRING_FORMAT format);

    // The same with the date or time format given: a format outside the known values leaves the
    // buffer as it was. Day and month print from 1.
    static const char16_t* FormatDateString(const Tavik_Time& time, TAVIK_DATE_STRING_FORMAT format,
                                            int32_t dateFormat);
    static const char16_t* FormatTimeString(const Tavik_Time& time, int32_t timeFormat);

    // 0 for Sunday to 6 for Saturday, from the date alone (the record's own weekday is not used).
    static uint32_t GetDayOfWeek(const Tavik_Time& time);

    // Days since 1 January 1970 (negative before it) in the Gregorian calendar.
    static int32_t GetDayNumber(const Tavik_Time& time);

    // Game hooks.
    static int32_t Project_GetDateFormat();
    static int32_t Project_GetTimeFormat();
    static const char16_t* Project_GetDayOfWeekName(uint32_t index);
    static const char16_t* Project_GetDayOfWeekShortName(uint32_t index);
    static const char16_t* Project_GetMonthName(uint32_t index);

    // Console half: reads the calendar clock.
    static void Platform_ReadCalendar(Tavik_Time& time);

    static Tavik_Time s_xTime;
    static char16_t s_wszDateBuffer[DATE_BUFFER_SIZE];
    static char16_t s_wszTimeBuffer[TIME_BUFFER_SIZE];
    static const int32_t s_aiDaysInMonthsNormal[12];
    static const int32_t s_aiDaysInMonthsLeap[12];
};
