/*
 * Checks how dates and times are printed, how the weekday is worked out and how the console
 * calendar is read. MakeTime turns ordinary calendar figures into the stored form, in which month
 * and day count from zero, and Text copies each result so that it can be compared by value. The
 * formatters answer from storage that outlives the call, so the order of calls matters where a
 * test expects earlier text to remain. The clock tests fix the console calendar for their duration
 * and release it in TearDown.
 */
#include "engine/core/Tavik_Time_System.h"

#include <gtest/gtest.h>

#include <string>

#include "console/os.h"

namespace {
namespace Tavik_Time_System_test_scope {

// Month and day are given from one and stored from zero: 7 March becomes month 2, day 6. The
// weekday and the seconds are not set here, so a test that needs them has to fill them in.
Tavik_Time MakeTime(int iYear, int iMonth1, int iDay1, int iHour = 0, int iMinute = 0) {
    Tavik_Time xTime;
    xTime.m_uYear = static_cast<uint16_t>(iYear);
    xTime.m_uMonth = static_cast<uint8_t>(iMonth1 - 1);
    xTime.m_uDayOfMonth = static_cast<uint8_t>(iDay1 - 1);
    xTime.m_uHour = static_cast<uint8_t>(iHour);
    xTime.m_uMinute = static_cast<uint8_t>(iMinute);
    return xTime;
}

// Copying keeps the text even if a later call writes the formatter's buffer again. A null pointer
// becomes "<null>", because a string may not be built from null.
std::u16string Text(const char16_t* pszText) { return pszText != nullptr ? std::u16string(pszText) : u"<null>"; }

TEST(Tavik_Time_SystemTest, DateFormatsPrintDayAndMonthFromOne) {
    struct Case {
        // Formats 0 and 1 put the day first, 2 and 3 the month, 4 and 5 the year. The even one of
        // each pair prints two digits of the year, the odd one all four.
        int32_t iDateFormat;
        // The short-day form is the weekday name, a space and the numeric date, so an empty name
        // leaves the leading space. In the long form both names are empty, which leaves " 07 ,
        // 2009".
        TAVIK_DATE_STRING_FORMAT eFormat;
        const char16_t* pszExpected;
    };
    // 7 March 2009; the game's weekday and month names are empty.
    const Case aCases[] = {
        {0, TAVIK_DATE_STRING_FORMAT_NUMERIC, u"07/03/09"},
        {1, TAVIK_DATE_STRING_FORMAT_NUMERIC, u"07/03/2009"},
        {2, TAVIK_DATE_STRING_FORMAT_NUMERIC, u"03/07/09"},
        {3, TAVIK_DATE_STRING_FORMAT_NUMERIC, u"03/07/2009"},
        {4, TAVIK_DATE_STRING_FORMAT_NUMERIC, u"09/03/07"},
        {5, TAVIK_DATE_STRING_FORMAT_NUMERIC, u"2009/03/07"},
        {0, TAVIK_DATE_STRING_FORMAT_SHORT_DAY_NAME, u" 07/03/09"},
        {1, TAVIK_DATE_STRING_FORMAT_SHORT_DAY_NAME, u" 07/03/2009"},
        {2, TAVIK_DATE_STRING_FORMAT_SHORT_DAY_NAME, u" 03/07/09"},
        {3, TAVIK_DATE_STRING_FORMAT_SHORT_DAY_NAME, u" 03/07/2009"},
        {4, TAVIK_DATE_STRING_FORMAT_SHORT_DAY_NAME, u" 09/03/07"},
        {5, TAVIK_DATE_STRING_FORMAT_SHORT_DAY_NAME, u" 2009/03/07"},
        // The long form ignores the date format.
        {0, TAVIK_DATE_STRING_FORMAT_LONG, u" 07 , 2009"},
        {5, TAVIK_DATE_STRING_FORMAT_LONG, u" 07 , 2009"},
        {99, TAVIK_DATE_STRING_FORMAT_LONG, u" 07 , 2009"},
    };
    const Tavik_Time xTime = MakeTime(2009, 3, 7);
    for (const Case& xCase : aCases) {
        EXPECT_EQ(Text(Tavik_Time_System::FormatDateString(xTime, xCase.eFormat, xCase.iDateFormat)),
                  xCase.pszExpected)
            << "date format " << xCase.iDateFormat << ", string format " << xCase.eFormat;
    }
}

TEST(Tavik_Time_SystemTest, ShortYearsKeepTheirLeadingZeroAndCenturiesDrop) {
    EXPECT_EQ(Text(Tavik_Time_System::FormatDateString(MakeTime(2005, 12, 31), TAVIK_DATE_STRING_FORMAT_NUMERIC, 0)),
              u"31/12/05");
    // Only the year within its century is printed: 2100 leaves 0, padded to "00".
    EXPECT_EQ(Text(Tavik_Time_System::FormatDateString(MakeTime(2100, 1, 1), TAVIK_DATE_STRING_FORMAT_NUMERIC, 4)),
              u"00/01/01");
    EXPECT_EQ(Text(Tavik_Time_System::FormatDateString(MakeTime(987, 1, 1), TAVIK_DATE_STRING_FORMAT_NUMERIC, 5)),
              u"0987/01/01");
}

TEST(Tavik_Time_SystemTest, UnknownFormatsLeaveTheBufferAsItWas) {
    const char16_t* pszBefore = Tavik_Time_System::FormatDateString(MakeTime(2009, 3, 7), TAVIK_DATE_STRING_FORMAT_NUMERIC, 5);
    // The copy is taken before the next calls, since pszBefore may point at the very buffer they
    // would write.
    const std::u16string xBefore = Text(pszBefore);
    // The date differs from the one printed before, so any write to the buffer would show.
    EXPECT_EQ(Text(Tavik_Time_System::FormatDateString(MakeTime(2010, 1, 1), TAVIK_DATE_STRING_FORMAT_NUMERIC, 6)),
              xBefore);
    EXPECT_EQ(Text(Tavik_Time_System::FormatDateString(MakeTime(2010, 1, 1), TAVIK_DATE_STRING_FORMAT_NUMERIC, -1)),
              xBefore);
    EXPECT_EQ(Text(Tavik_Time_System::FormatDateString(MakeTime(2010, 1, 1), static_cast<TAVIK_DATE_STRING_FORMAT>(3),
                                                       5)),
              xBefore);

    // Times get their own baseline, taken just before the unknown time format 2 is tried.
    const std::u16string xTimeBefore = Text(Tavik_Time_System::FormatTimeString(MakeTime(2009, 1, 1, 9, 41), 0));
    EXPECT_EQ(Text(Tavik_Time_System::FormatTimeString(MakeTime(2009, 1, 1, 3, 3), 2)), xTimeBefore);
}

TEST(Tavik_Time_SystemTest, TimeFormats) {
    struct Case {
        int iHour;
        int iMinute;
        const char16_t* psz24;
        // Hour 0 prints as 12am, 12 as 12pm and 13 as 1pm. The hour has no leading zero here,
        // while the 24-hour form pads it: 1:00am against 01:00.
        const char16_t* psz12;
    };
    const Case aCases[] = {
        {0, 5, u"00:05", u"12:05am"},  {12, 30, u"12:30", u"12:30pm"}, {11, 59, u"11:59", u"11:59am"},
        {13, 7, u"13:07", u"1:07pm"},  {23, 59, u"23:59", u"11:59pm"}, {1, 0, u"01:00", u"1:00am"},
    };
    for (const Case& xCase : aCases) {
        const Tavik_Time xTime = MakeTime(2009, 1, 1, xCase.iHour, xCase.iMinute);
        EXPECT_EQ(Text(Tavik_Time_System::FormatTimeString(xTime, Tavik_Time_System::TIME_FORMAT_24_HOUR)), xCase.psz24);
        EXPECT_EQ(Text(Tavik_Time_System::FormatTimeString(xTime, Tavik_Time_System::TIME_FORMAT_12_HOUR)), xCase.psz12);
    }
}

TEST(Tavik_Time_SystemTest, DayOfWeekAroundTheReferenceDate) {
    struct Case {
        int iYear, iMonth, iDay;
        // Weekdays count from Sunday as 0, so Thursday 1 January 2004 is 4 and the Sunday after it
        // is 0.
        uint32_t uWeekday;
    };
    // The rows cover both sides of leap days and century years. 2100 has no leap day: 1 January is
    // 5, 59 days later is 1 March, and (5 + 59) % 7 is 1.
    const Case aCases[] = {
        {2004, 1, 1, 4},   {2003, 12, 31, 3}, {2000, 3, 1, 3},   {2000, 2, 29, 2}, {2003, 12, 28, 0},
        {2003, 12, 25, 4}, {2024, 3, 15, 5},  {1970, 1, 1, 4},   {1969, 12, 31, 3}, {1900, 1, 1, 1},
        {2100, 1, 1, 5},   {2100, 3, 1, 1},   {1600, 3, 1, 3},   {2004, 1, 4, 0},
    };
    for (const Case& xCase : aCases) {
        EXPECT_EQ(Tavik_Time_System::GetDayOfWeek(MakeTime(xCase.iYear, xCase.iMonth, xCase.iDay)), xCase.uWeekday)
            << xCase.iYear << "-" << xCase.iMonth << "-" << xCase.iDay;
    }
}

TEST(Tavik_Time_SystemTest, DayOfWeekCoversEveryDayOfALongSpan) {
    // Consecutive days step the weekday by one, across leap days and century years.
    Tavik_Time xTime = MakeTime(1890, 1, 1);
    // The first weekday comes from the function under test, so this test proves only the steps
    // between days. The table in the test above pins the actual weekdays.
    uint32_t uExpected = Tavik_Time_System::GetDayOfWeek(xTime);
    for (int iYear = 1890; iYear <= 2110; ++iYear) {
        // Within the span 1900 and 2100 are ordinary years, while 2000 is a leap year.
        const bool bLeap = (iYear % 4 == 0 && iYear % 100 != 0) || iYear % 400 == 0;
        for (int iMonth = 0; iMonth < 12; ++iMonth) {
            const int iDays = bLeap ? Tavik_Time_System::s_aiDaysInMonthsLeap[iMonth]
                                    : Tavik_Time_System::s_aiDaysInMonthsNormal[iMonth];
            for (int iDay = 0; iDay < iDays; ++iDay) {
                // The loops already count month and day from zero as the fields do, so they are
                // stored directly and not through MakeTime, which would subtract one again.
                xTime.m_uYear = static_cast<uint16_t>(iYear);
                xTime.m_uMonth = static_cast<uint8_t>(iMonth);
                xTime.m_uDayOfMonth = static_cast<uint8_t>(iDay);
                // ASSERT stops at the first wrong day, since a lasting shift would otherwise
                // report a failure for each later day of some 80,000.
                ASSERT_EQ(Tavik_Time_System::GetDayOfWeek(xTime), uExpected) << iYear << "/" << iMonth << "/" << iDay;
                uExpected = (uExpected + 1) % 7;
            }
        }
    }
}

class Tavik_Time_SystemClockTest : public ::testing::Test {
protected:
    // The fixed calendar belongs to the console layer and not to the fixture, so it is released
    // here, which also happens when a test fails early.
    void TearDown() override { console::os::SetFixedCalendarTime(nullptr); }
};

TEST_F(Tavik_Time_SystemClockTest, ReadsTheConsoleCalendarWithZeroBasedDay) {
    console::os::CalendarTime xCalendar{};
    xCalendar.year = 2009;
    xCalendar.month = 2;       // March
    xCalendar.dayOfMonth = 1;  // the first, counted from 1 by the console
    xCalendar.dayOfWeek = 0;
    xCalendar.hour = 7;
    xCalendar.minute = 4;
    xCalendar.second = 59;
    console::os::SetFixedCalendarTime(&xCalendar);

    const Tavik_Time& xTime = Tavik_Time_System::GetCurrentDateAndTime();
    // The answer refers to the shared s_xTime and is not a separate copy, so a caller that wants
    // to keep a moment has to copy it.
    EXPECT_EQ(&xTime, &Tavik_Time_System::s_xTime);
    EXPECT_EQ(xTime.m_uYear, 2009);
    EXPECT_EQ(xTime.m_uMonth, 2);
    // The console's day 1 is stored as 0, while the month, already counted from zero by the
    // console, passes through unchanged.
    EXPECT_EQ(xTime.m_uDayOfMonth, 0);
    EXPECT_EQ(xTime.m_uDayOfWeek, 0);
    EXPECT_EQ(xTime.m_uHour, 7);
    EXPECT_EQ(xTime.m_uMinute, 4);
    EXPECT_EQ(xTime.m_uSecond, 59);

    // The game's choices: 24-hour time and year/month/day dates.
    EXPECT_EQ(Text(Tavik_Time_System::GetCurrentTimeString()), u"07:04");
    // Printing adds the one back: stored month 2 and day 0 read "03/01".
    EXPECT_EQ(Text(Tavik_Time_System::GetCurrentDateString(TAVIK_DATE_STRING_FORMAT_NUMERIC)), u"2009/03/01");
    // A time passed in by the caller is printed in the same year-first form, not the fixed
    // calendar's date.
    EXPECT_EQ(Text(Tavik_Time_System::GetDateString(MakeTime(1999, 12, 31), TAVIK_DATE_STRING_FORMAT_NUMERIC)),
              u"1999/12/31");
}

}  // namespace Tavik_Time_System_test_scope
}  // namespace
