// The clock trigger, driven by a fixed console calendar: the hour chimes (twelve at noon and midnight,
// one at one o'clock, spaced by the chime interval), the quarter hours and the alarm on the poll that
// sees them (and missed when the minute before was not seen), one poll per second of game time, the
// hands turned about their own axis from any starting orientation, its part's layouts and the saved
// form, from which a rebuilt clock keeps its settings and starts its chimes idle.
#include "engine/entities/Tavik_ServerEntity_ClockTrigger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/os.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/entities/Tavik_ServerEntity_PhysicalObject.h"
#include "tests/engine/entities/Tavik_VolumeTimeTriggerTestSupport.h"
#include "tools/lib/VolumeTimeTriggerWriter.h"

namespace entity_test {
namespace Tavik_ServerEntity_ClockTrigger_test_scope {
namespace {

using tools::ClockPart;
using tools::VolumeTimeTriggerWriter;
using Clock = Tavik_ServerEntity_ClockTrigger;

constexpr uint32_t kGuid = 5300;
constexpr uint32_t kHourHand = 5301;
constexpr uint32_t kMinuteHand = 5302;
// These numbers match the order in which ClockWith lists the sets in the part, while the
// activation set goes into the trigger's own sets. A fired set reads back as "set N", so each
// number has to be different for the expected strings to tell them apart.
constexpr uint16_t kQuarterPastSet = 1;
constexpr uint16_t kHalfPastSet = 2;
constexpr uint16_t kQuarterToSet = 3;
constexpr uint16_t kHourSet = 4;
constexpr uint16_t kChimeSet = 5;
constexpr uint16_t kAlarmSet = 6;
constexpr uint16_t kActivationSet = 7;

// A twelfth and a sixtieth of a full turn: 2π / 12 = 0.5235988 and 2π / 60 = 0.1047198. Three
// o'clock is therefore 3 * 0.5235988 = 1.5707964, a quarter turn.
constexpr float kRadiansPerHour = 0.5235988f;
constexpr float kRadiansPerMinute = 0.1047198f;

// All six sets are filled in whatever the flags, so when a test sees no set sent, the cause is the
// flags or the time and not a missing set number. The order of part.sets is the order of the
// record: quarter past, half past, quarter to, hour, chime, alarm.
ClockPart ClockWith(uint32_t flags, uint8_t chimeEnable = 0, float chimeInterval = 0.0f) {
    ClockPart part;
    part.clockFlags = flags;
    part.chimeEnable = chimeEnable;
    part.chimeInterval = chimeInterval;
    part.secondValue = 2.5f;
    part.sets = {kQuarterPastSet, kHalfPastSet, kQuarterToSet, kHourSet, kChimeSet, kAlarmSet};
    return part;
}

// The clock starts active, so it polls without first being sent an activation message. The
// saved-form test also compares its output with these bytes, so a change here alters both what is
// loaded and what is expected.
std::vector<uint8_t> ClockRecord(const ClockPart& part) {
    return VolumeTimeTriggerWriter::ClockTriggerRecord(StartActive(true), {.activationSet = kActivationSet}, part);
}

// A clock hand: a physical object whose orientation the clock reads and sets.
class TestHand : public Tavik_ServerEntity_PhysicalObject {
public:
    // Tavik_Entity_Server is a virtual base, so this most derived class has to pass it the guid
    // itself. The starting orientation is written straight to the member, which leaves m_iSets at
    // 0 and makes the counter show the clock's own calls alone.
    TestHand(uint32_t guid, const Tavik_Euler_3& angles) : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1) {
        m_usClassification = 7;
        m_xOrientation.FromEuler(angles);
    }
    Tavik_Matrix_3x3 GetOrientation() const override { return m_xOrientation; }
    // Counting the calls lets a test tell a hand that was left alone from one that was set again
    // to the orientation it already had.
    void SetOrientation(const Tavik_Matrix_3x3& orientation) override {
        m_xOrientation = orientation;
        ++m_iSets;
    }
    Tavik_Matrix_3x3 m_xOrientation;
    int m_iSets = 0;
};

// Compares matrices element by element instead of Euler angles, because different angle triples
// can describe the same orientation.
void ExpectMatrixNear(const Tavik_Matrix_3x3& actual, const Tavik_Euler_3& expectedAngles) {
    Tavik_Matrix_3x3 expected;
    expected.FromEuler(expectedAngles);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            EXPECT_NEAR(actual.m[row][column], expected.m[row][column], 1e-5f) << "row " << row << " column " << column;
        }
    }
}

