// The time trigger: the countdown with its overshoot carried into the next period, one-shot stops, the
// hold while a cutscene has the camera, the messages that restart, retime, stop and resume it, every
// layout of its part, and its saved form, from which a restored level runs on as the saved one did.
#include "engine/entities/Tavik_ServerEntity_TimeTrigger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/engine/entities/Tavik_VolumeTimeTriggerTestSupport.h"
#include "tools/lib/VolumeTimeTriggerWriter.h"

namespace entity_test {
namespace Tavik_ServerEntity_TimeTrigger_test_scope {
namespace {

using tools::TimePart;
using tools::VolumeTimeTriggerWriter;
using TimeTrigger = Tavik_ServerEntity_TimeTrigger;

// Shared by all the tests here, so a second trigger can be loaded within one test only after the
// first has left the entity list.
constexpr uint32_t kGuid = 5200;
// The set numbers differ per event, so a logged "set N" tells which event sent it: 1 for the
// trigger, 3 for activation, 4 for deactivation, 5 for destruction.
constexpr uint16_t kTriggerSet = 1;
constexpr uint16_t kActivation = 3;
constexpr uint16_t kDeactivation = 4;
constexpr uint16_t kDestruction = 5;

constexpr uint32_t kRepeat = TimeTrigger::kFlagRepeat;
constexpr uint32_t kHold = TimeTrigger::kFlagHoldDuringCutscene;

// All four sets are filled in, so that a message meant to be silent, such as a restart, shows up
// in the log if it sends one after all.
tools::TriggerPart TimeSets() {
    return {.activationSet = kActivation, .deactivationSet = kDeactivation, .triggerSet = kTriggerSet,
            .destructionSet = kDestruction};
}

std::vector<uint8_t> TimeRecord(const TimePart& part, bool active = true) {
    return VolumeTimeTriggerWriter::TimeTriggerRecord(StartActive(active), TimeSets(), part);
}

// Built from the message struct itself, so the payload has the length the trigger expects; the
// rows for short payloads write their bytes by hand instead.
std::vector<uint8_t> Seconds(float seconds) { return PayloadBytes(TimeTrigger::Msg_Time{seconds}); }

// Its Load hides the base class's function of the same name, which is why the calls to that one
// are qualified with LogicTriggerWorld.
class TimeTriggers : public LogicTriggerWorld {
protected:
    // Made by the engine's factory from its level record, as a level makes it.
    static TimeTrigger* Load(const TimePart& part, bool active = true) {
        // EXPECT and not ASSERT, because gtest's fatal assertions can only be used in functions
        // returning void. A failed load therefore comes back as null, and callers that go on to
        // use the pointer should check it.
        EXPECT_TRUE(LogicTriggerWorld::Load(kGuid, TimeTrigger::kClassification, TimeRecord(part, active)));
        TimeTrigger* const trigger = Server<TimeTrigger>(kGuid);
        EXPECT_NE(trigger, nullptr);
        return trigger;
    }
};

// ---- The countdown --------------------------------------------------------------------------------------

struct CountdownRow {
    const char* name;
    TimePart part;
    // Seconds per frame, one entry a frame, so a row can vary its step as it goes.
    std::vector<float> steps;
    Strings expected;
    // Compared for exact equality, so the steps and times are binary fractions such as 0.125. The
    // 0.1 steps appear only with a duration of zero, where the expected result is 0 whatever the
    // rounding.
    float expectedTimeLeft;
    bool expectedActive;
};
// gtest finds this by its name and signature and prints the row's name in failure messages instead
// of its raw bytes.
void PrintTo(const CountdownRow& row, std::ostream* out) { *out << row.name; }

class TimeTriggerCountdown : public TimeTriggers, public testing::WithParamInterface<CountdownRow> {};

TEST_P(TimeTriggerCountdown, FiresWhenItsTimeRunsOut) {
    const CountdownRow& row = GetParam();
    TimeTrigger* const trigger = Load(row.part);
    ASSERT_NE(trigger, nullptr);
    Strings fired;
    for (size_t frame = 0; frame < row.steps.size(); ++frame) {
        // Each call runs a single frame and so labels its sets "f1". The first two characters are
        // cut off and the real frame number put in front: on the second step "f1 set 1" becomes
        // "f2 set 1".
        for (const std::string& set : RunFrames(1, row.steps[frame])) {
            fired.push_back("f" + std::to_string(frame + 1) + set.substr(2));
        }
    }
    EXPECT_EQ(fired, row.expected);
    EXPECT_EQ(trigger->GetTimeLeft(), row.expectedTimeLeft);
    EXPECT_EQ(trigger->IsActive(), row.expectedActive);
}

// Reaching zero exactly is enough to fire: in the first row 1.5 - 1 - 0.5 = 0 fires on frame 4 and
// leaves the full 2. In the whole-periods row 1 - 3.5 = -2.5, and three periods of 1 bring it back
// to 0.5, yet the set goes out once. The last row counts 0.25 down in two steps of 0.125, then
// shows the duration of 5 and not the level's 0.25 as its time left.
INSTANTIATE_TEST_SUITE_P(
    Steps, TimeTriggerCountdown,
    testing::Values(
        // 2 - 1 - 1.5 = -0.5: it fires and the next period starts at 1.5.
        CountdownRow{"RepeatCarriesTheOvershoot", {.duration = 2, .timeLeft = 2, .flags = kRepeat}, {1.0f, 1.5f, 1.0f, 0.5f},
                     {"f2 set 1", "f4 set 1"}, 2.0f, true},
        CountdownRow{"RepeatOfDurationZeroFiresEveryUpdate", {.duration = 0, .timeLeft = 0, .flags = kRepeat},
                     {0.1f, 0.1f, 0.1f}, {"f1 set 1", "f2 set 1", "f3 set 1"}, 0.0f, true},
        CountdownRow{"AnOvershootOfWholePeriodsFiresOnce", {.duration = 1, .timeLeft = 1, .flags = kRepeat}, {3.5f},
                     {"f1 set 1"}, 0.5f, true},
        // No deactivation set: a spent countdown simply stops, ready to run its whole duration again.
        CountdownRow{"OneShotStopsSilently", {.duration = 1, .timeLeft = 1}, {0.5f, 0.5f, 0.5f, 0.5f},
                     {"f2 set 1"}, 1.0f, false},
        CountdownRow{"TheLevelsTimeLeftIsWhereItStarts", {.duration = 5, .timeLeft = 0.25f}, {0.125f, 0.125f, 0.125f},
                     {"f2 set 1"}, 5.0f, false}),
    [](const testing::TestParamInfo<CountdownRow>& info) { return std::string(info.param.name); });

TEST_F(TimeTriggers, HoldsItsTimeOnlyWhenAskedWhileACutsceneHasTheCamera) {
    TimeTrigger* const holding = Load({.duration = 4, .timeLeft = 4, .flags = kHold});
    Tavik_Render::s_bCutsceneHasCameraControl = true;
    // Ten seconds would use up the 4-second countdown more than twice over, so an unchanged time
    // left proves the hold. Once the camera is released, the full four frames are needed to fire.
    EXPECT_EQ(RunFrames(10, 1.0f), Strings{});
    EXPECT_EQ(holding->GetTimeLeft(), 4.0f);
    Tavik_Render::s_bCutsceneHasCameraControl = false;
    EXPECT_EQ(RunFrames(4, 1.0f), (Strings{"f4 set 1"}));

    // Message 2 destroys the first trigger and the frame then takes it out of the list, freeing
    // the guid for the next Load. The frame lasts zero seconds, so no time passes.
    SendTo(kGuid, 2);
    Frame(0.0f);
    TimeTrigger* const counting = Load({.duration = 4, .timeLeft = 4});
    Tavik_Render::s_bCutsceneHasCameraControl = true;
    // Without the hold flag the cutscene makes no difference: 4 - 4 × 1 = 0 on the fourth frame,
    // and the one-shot stops.
    EXPECT_EQ(RunFrames(4, 1.0f), (Strings{"f4 set 1"}));
    EXPECT_FALSE(counting->IsActive());
}

// ---- Messages ---------------------------------------------------------------------------------------------

struct MessageRow {
    const char* name;
    // The state in the level record, before the message; rows that wake the trigger start with
    // false.
    bool active;
    uint16_t id;
    std::vector<uint8_t> payload;
    // Sets sent during the message itself, without a frame prefix, because no frame runs while
    // they are collected.
    Strings expectedSets;
    float expectedDuration;
    float expectedTimeLeft;
    bool expectedActive;
};
void PrintTo(const MessageRow& row, std::ostream* out) { *out << row.name; }

class TimeTriggerMessages : public TimeTriggers, public testing::WithParamInterface<MessageRow> {};

TEST_P(TimeTriggerMessages, ChangeTheCountdown) {
    const MessageRow& row = GetParam();
    // Duration 10 with 4 left: 6 seconds have passed.
    TimeTrigger* const trigger = Load({.duration = 10, .timeLeft = 4}, row.active);
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(SetsFiredBy([&] { SendTo(kGuid, row.id, row.payload); }), row.expectedSets);
    EXPECT_EQ(trigger->GetDuration(), row.expectedDuration);
    EXPECT_EQ(trigger->GetTimeLeft(), row.expectedTimeLeft);
    EXPECT_EQ(trigger->IsActive(), row.expectedActive);
    // The update list follows the flag: only an active countdown runs on.
    Frame(0.5f);
    // For example, the restart row goes on from 10 to 9.5, while the stop row stays at 4. This
    // catches a trigger whose flag changed without its updates starting or stopping to match.
    EXPECT_EQ(trigger->GetTimeLeft(), row.expectedTimeLeft - (row.expectedActive ? 0.5f : 0.0f));
}

// Setting the elapsed time to 7 leaves 10 - 7 = 3; a new duration of 20 keeps the 6 seconds
// already passed and leaves 20 - 6 = 14. Messages 46 and 47 stop and resume silently, whereas 4
// and 3 also send their sets, and 3 resets the time to 10 as 14 does. A payload shorter than the
// float, or one holding NaN, leaves duration, time and state as they were.
INSTANTIATE_TEST_SUITE_P(
    Ids, TimeTriggerMessages,
    testing::Values(
        MessageRow{"RestartResetsAndRunsWithoutTheActivationSet", false, 14, {}, {}, 10, 10, true},
        MessageRow{"SetElapsedTime", true, 43, Seconds(7), {}, 10, 3, true},
        MessageRow{"SetDurationKeepsTheElapsedTime", true, 44, Seconds(20), {}, 20, 14, true},
        MessageRow{"StopWithoutTheDeactivationSet", true, 46, {}, {}, 10, 4, false},
        MessageRow{"StartResumesWithoutAReset", false, 47, {}, {}, 10, 4, true},
        MessageRow{"ActivateSendsItsSetAndResets", false, 3, {}, {"set 3"}, 10, 10, true},
        MessageRow{"DeactivateSendsItsSet", true, 4, {}, {"set 4"}, 10, 4, false},
        MessageRow{"TriggerSendsTheTriggerSet", true, 5, {}, {"set 1"}, 10, 4, true},
        MessageRow{"AShortPayloadIsNoRequest", true, 43, {0x40, 0xE0}, {}, 10, 4, true},
        MessageRow{"NoPayloadIsNoRequest", true, 44, {}, {}, 10, 4, true},
        MessageRow{"ATimeThatIsNotANumberIsNoRequest", true, 44,
                   Seconds(std::numeric_limits<float>::quiet_NaN()), {}, 10, 4, true}),
    [](const testing::TestParamInfo<MessageRow>& info) { return std::string(info.param.name); });

TEST_F(TimeTriggers, ADestroyedTriggerSendsItsDestructionSetAndThenIgnoresEverything) {
    TimeTrigger* const trigger = Load({.duration = 1, .timeLeft = 1, .flags = kRepeat});
    EXPECT_EQ(SetsFiredBy([] { SendTo(kGuid, 2); }), (Strings{"set 5"}));
    EXPECT_TRUE(trigger->IsDestroyed());
    // Sent before another frame runs, while the destroyed object can still be reached: neither the
    // restart nor the resume may wake it.
    EXPECT_EQ(SetsFiredBy([] {
                  SendTo(kGuid, 14);
                  SendTo(kGuid, 47);
              }),
              Strings{});
    // The last use of the pointer, placed before the frames because the object leaves the list
    // when a frame ends.
    EXPECT_FALSE(trigger->IsActive());
    EXPECT_EQ(RunFrames(3, 1.0f), Strings{});
    EXPECT_EQ(Tavik_Entity_Server::s_xList.FindObject(kGuid, true), nullptr) << "gone at the frame's end";
}

// ---- Layouts and the saved form ------------------------------------------------------------------------

struct TimeLayoutRow {
    const char* name;
    TimePart part;
    float expectedTimeLeft;
    uint32_t expectedFlags;
    // The size of the time part alone, without the start state and the sets that come before it in
    // the record.
    size_t partBytes;
};
void PrintTo(const TimeLayoutRow& row, std::ostream* out) { *out << row.name; }

class TimeTriggerLayouts : public TimeTriggers, public testing::WithParamInterface<TimeLayoutRow> {};

TEST_P(TimeTriggerLayouts, EachVersionReadsItsFieldsAndEndsWhereTheNextPartStarts) {
    const TimeLayoutRow& row = GetParam();
    std::vector<uint8_t> part;
    VolumeTimeTriggerWriter::Time(part, row.part);
    // Checks the writer first, so that a mistake in the test data is not taken for one in the
    // reader.
    EXPECT_EQ(part.size(), row.partBytes);
    bool ends = false;
    TimeTrigger* const trigger = BuildAndCheckEnd<TimeTrigger>(kGuid, 1, TimeRecord(row.part), ends);
    EXPECT_TRUE(ends);
    EXPECT_EQ(trigger->GetDuration(), 8.0f);
    EXPECT_EQ(trigger->GetTimeLeft(), row.expectedTimeLeft);
    EXPECT_EQ(trigger->GetFlags(), row.expectedFlags);
}

// The rows write a duration of 8 and a time left of 2. Version 0 has no field for the latter, so 8
// is expected; versions 1 and 2 add 4 bytes and give back the 2, but drop the flags. Version 3
// adds a single byte that becomes the repeat flag, and version 4 has 4 bytes of flags in its
// place, giving 13 and 16 bytes.
INSTANTIATE_TEST_SUITE_P(
    Versions, TimeTriggerLayouts,
    testing::Values(TimeLayoutRow{"Version0TimeLeftIsTheDuration", {.version = 0, .duration = 8, .timeLeft = 2, .flags = 3}, 8, 0, 8},
                    TimeLayoutRow{"Version1", {.version = 1, .duration = 8, .timeLeft = 2, .flags = 3}, 2, 0, 12},
                    TimeLayoutRow{"Version2", {.version = 2, .duration = 8, .timeLeft = 2, .flags = 3}, 2, 0, 12},
                    TimeLayoutRow{"Version3RepeatByte", {.version = 3, .duration = 8, .timeLeft = 2, .flags = 1}, 2, kRepeat, 13},
                    TimeLayoutRow{"Version3NoRepeat", {.version = 3, .duration = 8, .timeLeft = 2, .flags = 0}, 2, 0, 13},
                    TimeLayoutRow{"Version4Flags", {.version = 4, .duration = 8, .timeLeft = 2, .flags = 3}, 2, 3, 16}),
    [](const testing::TestParamInfo<TimeLayoutRow>& info) { return std::string(info.param.name); });

TEST_F(TimeTriggers, ATruncatedPartIsRefused) {
    std::vector<uint8_t> data = TimeRecord({.duration = 8, .timeLeft = 2, .flags = kRepeat});
    data.resize(data.size() - 2);
    // Load returns true even for a refused record, so the refusal shows only in the entity missing
    // from the list.
    EXPECT_TRUE(LogicTriggerWorld::Load(kGuid, 1, data));
    EXPECT_EQ(Tavik_Entity_Server::s_xList.FindObject(kGuid, true), nullptr);
}

TEST_F(TimeTriggers, IsSavedThroughItsStreamAndARestoredLevelRunsOnTheSame) {
    // False here means the trigger is not rebuilt from a chunk buffer; its state comes back
    // through the stream, including the time left in mid-period.
    EXPECT_FALSE(Load({.duration = 1.5f, .timeLeft = 1.5f, .flags = kRepeat})->IsFilledFromChunkBuffer());
    EXPECT_EQ(RunFrames(3, 0.625f), (Strings{"f3 set 1"}));  // 1.5 - 1.875: 1.125 left
    // From 1.125 the time left runs 0.5, -0.125 (1.375), 0.75, 0.125, -0.5 (1.0), 0.375, which
    // fires on frames 2 and 5. A restore that began again at 1.5 would fire on frame 3 first.
    const Strings later = ExpectSameRunAfterRestore(6, 0.625f);
    EXPECT_EQ(later, (Strings{"f2 set 1", "f5 set 1"}));  // 1.125 left at the save
    // Looked up again by guid, since the restored level has its own object.
    TimeTrigger* const restored = Server<TimeTrigger>(kGuid);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetDuration(), 1.5f);
    EXPECT_EQ(restored->GetFlags(), kRepeat);
    EXPECT_TRUE(restored->IsActive());
}

TEST_F(TimeTriggers, AStoppedTriggerIsRestoredStopped) {
    TimeTrigger* const trigger = Load({.duration = 3, .timeLeft = 3});
    Frame(1.0f);
    SendTo(kGuid, 46);
    EXPECT_EQ(trigger->GetTimeLeft(), 2.0f);
    // With 2 seconds left, a trigger restored as running would fire on the second of these four
    // frames.
    EXPECT_EQ(ExpectSameRunAfterRestore(4, 1.0f), Strings{});
    TimeTrigger* const restored = Server<TimeTrigger>(kGuid);
    ASSERT_NE(restored, nullptr);
    EXPECT_FALSE(restored->IsActive());
    EXPECT_EQ(restored->GetTimeLeft(), 2.0f);
    // Resuming shows that the restored time is really used: 2 - 1 - 1 = 0 fires on the second
    // frame, not on the third as the full duration would.
    SendTo(kGuid, 47);
    EXPECT_EQ(RunFrames(2, 1.0f), (Strings{"f2 set 1"}));
}

}  // namespace
}  // namespace Tavik_ServerEntity_TimeTrigger_test_scope
}  // namespace entity_test
