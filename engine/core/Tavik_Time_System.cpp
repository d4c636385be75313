#include "engine/core/Tavik_Time_System.h"

#include "engine/core/Tavik_PrintfToBfr.h"

Tavik_Time Tavik_Time_System::s_xTime;
char16_t Tavik_Time_System::s_wszDateBuffer[DATE_BUFFER_SIZE] = {};
char16_t Tavik_Time_System::s_wszTimeBuffer[TIME_BUFFER_SIZE] = {};
const int32_t Tavik_Time_System::s_aiDaysInMonthsNormal[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
const int32_t Tavik_Time_System::s_aiDaysInMonthsLeap[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

namespace {
bool IsLeapYear(int32_t iYear) { return (iYear % 4 == 0 && iYear % 100 != 0) || iYear % 400 == 0; }

int32_t DaysInYear(int32_t iYear) { return IsLeapYear(iYear) ? 366 : 365; }

// The reference date, 1 January 2004, was a Thursday (weekday 4).
constexpr uint32_t REFERENCE_WEEKDAY = 4;

int32_t GetReferenceDayNumber() {
    static const int32_t s_iReference = [] {
        Tavik_Time xReference;
        xReference.m_uYear = 2004;
        xReference.m_uMonth = 0;
        xReference.m_uDayOfMonth = 0;
        return Tavik_Time_System::GetDayNumber(xReference);
    }();
    return s_iReference;
}
}  // namespace

const Tavik_Time& Tavik_Time_System::GetCurrentDateAndTime() {
    Platform_ReadCalendar(s_xTime);
    return s_xTime;
}

const char16_t* Tavik_Time_System::GetCurrentTimeString() {
    GetCurrentDateAndTime();
    return FormatTimeString(s_xTime, Project_GetTimeFormat());
}

const char16_t* Tavik_Time_System::GetCurrentDateString(TAVIK_DATE_STRING_FORMAT eFormat) {
    GetCurrentDateAndTime();
    return GetDateString(s_xTime, eFormat);
}

const char16_t* Tavik_Time_System::GetDateString(const Tavik_Time& xTime, TAVIK_DATE_STRING_FORMAT eFormat) {
    return FormatDateString(xTime, eFormat, Project_GetDateFormat());
}

const char16_t* Tavik_Time_System::FormatTimeString(const Tavik_Time& xTime, int32_t iTimeFormat) {
    const int iHour = xTime.m_uHour;
    const int iMinute = xTime.m_uMinute;
    if (iTimeFormat == TIME_FORMAT_24_HOUR) {
        Tavik_PrintfToBfr(s_wszTimeBuffer, u"%.2d:%.2d", TIME_BUFFER_SIZE, true, iHour, iMinute);
    } else if (iTimeFormat == TIME_FORMAT_12_HOUR) {
        // 0 and 12 both show as 12.
        const int iHour12 = (iHour + 11) % 12 + 1;
        Tavik_PrintfToBfr(s_wszTimeBuffer, u"%d:%.2d%s", TIME_BUFFER_SIZE, true, iHour12, iMinute,
                          iHour >= 12 ? u"pm" : u"am");
    }
    return s_wszTimeBuffer;
}

const char16_t* Tavik_Time_System::FormatDateString(const Tavik_Time& xTime, TAVIK_DATE_STRING_FORMAT eFormat,
                                                    int32_t iDateFormat) {
    const int iDay = xTime.m_uDayOfMonth + 1;
    const int iMonth = xTime.m_uMonth + 1;
    const int iYear = xTime.m_uYear;
    const int iShortYear = iYear % 100;

    if (eFormat == TAVIK_DATE_STRING_FORMAT_LONG) {
        Tavik_PrintfToBfr(s_wszDateBuffer, u"%s %.2d %s, %.4d", DATE_BUFFER_SIZE, true,
                          Project_GetDayOfWeekName(GetDayOfWeek(xTime)), iDay, Project_GetMonthName(xTime.m_uMonth),
                          iYear);
        return s_wszDateBuffer;
    }
    if (eFormat != TAVIK_DATE_STRING_FORMAT_NUMERIC && eFormat != TAVIK_DATE_STRING_FORMAT_SHORT_DAY_NAME) {
        return s_wszDateBuffer;
    }

    // The patterns and the three numbers in print order.
    const char16_t* pszNumeric = nullptr;
    const char16_t* pszWithName = nullptr;
    int aiFields[3] = {0, 0, 0};
    switch (iDateFormat) {
        case DATE_FORMAT_DD_MM_YY:
            pszNumeric = u"%.2d/%.2d/%.2d";
            pszWithName = u"%s %.2d/%.2d/%.2d";
            aiFields[0] = iDay; aiFields[1] = iMonth; aiFields[2] = iShortYear;
            break;
        case DATE_FORMAT_DD_MM_YYYY:
            pszNumeric = u"%.2d/%.2d/%.4d";
            pszWithName = u"%s %.2d/%.2d/%.4d";
            aiFields[0] = iDay; aiFields[1] = iMonth; aiFields[2] = iYear;
            break;
        case DATE_FORMAT_MM_DD_YY:
            pszNumeric = u"%.2d/%.2d/%.2d";
            pszWithName = u"%s %.2d/%.2d/%.2d";
            aiFields[0] = iMonth; aiFields[1] = iDay; aiFields[2] = iShortYear;
            break;
        case DATE_FORMAT_MM_DD_YYYY:
            pszNumeric = u"%.2d/%.2d/%.4d";
            pszWithName = u"%s %.2d/%.2d/%.4d";
            aiFields[0] = iMonth; aiFields[1] = iDay; aiFields[2] = iYear;
            break;
        case DATE_FORMAT_YY_MM_DD:
            pszNumeric = u"%.2d/%.2d/%.2d";
            pszWithName = u"%s %.2d/%.2d/%.2d";
            aiFields[0] = iShortYear; aiFields[1] = iMonth; aiFields[2] = iDay;
            break;
        case DATE_FORMAT_YYYY_MM_DD:
            pszNumeric = u"%.4d/%.2d/%.2d";
            pszWithName = u"%s %.4d/%.2d/%.2d";
            aiFields[0] = iYear; aiFields[1] = iMonth; aiFields[2] = iDay;
            break;
        default:
            return s_wszDateBuffer;
    }

    if (eFormat == TAVIK_DATE_STRING_FORMAT_NUMERIC) {
        Tavik_PrintfToBfr(s_wszDateBuffer, pszNumeric, DATE_BUFFER_SIZE, true, aiFields[0], aiFields[1], aiFields[2]);
    } else {
        Tavik_PrintfToBfr(s_wszDateBuffer, pszWithName, DATE_BUFFER_SIZE, true,
                          Project_GetDayOfWeekShortName(GetDayOfWeek(xTime)), aiFields[0], aiFields[1], aiFields[2]);
    }
    return s_wszDateBuffer;
}

int32_t Tavik_Time_System::GetDayNumber(const Tavik_Time& xTime) {
    const int32_t iYear = xTime.m_uYear;
    int32_t iDays = 0;
    if (iYear >= 1970) {
        for (int32_t i = 1970; i < iYear; ++i) {
            iDays += DaysInYear(i);
        }
    } else {
        for (int32_t i = iYear; i < 1970; ++i) {
            iDays -= DaysInYear(i);
        }
    }
    // A month beyond December (a corrupt record) counts as December rather than reading past the table.
    const uint32_t uMonth = xTime.m_uMonth < 12 ? xTime.m_uMonth : 11;
    const int32_t* piDaysInMonths = IsLeapYear(iYear) ? s_aiDaysInMonthsLeap : s_aiDaysInMonthsNormal;
    for (uint32_t u = 0; u < uMonth; ++u) {
        iDays += piDaysInMonths[u];
    }
    return iDays + xTime.m_uDayOfMonth;
}

uint32_t Tavik_Time_System::GetDayOfWeek(const Tavik_Time& xTime) {
    const int32_t iReference = GetReferenceDayNumber();
    const int32_t iDay = GetDayNumber(xTime);
    if (iDay >= iReference) {
        return static_cast<uint32_t>((iDay - iReference + REFERENCE_WEEKDAY) % 7);
    }
    return static_cast<uint32_t>((7 - ((iReference - iDay + (7 - REFERENCE_WEEKDAY)) % 7)) % 7);
}