class ClockTriggers : public LogicTriggerWorld {
protected:
    void TearDown() override {
        // The calendar is set through a free function and not held by the fixture, so it is
        // cleared here before the world is torn down. A time left in place would carry over into
        // the next test.
        console::os::SetFixedCalendarTime(nullptr);
        LogicTriggerWorld::TearDown();
    }
    // The date is the same on every call, so a step from 23:59:59 to 0:00:00 changes the time of
    // day alone.
    static void SetClock(int hour, int minute, int second) {
        const console::os::CalendarTime time{2009, 2, 14, 6, hour, minute, second};
        console::os::SetFixedCalendarTime(&time);
    }
    // Call SetClock first: the clock reads the calendar while it is being built, and that reading
    // is what its first poll compares with. The checks are EXPECT because ASSERT cannot be used in
    // a function that returns a value, so callers must test the pointer for null themselves.
    static Clock* Load(const ClockPart& part) {
        EXPECT_TRUE(LogicTriggerWorld::Load(kGuid, Clock::kClassification, ClockRecord(part)));
        Clock* const clock = Server<Clock>(kGuid);
        EXPECT_NE(clock, nullptr);
        return clock;
    }
};

// ---- Chimes ----------------------------------------------------------------------------------------------

struct ChimeRow {
    const char* name;
    int fromHour;
    int toHour;
    int expectedChimes;
};
void PrintTo(const ChimeRow& row, std::ostream* out) { *out << row.name; }

class ClockChimes : public ClockTriggers, public testing::WithParamInterface<ChimeRow> {};

TEST_P(ClockChimes, ChimeTheHourOnceAChimeInterval) {
    const ChimeRow& row = GetParam();
    // Building the clock one second before the hour gives it the old hour to remember, so the
    // first poll finds a new one.
    SetClock(row.fromHour, 59, 59);
    Clock* const clock = Load(ClockWith(Clock::kFlagHour, 1, 0.5f));
    ASSERT_NE(clock, nullptr);
    SetClock(row.toHour, 0, 0);
    // Frames of a quarter second: the hour set on the first, then a chime every second frame.
    Strings expected{"f1 set 4"};
    // The frame that sends the hour set already counts towards the first interval: 0.25 + 0.25
    // reaches 0.5 on frame 2, and chime n falls on frame 2n. Six o'clock rings on frames 2, 4, 6,
    // 8, 10 and 12.
    for (int chime = 1; chime <= row.expectedChimes; ++chime) {
        expected.push_back("f" + std::to_string(2 * chime) + " set 5");
    }
    // The eight extra frames are two seconds, room for four more chimes at this interval. For noon
    // the last chime is due on frame 24 of 32, so a thirteenth would show up as an extra string.
    EXPECT_EQ(RunFrames(2 * row.expectedChimes + 8, 0.25f), expected);
    EXPECT_EQ(clock->GetChimeState(), Clock::CHIME_STATE_IDLE);
    EXPECT_EQ(clock->GetChimesLeft(), 0);
}

// Chimes follow a twelve-hour dial: 13 rings once, and both 12 and 0 ring twelve. In the midnight
// row the hour number drops from 23 to 0, so the clock has to look for a different hour, not a
// larger one.
INSTANTIATE_TEST_SUITE_P(Hours, ClockChimes,
                         testing::Values(ChimeRow{"ElevenToNoonChimesTwelve", 11, 12, 12},
                                         ChimeRow{"MidnightChimesTwelve", 23, 0, 12},
                                         ChimeRow{"OneInTheAfternoonChimesOnce", 12, 13, 1},
                                         ChimeRow{"SixInTheMorningChimesSix", 5, 6, 6}),
                         [](const testing::TestParamInfo<ChimeRow>& info) { return std::string(info.param.name); });

// ---- Quarter hours, the hour and the alarm --------------------------------------------------------------

struct TimeOfDayRow {
    const char* name;
    uint32_t flags;
    int before[3];
    int after[3];
    Strings expected;
};
void PrintTo(const TimeOfDayRow& row, std::ostream* out) { *out << row.name; }

class ClockTimesOfDay : public ClockTriggers, public testing::WithParamInterface<TimeOfDayRow> {};

