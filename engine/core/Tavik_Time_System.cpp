/*
 * Reads the calendar clock into one shared record and turns dates and times into text. The calls
 * for the current date or time refresh that record, ask the game hooks which format to use and
 * pass both to the Format functions, which fill a static buffer and return it. Dates and times
 * have separate buffers, so one string of each kind can be held at once. Weekdays come from day
 * numbers counted from 1 January 1970, by their distance from a known Thursday.
 */
#include "engine/core/Tavik_Time_System.h"

#include "engine/core/Tavik_PrintfToBfr.h"

Tavik_Time Tavik_Time_System::s_xTime;
char16_t Tavik_Time_System::s_wszDateBuffer[DATE_BUFFER_SIZE] = {};
char16_t Tavik_Time_System::s_wszTimeBuffer[TIME_BUFFER_SIZE] = {};
const int32_t Tavik_Time_System::s_aiDaysInMonthsNormal[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
const int32_t Tavik_Time_System::s_aiDaysInMonthsLeap[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

namespace {
// Century years are leap only when 400 divides them: 2000 is, 1900 is not.
bool IsLeapYear(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int32_t DaysInYear(int32_t year) { return IsLeapYear(year) ? 366 : 365; }

// The reference date, 1 January 2004, was a Thursday (weekday 4).
constexpr uint32_t REFERENCE_WEEKDAY = 4;

// Worked out on the first call and kept. Month and day count from 0, so 0 and 0 mean 1 January;
// the result is 34 x 365 + 8 leap days = 12418.
int32_t GetReferenceDayNumber() {
    static const int32_t referenceDayNumber = [] {
        Tavik_Time reference;
        reference.m_uYear = 2004;
        reference.m_uMonth = 0;
        reference.m_uDayOfMonth = 0;
        return Tavik_Time_System::GetDayNumber(reference);
    }();
    return referenceDayNumber;
}

enum DATE_FIELD { DATE_FIELD_DAY, DATE_FIELD_MONTH, DATE_FIELD_YEAR, DATE_FIELD_SHORT_YEAR };

// The numeric form of each date format: its pattern and the three numbers in print order.
struct DateLayout {
    const char16_t* pattern;
    DATE_FIELD fields[3];
};

constexpr int32_t DATE_FORMAT_COUNT = 6;
// Indexed directly by the date format constant, so the rows must stay in the order of the
// DATE_FORMAT values.
constexpr DateLayout kDateLayouts[DATE_FORMAT_COUNT] = {
    {u"%.2d/%.2d/%.2d", {DATE_FIELD_DAY, DATE_FIELD_MONTH, DATE_FIELD_SHORT_YEAR}},  // DATE_FORMAT_DD_MM_YY
    {u"%.2d/%.2d/%.4d", {DATE_FIELD_DAY, DATE_FIELD_MONTH, DATE_FIELD_YEAR}},        // DATE_FORMAT_DD_MM_YYYY
    {u"%.2d/%.2d/%.2d", {DATE_FIELD_MONTH, DATE_FIELD_DAY, DATE_FIELD_SHORT_YEAR}},  // DATE_FORMAT_MM_DD_YY
    {u"%.2d/%.2d/%.4d", {DATE_FIELD_MONTH, DATE_FIELD_DAY, DATE_FIELD_YEAR}},        // DATE_FORMAT_MM_DD_YYYY
    {u"%.2d/%.2d/%.2d", {DATE_FIELD_SHORT_YEAR, DATE_FIELD_MONTH, DATE_FIELD_DAY}},  // DATE_FORMAT_YY_MM_DD
    {u"%.4d/%.2d/%.2d", {DATE_FIELD_YEAR, DATE_FIELD_MONTH, DATE_FIELD_DAY}},        // DATE_FORMAT_YYYY_MM_DD
};
// Stops the build when a format is added after the last one without raising the count.
static_assert(Tavik_Time_System::DATE_FORMAT_YYYY_MM_DD == DATE_FORMAT_COUNT - 1);

// Day and month print from 1.
int DateFieldValue(const Tavik_Time& time, DATE_FIELD field) {
    switch (field) {
        case DATE_FIELD_DAY:
            return time.m_uDayOfMonth + 1;
        case DATE_FIELD_MONTH:
            return time.m_uMonth + 1;
        case DATE_FIELD_YEAR:
            return time.m_uYear;
        case DATE_FIELD_SHORT_YEAR:
            // 2009 gives 9, which the two-digit pattern prints as 09.
            return time.m_uYear % 100;
    }
    return 0;
}
}  // namespace

const Tavik_Time& Tavik_Time_System::GetCurrentDateAndTime() {
    // Overwrites the shared record, so a caller that wants to keep an earlier moment must copy it.
    Platform_ReadCalendar(s_xTime);
    return s_xTime;
}

const char16_t* Tavik_Time_System::GetCurrentTimeString() {
    GetCurrentDateAndTime();
    return FormatTimeString(s_xTime, Project_GetTimeFormat());
}

const char16_t* Tavik_Time_System::GetCurrentDateString(TAVIK_DATE_STRING_FORMAT format) {
    GetCurrentDateAndTime();
    return GetDateString(s_xTime, format);
}

const char16_t* Tavik_Time_System::GetDateString(const Tavik_Time& time, TAVIK_DATE_STRING_FORMAT format) {
    return FormatDateString(time, format, Project_GetDateFormat());
}

const char16_t* Tavik_Time_System::FormatTimeString(const Tavik_Time& time, int32_t timeFormat) {
    const int hour = time.m_uHour;
    const int minute = time.m_uMinute;
    if (timeFormat == TIME_FORMAT_24_HOUR) {
        Tavik_PrintfToBfr(s_wszTimeBuffer, u"%.2d:%.2d", TIME_BUFFER_SIZE, true, hour, minute);
    } else if (timeFormat == TIME_FORMAT_12_HOUR) {
        // 0 and 12 both show as 12.
        const int hour12 = (hour + 11) % 12 + 1;
        // Hour 0 gives 11 % 12 + 1 = 12 with am, hour 12 gives 23 % 12 + 1 = 12 with pm, and hour
        // 13 gives 24 % 12 + 1 = 1 with pm.
        Tavik_PrintfToBfr(s_wszTimeBuffer, u"%d:%.2d%s", TIME_BUFFER_SIZE, true, hour12, minute,
                          hour >= 12 ? u"pm" : u"am");
    }
    return s_wszTimeBuffer;
}

const char16_t* Tavik_Time_System::FormatDateString(const Tavik_Time& time, TAVIK_DATE_STRING_FORMAT format,
                                                    int32_t dateFormat) {
    if (format == TAVIK_DATE_STRING_FORMAT_LONG) {
        Tavik_PrintfToBfr(s_wszDateBuffer, u"%s %.2d %s, %.4d", DATE_BUFFER_SIZE, true,
                          Project_GetDayOfWeekName(GetDayOfWeek(time)), time.m_uDayOfMonth + 1,
                          Project_GetMonthName(time.m_uMonth), static_cast<int>(time.m_uYear));
        return s_wszDateBuffer;
    }
    if (format != TAVIK_DATE_STRING_FORMAT_NUMERIC && format != TAVIK_DATE_STRING_FORMAT_SHORT_DAY_NAME) {
        return s_wszDateBuffer;
    }
    // The format indexes the table next, so a value outside 0 to 5 has to leave here.
    if (dateFormat < 0 || dateFormat >= DATE_FORMAT_COUNT) {
        return s_wszDateBuffer;
    }
    const DateLayout& layout = kDateLayouts[dateFormat];
    int numbers[3] = {0, 0, 0};
    // For 14 March 2009, stored as month 2 and day 13, DATE_FORMAT_MM_DD_YY gives 3, 14 and 9,
    // printed as 03/14/09.
    for (uint32_t position = 0; position < 3; ++position) {
        numbers[position] = DateFieldValue(time, layout.fields[position]);
    }
    if (format == TAVIK_DATE_STRING_FORMAT_NUMERIC) {
        Tavik_PrintfToBfr(s_wszDateBuffer, layout.pattern, DATE_BUFFER_SIZE, true, numbers[0], numbers[1], numbers[2]);
        return s_wszDateBuffer;
    }
    // The numbers go to a local buffer first because the second print reads them while it writes
    // the static one.
    char16_t numeric[DATE_BUFFER_SIZE];
    Tavik_PrintfToBfr(numeric, layout.pattern, DATE_BUFFER_SIZE, true, numbers[0], numbers[1], numbers[2]);
    Tavik_PrintfToBfr(s_wszDateBuffer, u"%s %s", DATE_BUFFER_SIZE, true,
                      Project_GetDayOfWeekShortName(GetDayOfWeek(time)), numeric);
    return s_wszDateBuffer;
}

// Adds whole years, then the whole months of this year, then the day. 1 February 1972 gives 365 +
// 365 + 31 + 0 = 761.
int32_t Tavik_Time_System::GetDayNumber(const Tavik_Time& time) {
    const int32_t year = time.m_uYear;
    int32_t days = 0;
    if (year >= 1970) {
        for (int32_t i = 1970; i < year; ++i) {
            days += DaysInYear(i);
        }
    } else {
        // Goes back to the start of the given year; months and days are then added forwards. 31
        // December 1969 gives -365 + 334 + 30 = -1.
        for (int32_t i = year; i < 1970; ++i) {
            days -= DaysInYear(i);
        }
    }
    // A month beyond December (a corrupt record) counts as December rather than reading past the table.
    const uint32_t month = time.m_uMonth < 12 ? time.m_uMonth : 11;
    const int32_t* daysInMonths = IsLeapYear(year) ? s_aiDaysInMonthsLeap : s_aiDaysInMonthsNormal;
    for (uint32_t monthIndex = 0; monthIndex < month; ++monthIndex) {
        days += daysInMonths[monthIndex];
    }
    return days + time.m_uDayOfMonth;
}

// Dates before the reference take their own branch because % in C++ keeps the sign of a negative
// number, which would give a negative weekday.
uint32_t Tavik_Time_System::GetDayOfWeek(const Tavik_Time& time) {
    const int32_t referenceDay = GetReferenceDayNumber();
    const int32_t day = GetDayNumber(time);
    if (day >= referenceDay) {
        // 14 March 2009 is 1899 days after the reference: (1899 + 4) % 7 = 6, Saturday.
        return static_cast<uint32_t>((day - referenceDay + REFERENCE_WEEKDAY) % 7);
    }
    // One day before gives 7 - (1 + 3) % 7 = 3, Wednesday. Four days before gives 7 - 0 = 7, which
    // the outer % 7 turns into 0, Sunday.
    return static_cast<uint32_t>((7 - ((referenceDay - day + (7 - REFERENCE_WEEKDAY)) % 7)) % 7);
}
