// The timeline trigger: entries sent as the timer passes them, the stop after the last entry, the wrap
// of a looping timeline, and scripted runs of its messages (restart, stop, resume, activation, setting
// the timer either way, enabling, disabling and retiming entries, short payloads); its part's layouts,
// malformed records, and the saved form, from which a restored level runs on as the saved one did.
#include "engine/entities/Tavik_ServerEntity_TimelineTrigger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Tavik_DataWriter.h"
#include "tests/engine/entities/Tavik_VolumeTimeTriggerTestSupport.h"
#include "tools/lib/VolumeTimeTriggerWriter.h"

namespace entity_test {
namespace Tavik_ServerEntity_TimelineTrigger_test_scope {
namespace {

using tools::TimelineEntry;
using tools::TimelinePart;
using tools::VolumeTimeTriggerWriter;
using Timeline = Tavik_ServerEntity_TimelineTrigger;

constexpr uint32_t kGuid = 5400;
// Without this flag a timeline stops once its time has passed its last entry.
constexpr uint32_t kLoop = Timeline::kFlagLoop;
constexpr uint16_t kDisabled = 0;
constexpr uint16_t kEnabled = Timeline::kEntryEnabled;

// Entry n sends set n: one at the start, one at 1 second, one at 2 seconds (the end).
const std::vector<TimelineEntry> kEntries = {
    {.id = 11, .time = 0.0f, .messageSet = 1},
    {.id = 12, .time = 1.0f, .messageSet = 2},
    {.id = 13, .time = 2.0f, .messageSet = 3},
};

// Takes the entries by value and moves them into the part, so a test can change its copy without
// touching the shared kEntries.
TimelinePart Part(uint32_t flags, float currentTime = 0.0f, std::vector<TimelineEntry> entries = kEntries) {
    TimelinePart part;
    part.currentTime = currentTime;
    part.entries = std::move(entries);
    part.flags = flags;
    return part;
}

std::vector<uint8_t> TimelineRecord(const TimelinePart& part, bool active = true) {
    return VolumeTimeTriggerWriter::TimelineTriggerRecord(StartActive(active), part);
}

// These three build payloads from the message structs, so their lengths match what the timeline
// reads. A script can still pair a message with the wrong one on purpose, such as an id alone
// where an id and a time are needed.
std::vector<uint8_t> EntryID(uint32_t id) { return PayloadBytes(Timeline::Msg_EntryID{id}); }
std::vector<uint8_t> Time(float seconds) { return PayloadBytes(Timeline::Msg_Time{seconds}); }
std::vector<uint8_t> EntryTime(uint32_t id, float seconds) { return PayloadBytes(Timeline::Msg_EntryTime{id, seconds}); }

class TimelineTriggers : public LogicTriggerWorld {
protected:
    // Returns null after a failed load, with the failure already recorded; gtest's ASSERT macros
    // cannot be used in a function that returns a value.
    static Timeline* Load(const TimelinePart& part, bool active = true) {
        EXPECT_TRUE(LogicTriggerWorld::Load(kGuid, Timeline::kClassification, TimelineRecord(part, active)));
        Timeline* const timeline = Server<Timeline>(kGuid);
        EXPECT_NE(timeline, nullptr);
        return timeline;
    }
};

// ---- Running on -----------------------------------------------------------------------------------------

struct RunRow {
    const char* name;
    TimelinePart part;
    int frames;
    float step;
    Strings expected;
    // Compared exactly, which works because the steps of 0.5 and 0.75 and the entry times are
    // binary fractions and add up without rounding.
    float expectedTime;
    bool expectedActive;
};
void PrintTo(const RunRow& row, std::ostream* out) { *out << row.name; }

class TimelineRuns : public TimelineTriggers, public testing::WithParamInterface<RunRow> {};

TEST_P(TimelineRuns, SendEachEntryTheTimerPasses) {
    const RunRow& row = GetParam();
    Timeline* const timeline = Load(row.part);
    ASSERT_NE(timeline, nullptr);
    // One call runs all the frames, so the prefixes "f1", "f2" and so on count from the start of
    // the run.
    EXPECT_EQ(RunFrames(row.frames, row.step), row.expected);
    EXPECT_EQ(timeline->GetCurrentTime(), row.expectedTime);
    EXPECT_EQ(timeline->IsActive(), row.expectedActive);
}

// In the first row the time reaches 2.0 on frame 4 without sending the last entry; frame 5 goes
// from 2.0 to 2.5, sends it and stops, and frames 6 and 7 leave 2.5 alone. When looping, 1.75 +
// 0.75 = 2.5 wraps to 0.5 on frame 6. A loop whose end is 0 has its time held at 0, and a timeline
// with no entries also stays at 0 but remains active. The message set 0xFFFF stands for no set.
INSTANTIATE_TEST_SUITE_P(
    Frames, TimelineRuns,
    testing::Values(
        // An entry goes when old time <= its time < new time: 1.0 goes from 1.0 to 1.5, not from 0.5 to 1.0.
        RunRow{"StopsOnTheUpdateThatPassesItsLastEntry", Part(0), 7, 0.5f, {"f1 set 1", "f3 set 2", "f5 set 3"}, 2.5f, false},
        RunRow{"StartsFromTheLevelsCurrentTime", Part(0, 1.25f), 3, 0.5f, {"f2 set 3"}, 2.25f, false},
        // 1.5 to 2.25 passes the last entry; wrapped to 0.25 it sends the entry at 0 again, and the
        // one at the end time only once.
        RunRow{"LoopingWrapsAndSendsWhatLiesBelowTheWrappedTime", Part(kLoop), 6, 0.75f,
               {"f1 set 1", "f2 set 2", "f3 set 3", "f3 set 1", "f5 set 2", "f6 set 3", "f6 set 1"}, 0.5f, true},
        RunRow{"ALoopOfEntriesAtZeroSendsThemEveryUpdate",
               Part(kLoop, 0.0f, {{.id = 1, .time = 0.0f, .messageSet = 4}}), 3, 0.5f,
               {"f1 set 4", "f2 set 4", "f3 set 4"}, 0.0f, true},
        RunRow{"DisabledEntriesAndEntriesWithoutASetAreSilent",
               Part(0, 0.0f,
                    {{.id = 1, .time = 0.25f, .messageSet = 1, .flags = kDisabled},
                     {.id = 2, .time = 0.5f, .messageSet = 0xFFFF},
                     {.id = 3, .time = 0.75f, .messageSet = 3}}),
               2, 0.5f, {"f2 set 3"}, 1.0f, false},
        RunRow{"NoEntriesNoTime", Part(0, 0.0f, {}), 3, 0.5f, {}, 0.0f, true}),
    [](const testing::TestParamInfo<RunRow>& info) { return std::string(info.param.name); });

// ---- Scripted messages -----------------------------------------------------------------------------------

// A frame of half a second (id 0), or a message with its payload.
struct Step {
    // Zero is taken as the mark of a frame, so a script cannot send a message with id 0.
    uint16_t id = 0;
    std::vector<uint8_t> payload = {};
};
const Step kFrame{};

struct ScriptRow {
    const char* name;
    TimelinePart part;
    std::vector<Step> steps;
    Strings expected;  // "f<step> set N" from a frame, "m<step> set N" from a message
};
void PrintTo(const ScriptRow& row, std::ostream* out) { *out << row.name; }

class TimelineScripts : public TimelineTriggers, public testing::WithParamInterface<ScriptRow> {};

// Frames and messages share one running number, so the number in a tag is the position in the
// script and not a count of frames. In the stop-and-resume row "f7" is the seventh step but only
// the fifth frame.
TEST_P(TimelineScripts, MessagesDriveTheTimeline) {
    const ScriptRow& row = GetParam();
    ASSERT_NE(Load(row.part), nullptr);
    Strings fired;
    for (size_t index = 0; index < row.steps.size(); ++index) {
        const Step& step = row.steps[index];
        const std::string tag = (step.id == 0 ? "f" : "m") + std::to_string(index + 1) + " ";
        // The same collector wraps both kinds of step, so a set sent at once by a message is told
        // apart from one sent by the following frame through the tag alone.
        for (const std::string& set : SetsFiredBy([&] {
                 if (step.id == 0) {
                     Frame(0.5f);
                 } else {
                     SendTo(kGuid, step.id, step.payload);
                 }
             })) {
            fired.push_back(tag + set);
        }
    }
    EXPECT_EQ(fired, row.expected);
}

// Setting the timer from 0 to 1.5 passes the entries at 0 and 1 and sends both in the message
// itself; done while stopped, it skips them for good. Moving back from 1.5 to 0.75 lets the entry
// at 1 go a second time. Retiming entry 13 from 2.0 to 0.25, with the timer at 0.5, sends it at
// once and leaves 1.0 as the end, so frame 4 is the last to run. Entry 11, already sent, goes
// again once moved to 1.75. With the loop's end moved to 1.25, 1.0 + 0.5 = 1.5 wraps to 0.25 and
// sends three sets in one frame.
INSTANTIATE_TEST_SUITE_P(
    Messages, TimelineScripts,
    testing::Values(
        ScriptRow{"RestartSendsNothingAndTheStartEntryOnTheNextUpdate",
                  Part(0),
                  {kFrame, kFrame, kFrame, {14}, kFrame, kFrame, kFrame},
                  {"f1 set 1", "f3 set 2", "f5 set 1", "f7 set 2"}},
        ScriptRow{"RestartWakesAStoppedTimeline",
                  Part(0, 1.75f),
                  {kFrame, kFrame, {14}, kFrame},
                  {"f1 set 3", "f4 set 1"}},
        ScriptRow{"StopAndResumeKeepTheTime",
                  Part(0),
                  {kFrame, {46}, kFrame, kFrame, {47}, kFrame, kFrame},
                  {"f1 set 1", "f7 set 2"}},
        ScriptRow{"DeactivateAndActivateKeepTheTime",
                  Part(0),
                  {kFrame, {4}, kFrame, kFrame, {3}, kFrame, kFrame},
                  {"f1 set 1", "f7 set 2"}},
        ScriptRow{"SetTimerForwardSendsWhatItPasses",
                  Part(0),
                  {{43, Time(1.5f)}, kFrame, kFrame},
                  {"m1 set 1", "m1 set 2", "f3 set 3"}},
        ScriptRow{"SetTimerBackwardsSendsNothing",
                  Part(0),
                  {kFrame, kFrame, kFrame, {43, Time(0.75f)}, kFrame, kFrame},
                  {"f1 set 1", "f3 set 2", "f5 set 2"}},
        ScriptRow{"SetTimerWhileStoppedMovesWithoutSending",
                  Part(0),
                  {{46}, {43, Time(1.5f)}, {47}, kFrame, kFrame},
                  {"f5 set 3"}},
        ScriptRow{"DisableAndEnableByID",
                  Part(kLoop),
                  {{25, EntryID(12)}, kFrame, kFrame, kFrame, {24, EntryID(12)}, kFrame, kFrame, kFrame, kFrame},
                  {"f2 set 1", "f7 set 3", "f7 set 1", "f9 set 2"}},
        ScriptRow{"UnknownIDsAndShortPayloadsChangeNothing",
                  Part(0),
                  {{25, EntryID(99)}, {25, {0, 0}}, {43, {0x3F}}, {45, EntryID(13)}, kFrame, kFrame, kFrame},
                  {"f5 set 1", "f7 set 2"}},
        // Moved from ahead of the timer to behind it, an entry goes at once; the end time follows.
        ScriptRow{"RetimingBehindTheTimerSendsAtOnce",
                  Part(0),
                  {kFrame, {45, EntryTime(13, 0.25f)}, kFrame, kFrame, kFrame},
                  {"f1 set 1", "m2 set 3", "f4 set 2"}},
        ScriptRow{"RetimingAheadSendsLater",
                  Part(0),
                  {kFrame, {45, EntryTime(11, 1.75f)}, kFrame, kFrame, kFrame, kFrame, kFrame},
                  {"f1 set 1", "f4 set 2", "f5 set 1", "f6 set 3"}},
        ScriptRow{"ARetimedLoopWrapsAtItsNewEnd",
                  Part(kLoop),
                  {{45, EntryTime(13, 1.25f)}, kFrame, kFrame, kFrame},
                  {"f2 set 1", "f4 set 2", "f4 set 3", "f4 set 1"}}),
    [](const testing::TestParamInfo<ScriptRow>& info) { return std::string(info.param.name); });

TEST_F(TimelineTriggers, ADestroyedTimelineCannotBeRestarted) {
    // A looping timeline does not stop by itself, so when it is found inactive below, the
    // destruction is the cause.
    Timeline* const timeline = Load(Part(kLoop));
    SendTo(kGuid, 2);
    EXPECT_TRUE(timeline->IsDestroyed());
    // Restart and resume both arrive before a frame has run, while the destroyed timeline can
    // still be reached by its guid.
    SendTo(kGuid, 14);
    SendTo(kGuid, 47);
    EXPECT_FALSE(timeline->IsActive());
    EXPECT_EQ(RunFrames(2, 0.5f), Strings{});
}

// ---- Layouts, malformed records and the saved form --------------------------------------------------------

TEST_F(TimelineTriggers, Version0HasNoFlagsAndTheSkippedBytesArePassedOver) {
    // The loop flag is set in the data on purpose: version 0 has no place for it, so the flags
    // must read back as 0.
    TimelinePart part = Part(kLoop, 0.5f);
    part.version = 0;
    // Seven bytes, an odd number, so a reader that rounded the count to whole words would not
    // finish at the record's end.
    part.skippedBytes = {1, 2, 3, 4, 5, 6, 7};
    bool ends = false;
    Timeline* const timeline = BuildAndCheckEnd<Timeline>(kGuid, 42, TimelineRecord(part), ends);
    EXPECT_TRUE(ends);
    EXPECT_EQ(timeline->GetFlags(), 0u);
    EXPECT_EQ(timeline->GetCurrentTime(), 0.5f);
    ASSERT_EQ(timeline->GetEntryCount(), 3u);
    // The last entry is checked because an error in the size of one entry adds up over those
    // before it and shows most clearly here.
    EXPECT_EQ(timeline->GetEntries()[2].m_uID, 13u);
    EXPECT_EQ(timeline->GetEntries()[2].m_fTime, 2.0f);
    EXPECT_EQ(timeline->GetEntries()[2].m_usMessageSet, 3);
    EXPECT_EQ(timeline->GetEntries()[2].m_usFlags, kEnabled);
}

struct MalformedTimelineRow {
    const char* name;
    // Stored in place of the real count, while -1 keeps the real one. The type is 64 bits wide so
    // that 0xFFFFFFFF can be told from -1.
    int64_t entryCountField;
    int64_t skippedCountField;
    // Bytes taken off the end of the finished record, after the counts have been written.
    size_t cutBytes;
};
void PrintTo(const MalformedTimelineRow& row, std::ostream* out) { *out << row.name; }

class MalformedTimelineRecords : public TimelineTriggers, public testing::WithParamInterface<MalformedTimelineRow> {};

TEST_P(MalformedTimelineRecords, AreRefused) {
    TimelinePart part = Part(kLoop);
    part.entryCountField = GetParam().entryCountField;
    part.skippedCountField = GetParam().skippedCountField;
    std::vector<uint8_t> data = TimelineRecord(part);
    data.resize(data.size() - GetParam().cutBytes);
    // The call reports success although the record is refused; what matters is that no half-read
    // timeline is left in the entity list.
    EXPECT_TRUE(LogicTriggerWorld::Load(kGuid, 42, data));
    EXPECT_EQ(Tavik_Entity_Server::s_xList.FindObject(kGuid, true), nullptr);
}

// The first row claims 5 entries where 3 are stored. The huge counts are there because a size
// worked out from them in 32 bits could wrap round to a small number and seem to fit. The skipped
// count of 4 has no bytes behind it. Cutting 4 bytes removes that count altogether, and 4 + 4 + 6
// removes the two fields behind the entries and then part of the last entry.
INSTANTIATE_TEST_SUITE_P(
    Records, MalformedTimelineRecords,
    testing::Values(MalformedTimelineRow{"EntryCountBeyondTheRecord", 5, -1, 0},
                    MalformedTimelineRow{"HugeEntryCount", 0xFFFFFFFF, -1, 0},
                    MalformedTimelineRow{"SkippedCountBeyondTheRecord", -1, 4, 0},
                    MalformedTimelineRow{"HugeSkippedCount", -1, 0xFFFFFFF0, 0},
                    MalformedTimelineRow{"NoSkippedCount", -1, -1, 4},
                    MalformedTimelineRow{"CutInsideAnEntry", -1, -1, 4 + 4 + 6}),
    [](const testing::TestParamInfo<MalformedTimelineRow>& info) { return std::string(info.param.name); });

TEST_F(TimelineTriggers, SavesItsTimeAndItsEntriesAsTheyStand) {
    Timeline* const timeline = Load(Part(kLoop));
    Frame(0.5f);
    SendTo(kGuid, 25, EntryID(11));
    // Moves the entry from 1.0 to 1.5, both ahead of the timer at 0.5, so nothing is sent and only
    // the stored time changes.
    SendTo(kGuid, 45, EntryTime(12, 1.5f));
    // The buffer gets exactly the size the timeline asks for, and the position check after the
    // write shows that the two agree. A new field has to be added to the size and to the writing
    // together.
    const uint32_t size = timeline->GetChunkBufferSize();
    std::vector<uint8_t> written(size);
    Tavik_DataWriter writer(written.data(), size);
    ASSERT_TRUE(timeline->FillInChunkBuffer(writer));
    EXPECT_EQ(writer.GetPosition(), size);
    // Byte for byte the record a level would hold, so the saved form can be loaded by the same
    // reader. It carries the state as it stands: the time at 0.5, entry 11 disabled and entry 12
    // at its new time.
    EXPECT_EQ(written, TimelineRecord(Part(kLoop, 0.5f,
                                           {{.id = 11, .time = 0.0f, .messageSet = 1, .flags = kDisabled},
                                            {.id = 12, .time = 1.5f, .messageSet = 2},
                                            {.id = 13, .time = 2.0f, .messageSet = 3}})));
}

TEST_F(TimelineTriggers, ARestoredLevelRunsOnAsTheSavedOneDid) {
    Load(Part(kLoop));
    Frame(0.75f);
    SendTo(kGuid, 25, EntryID(12));
    // Both the old time 0 and the new time 0.5 lie behind the timer at 0.75, so the entry next
    // goes after the loop has wrapped.
    SendTo(kGuid, 45, EntryTime(11, 0.5f));
    // Frame 5 wraps to exactly 0.5, which does not yet pass the entry at 0.5, so set 1 follows on
    // frame 6. Frame 8 wraps to 0.75 and sends it in the same frame as set 3. Losing the disabled
    // entry in the save would add set 2 on frame 4.
    const Strings later = ExpectSameRunAfterRestore(8, 0.75f);
    // From 0.75 to 1.5, 2.25 (wrapped to 0.25), 1.0, 1.75, 2.5 (0.5), 1.25, 2.0, 2.75 (0.75), with the
    // entry at 1 disabled and the one at 0 moved to 0.5.
    EXPECT_EQ(later, (Strings{"f2 set 3", "f3 set 1", "f5 set 3", "f6 set 1", "f8 set 3", "f8 set 1"}));
}

TEST_F(TimelineTriggers, ARestoredStoppedTimelineStaysStopped) {
    Load(Part(0));
    // The fifth frame goes from 2.0 to 2.5, past the last entry, and stops the timeline; the sixth
    // changes nothing.
    RunFrames(6, 0.5f);
    ASSERT_FALSE(Server<Timeline>(kGuid)->IsActive());
    EXPECT_EQ(ExpectSameRunAfterRestore(3, 0.5f), Strings{});
    // The stopped time is kept beyond the last entry, neither cut back to 2.0 nor reset to 0.
    EXPECT_EQ(Server<Timeline>(kGuid)->GetCurrentTime(), 2.5f);
}

}  // namespace
}  // namespace Tavik_ServerEntity_TimelineTrigger_test_scope
}  // namespace entity_test