// The before time is what the clock remembers from being built and the after time is what its
// single poll sees, so each row is one comparison of two readings.
TEST_P(ClockTimesOfDay, SendTheirSetsOnThePollThatSeesThem) {
    const TimeOfDayRow& row = GetParam();
    SetClock(row.before[0], row.before[1], row.before[2]);
    ClockPart part = ClockWith(row.flags);
    // Every row carries the same alarm, 7:45:00, so the flag decides whether it sounds. The time
    // falls on a quarter hour on purpose, which lets one poll send both the quarter set and the
    // alarm set and shows their order.
    part.alarmHour = 7;
    part.alarmMinute = 45;
    part.alarmSecond = 0;
    ASSERT_NE(Load(part), nullptr);
    SetClock(row.after[0], row.after[1], row.after[2]);
    EXPECT_EQ(SetsFiredBy([] { Frame(1.0f); }), row.expected);
}

constexpr uint32_t kAll = Clock::kFlagQuarterPast | Clock::kFlagHalfPast | Clock::kFlagQuarterTo | Clock::kFlagHour |
                          Clock::kFlagAlarm;

// A quarter depends on the minute changing, not on an exact second: 10:29:30 to 10:30:02 still
// sends set 2. Going from 10:13 to 10:15 skips minute 14 and sends nothing. The alarm has to be
// reached between the two readings, so 7:45:00 to 7:45:01 is too late. With all flags on, 7:44:59
// to 7:45:00 leaves the hour at 7, so set 4 stays out.
INSTANTIATE_TEST_SUITE_P(
    Polls, ClockTimesOfDay,
    testing::Values(
        TimeOfDayRow{"QuarterPast", Clock::kFlagQuarterPast, {10, 14, 59}, {10, 15, 0}, {"set 1"}},
        TimeOfDayRow{"HalfPast", Clock::kFlagHalfPast, {10, 29, 30}, {10, 30, 2}, {"set 2"}},
        TimeOfDayRow{"QuarterTo", Clock::kFlagQuarterTo, {10, 44, 59}, {10, 45, 0}, {"set 3"}},
        TimeOfDayRow{"AQuarterIsMissedWhenTheMinuteBeforeWasNotSeen", Clock::kFlagQuarterPast, {10, 13, 59}, {10, 15, 0}, {}},
        TimeOfDayRow{"AQuarterNotAskedFor", Clock::kFlagHalfPast | Clock::kFlagQuarterTo, {10, 14, 59}, {10, 15, 0}, {}},
        TimeOfDayRow{"TheHourWithoutChimes", Clock::kFlagHour, {10, 59, 59}, {11, 0, 0}, {"set 4"}},
        TimeOfDayRow{"TheAlarm", Clock::kFlagAlarm, {7, 44, 59}, {7, 45, 0}, {"set 6"}},
        TimeOfDayRow{"TheAlarmNotAskedFor", Clock::kFlagQuarterTo, {7, 44, 59}, {7, 45, 0}, {"set 3"}},
        TimeOfDayRow{"AnAlarmAlreadyPast", Clock::kFlagAlarm, {7, 45, 0}, {7, 45, 1}, {}},
        TimeOfDayRow{"QuarterToThenAlarmInOnePoll", kAll, {7, 44, 59}, {7, 45, 0}, {"set 3", "set 6"}}),
    [](const testing::TestParamInfo<TimeOfDayRow>& info) { return std::string(info.param.name); });

TEST_F(ClockTriggers, PollsTheConsoleClockOnceASecondOfGameTime) {
    SetClock(10, 14, 59);
    ASSERT_NE(Load(ClockWith(Clock::kFlagQuarterPast)), nullptr);
    // The callback runs before its frame is stepped. The poll on frame 1 reads 10:14:59, the
    // calendar moves on at frame 2, and frames 2 and 3 pass without a poll. The next poll comes at
    // 4 * 0.25 = 1.0 second and sends the quarter.
    const Strings fired = RunFrames(6, 0.25f, [](int frame) {
        if (frame == 2) {
            SetClock(10, 15, 0);
        }
    });
    EXPECT_EQ(fired, (Strings{"f4 set 1"})) << "polled at a quarter second and at one second only";
}

TEST_F(ClockTriggers, IsDeafToTriggerMessagesAndStopsWhenDeactivated) {
    SetClock(10, 59, 59);
    ASSERT_NE(Load(ClockWith(Clock::kFlagHour)), nullptr);
    EXPECT_EQ(SetsFiredBy([] {
                  SendTo(kGuid, 5);
                  SendTo(kGuid, 10);
              }),
              Strings{});
    // Message 4 deactivates the clock and message 3 below activates it again, sending the
    // activation set. The remembered time stands still in between, so the first frame after
    // activation still compares 10:59:59 with 11:00:00 and sends the hour.
    SendTo(kGuid, 4);
    SetClock(11, 0, 0);
    EXPECT_EQ(RunFrames(3, 1.0f), Strings{});
    EXPECT_EQ(SetsFiredBy([] { SendTo(kGuid, 3); }), (Strings{"set 7"}));
    EXPECT_EQ(RunFrames(1, 1.0f), (Strings{"f1 set 4"})) << "the hour it missed while off is still new to it";
}

// ---- Hands --------------------------------------------------------------------------------------------------

struct HandRow {
    const char* name;
    Tavik_Euler_3 start;
};
void PrintTo(const HandRow& row, std::ostream* out) { *out << row.name; }

class ClockHands : public ClockTriggers, public testing::WithParamInterface<HandRow> {};

TEST_P(ClockHands, TurnAboutTheirOwnAxisAndKeepTheirOtherAngles) {
    const Tavik_Euler_3 start = GetParam().start;
    auto* const hourHand = new TestHand(kHourHand, start);
    auto* const minuteHand = new TestHand(kMinuteHand, start);
    SetClock(15, 20, 0);
    ClockPart part = ClockWith(0);
    part.hourHand = kHourHand;
    part.minuteHand = kMinuteHand;
    ASSERT_NE(Load(part), nullptr);
    // Building the clock has already placed both hands. The z angle is replaced, not added to, so
    // a hand starting at z = 1.0 ends at 3 * 0.5235988 like the others. The hour hand stands
    // exactly on three at 15:20, with no share for the minutes.
    ExpectMatrixNear(hourHand->m_xOrientation, {start.x, start.y, 3 * kRadiansPerHour});
    ExpectMatrixNear(minuteHand->m_xOrientation, {start.x, start.y, 20 * kRadiansPerMinute});

    // A new minute moves the minute hand alone.
    SetClock(15, 21, 30);
    Frame(1.0f);
    // The one call for the hour hand is from loading; the minute hand has that one plus this
    // poll's.
    EXPECT_EQ(hourHand->m_iSets, 1);
    EXPECT_EQ(minuteHand->m_iSets, 2);
    ExpectMatrixNear(minuteHand->m_xOrientation, {start.x, start.y, 21 * kRadiansPerMinute});
    // The same minute a second later moves nothing; the next hour moves both.
    SetClock(15, 21, 31);
    Frame(1.0f);
    SetClock(16, 0, 0);
    Frame(1.0f);
    EXPECT_EQ(hourHand->m_iSets, 2);
    EXPECT_EQ(minuteHand->m_iSets, 3);
    ExpectMatrixNear(hourHand->m_xOrientation, {start.x, start.y, 4 * kRadiansPerHour});
    ExpectMatrixNear(minuteHand->m_xOrientation, {start.x, start.y, 0.0f});
}

// With x at plus or minus half pi, Euler angles read back from a matrix can be ambiguous. These
// rows check that y, at 0.4 or -0.7, survives there too, including on later polls, when the hand
// already carries a z turn from the clock.
INSTANTIATE_TEST_SUITE_P(Orientations, ClockHands,
                         testing::Values(HandRow{"Upright", {0.0f, 0.0f, 0.0f}},
                                         HandRow{"TurnedAndTilted", {0.2f, 0.3f, 1.0f}},
                                         HandRow{"FacingStraightUp", {Tavik_Maths::HALF_PI, 0.4f, 0.0f}},
                                         HandRow{"FacingStraightDown", {-Tavik_Maths::HALF_PI, -0.7f, 0.0f}}),
                         [](const testing::TestParamInfo<HandRow>& info) { return std::string(info.param.name); });

TEST_F(ClockTriggers, HandsThatAreNoLivePhysicalObjectsAreLeftAlone) {
    // An entity that is no physical object answers to the hour hand's guid, and the minute hand
    // exists but is marked destroyed. Looking up a guid is therefore not enough: the clock has to
    // check kind and state before turning anything.
    new TestServer(9, kHourHand, "not a hand");
    auto* const destroyed = new TestHand(kMinuteHand, {});
    destroyed->SetAsDestroyed();
    SetClock(3, 10, 0);
    ClockPart part = ClockWith(Clock::kFlagHour);
    part.hourHand = kHourHand;
    part.minuteHand = kMinuteHand;
    Clock* const clock = Load(part);
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(destroyed->m_iSets, 0);
    // Both the hour and the minute change, so this poll has a reason to turn each hand and has to
    // get past both before the hour set counts as proof.
    SetClock(4, 11, 0);
    EXPECT_EQ(SetsFiredBy([] { Frame(1.0f); }), (Strings{"set 4"})) << "the clock goes on without its hands";
}

// ---- Layouts and the saved form ------------------------------------------------------------------------

TEST_F(ClockTriggers, Version0HasNoHandsAndOtherVersionsKeepTheDefaults) {
    SetClock(8, 0, 0);
    ClockPart part = ClockWith(Clock::kFlagHour, 1, 0.5f);
    // The part still names an hour hand, but a version 0 record has no place for it. Both hands
    // read back as 999, the value for none, while the flags and all the sets are read as usual.
    part.version = 0;
    part.hourHand = kHourHand;
    bool ends = false;
    Clock* const version0 = BuildAndCheckEnd<Clock>(kGuid, 36, ClockRecord(part), ends);
    EXPECT_TRUE(ends);
    EXPECT_EQ(version0->GetHourHand(), 999u);
    EXPECT_EQ(version0->GetMinuteHand(), 999u);
    EXPECT_EQ(version0->GetMessageSet(Clock::SET_ALARM), kAlarmSet);
    EXPECT_EQ(version0->GetClockFlags(), Clock::kFlagHour);

    part.version = 2;
    // The first clock still holds kGuid, so this one is built under the next guid.
    Clock* const version2 = BuildAndCheckEnd<Clock>(kGuid + 1, 36, ClockRecord(part), ends);
    EXPECT_TRUE(ends) << "nothing after the version word is read";
    EXPECT_EQ(version2->GetClockFlags(), 0u);
    EXPECT_EQ(version2->GetMessageSet(Clock::SET_HOUR), 0xFFFF);
    EXPECT_EQ(version2->GetPreviousTime().m_uHour, 8) << "the clock is read all the same";
}

TEST_F(ClockTriggers, ATruncatedPartIsRefused) {
    std::vector<uint8_t> data = ClockRecord(ClockWith(Clock::kFlagHour));
    data.resize(data.size() - 1);
    // Load reports true even though the record is one byte short. The refusal shows in the guid
    // not being found afterwards.
    EXPECT_TRUE(LogicTriggerWorld::Load(kGuid, 36, data));
    EXPECT_EQ(Tavik_Entity_Server::s_xList.FindObject(kGuid, true), nullptr);
}

TEST_F(ClockTriggers, ARebuiltClockKeepsItsSettingsAndStartsItsChimesIdle) {
    new TestHand(kHourHand, {});
    SetClock(2, 59, 59);
    ClockPart part = ClockWith(Clock::kFlagHour | Clock::kFlagAlarm, 1, 1.0f);
    part.alarmHour = 9;
    part.alarmMinute = 8;
    part.alarmSecond = 7;
    part.hourHand = kHourHand;
    Clock* const clock = Load(part);
    ASSERT_NE(clock, nullptr);
    const uint32_t size = clock->GetChunkBufferSize();
    std::vector<uint8_t> written(size);
    Tavik_DataWriter writer(written.data(), size);
    ASSERT_TRUE(clock->FillInChunkBuffer(writer));
    EXPECT_EQ(written, ClockRecord(part)) << "the saved form is the level record it was made from";

    SetClock(3, 0, 0);
    // With half-second frames and a one-second interval, the hour set goes out on frame 1 and the
    // first of three chimes on frame 2. Two chimes are still due when the state is saved, which is
    // what makes the idle state after the restore worth checking.
    EXPECT_EQ(RunFrames(2, 0.5f), (Strings{"f1 set 4", "f2 set 5"}));
    EXPECT_EQ(clock->GetChimeState(), Clock::CHIME_STATE_REPEATING);
    SaveAndRestore();
    // The restored clock is looked up by guid, and the pointer from before the restore is not used
    // again.
    Clock* const restored = Server<Clock>(kGuid);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetChimeState(), Clock::CHIME_STATE_IDLE);
    EXPECT_EQ(restored->GetClockFlags(), Clock::kFlagHour | Clock::kFlagAlarm);
    EXPECT_EQ(restored->GetHourHand(), kHourHand);
    EXPECT_EQ(restored->GetPreviousTime().m_uHour, 3);
    // Eight frames are four seconds, enough for both outstanding chimes. The hour set is not
    // repeated either, since the restored clock already has 3 as its previous hour.
    EXPECT_EQ(RunFrames(8, 0.5f), Strings{}) << "the rest of the chimes are not rung";
    // Its own polls go on a second apart: the next one sees the hour and rings from the start.
    SetClock(4, 0, 0);
    EXPECT_EQ(RunFrames(3, 0.5f), (Strings{"f2 set 4", "f3 set 5"}));
}

}  // namespace
}  // namespace Tavik_ServerEntity_ClockTrigger_test_scope
}  // namespace entity_test
