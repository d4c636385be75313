// The counted trigger: counting by trigger message, setting and resetting the count, entries that fire
// when the count passes their thresholds (once, or every time when repeatable), entry messages, the
// older single-threshold records, malformed records and the saved record.
#include "engine/entities/Tavik_ServerEntity_CountedTrigger.h"

#include <gtest/gtest.h>

#include "engine/core/Tavik_DataWriter.h"
#include "tests/engine/entities/Tavik_LevelLogicTestSupport.h"

namespace level_logic_test {
namespace Tavik_ServerEntity_CountedTrigger_test_scope {
namespace {

using tools::CountedEntry;
using tools::CountedPart;
using tools::LogicBlockWriter;

// This guid is the sender in the expected strings, as in "set 0 from 5000".
constexpr uint32_t kCounter = 5000;
// Bit 0x8000 enables an entry and bit 0x4000 makes it repeatable, so 0xC000 is both. An entry that
// fires without the repeatable bit loses its enabled bit, which is why flags of 0 stand for one
// that has been spent.
constexpr uint16_t kEnabled = 0x8000;
constexpr uint16_t kRepeatable = 0xC000;

struct Message {
    uint16_t id;
    Bytes data;
};

// Message 5 adds one to the count, 48 sets it, 49 enables and 50 disables the entry with the given
// id, and 51 gives an entry a new threshold. Message 14, written out in the rows below, puts the
// count back to 0.
Message Trigger() { return {5, {}}; }
// The cast to unsigned keeps the bit pattern, so a negative count would travel through the payload
// word unchanged.
Message SetCount(int32_t value) { return {48, LogicBlockWriter::MessageWord(static_cast<uint32_t>(value))}; }
Message Entry(uint16_t id, uint32_t entry) { return {id, LogicBlockWriter::MessageWord(entry)}; }
// The payload is two words, the entry id first. A message with the first word alone is too short
// and is ignored, as the last row of the table shows.
Message Threshold(uint32_t entry, int32_t threshold) {
    return {51, LogicBlockWriter::MessageWords(entry, static_cast<uint32_t>(threshold))};
}

struct CountedCase {
    const char* label;
    bool active;
    int32_t count;
    std::vector<CountedEntry> entries;  // entry i sends set i
    std::vector<Message> messages;
    Strings expected;
    int32_t finalCount;
};

void PrintTo(const CountedCase& row, std::ostream* out) { *out << row.label; }

class CountedTriggerMessages : public LevelLogicWorld, public testing::WithParamInterface<CountedCase> {};

TEST_P(CountedTriggerMessages, SendEntrySetsAsTheCountPassesThresholds) {
    const CountedCase& row = GetParam();
    // The row is const, so its entries are copied before each one is given its own index as
    // message set. A fired set then names the entry that sent it, whatever the entry's id.
    std::vector<CountedEntry> entries = row.entries;
    std::vector<std::vector<StaticMessageRecord>> blocks;
    for (uint16_t index = 0; index < entries.size(); ++index) {
        entries[index].messageSet = index;
        blocks.push_back({ProbeSet(index)});
    }
    // The trigger's own set is never sent by a trigger message.
    blocks.push_back({ProbeSet(99)});
    Sets(blocks);
    auto* const counter = Make<Tavik_ServerEntity_CountedTrigger>(
        kCounter, LogicBlockWriter::kCountedTriggerType,
        LogicBlockWriter::CountedTrigger({.active = row.active},
                                         {.triggerSet = static_cast<uint16_t>(entries.size())},
                                         {.count = row.count, .entries = entries}));
    ASSERT_NE(counter, nullptr);
    // Drops whatever was sent while the counter was being built, so the strings compared below
    // come from the row's messages.
    Take();
    for (const Message& message : row.messages) {
        Send(kCounter, message.id, message.data);
    }
    EXPECT_EQ(Take(), row.expected);
    EXPECT_EQ(counter->GetCount(), row.finalCount);
}

// An entry fires when the old count is below its threshold and the new count is at or above it. A
// jump from 0 to 6 passes thresholds 5 and 2 and sends them in entry order, not threshold order;
// the second jump from 1 to 6 sends nothing because both have disabled themselves. Going from 2 to
// 3 fires threshold 3 but not 2. Moving a threshold fires it when it lands exactly on the count,
// as 9 to 4 does at count 4, while 3 to 2 does not. An inactive counter still takes a set count,
// silently.
INSTANTIATE_TEST_SUITE_P(
    Cases, CountedTriggerMessages,
    testing::Values(
        CountedCase{"JumpPastTwoSendsBothInEntryOrderOnce",
                    true, 0,
                    {{.id = 1, .threshold = 5, .flags = kEnabled}, {.id = 2, .threshold = 2, .flags = kEnabled}},
                    {SetCount(6), SetCount(1), SetCount(6)},
                    {"set 0 from 5000", "set 1 from 5000"}, 6},
        CountedCase{"TriggersCountUpAndFireOnArrival",
                    true, 0, {{.id = 1, .threshold = 3, .flags = kEnabled}},
                    {Trigger(), Trigger(), Trigger(), Trigger()},
                    {"set 0 from 5000"}, 4},
        CountedCase{"RepeatableFiresEachTimeItIsPassedAfterAReset",
                    true, 0, {{.id = 1, .threshold = 2, .flags = kRepeatable}},
                    {Trigger(), Trigger(), {14, {}}, Trigger(), Trigger()},
                    {"set 0 from 5000", "set 0 from 5000"}, 2},
        CountedCase{"LoweringTheCountSendsNothing",
                    true, 4, {{.id = 1, .threshold = 2, .flags = kRepeatable}},
                    {SetCount(1)},
                    {}, 1},
        CountedCase{"ReachingAThresholdExactlyFiresButStartingOnItDoesNot",
                    true, 2,
                    {{.id = 1, .threshold = 2, .flags = kEnabled}, {.id = 2, .threshold = 3, .flags = kEnabled}},
                    {SetCount(3)},
                    {"set 1 from 5000"}, 3},
        CountedCase{"InactiveCounterIgnoresTriggersAndSetsSilently",
                    false, 0, {{.id = 1, .threshold = 1, .flags = kEnabled}},
                    {Trigger(), SetCount(5)},
                    {}, 5},
        CountedCase{"DisabledEntryIsSkippedUntilEnabledAgain",
                    true, 0,
                    {{.id = 7, .threshold = 1, .flags = kRepeatable}, {.id = 8, .threshold = 1, .flags = kEnabled}},
                    {Entry(50, 7), Trigger(), Entry(49, 7), {14, {}}, Trigger()},
                    {"set 1 from 5000", "set 0 from 5000"}, 1},
        CountedCase{"OnlyTheFirstEntryWithAnIdIsEnabled",
                    true, 0, {{.id = 3, .threshold = 1, .flags = 0}, {.id = 3, .threshold = 1, .flags = 0}},
                    {Entry(49, 3), Trigger()},
                    {"set 0 from 5000"}, 1},
        CountedCase{"ThresholdLoweredToTheCountFiresAtOnce",
                    true, 4, {{.id = 1, .threshold = 9, .flags = kEnabled}},
                    {Threshold(1, 4), Trigger()},
                    {"set 0 from 5000"}, 5},
        CountedCase{"ThresholdAlreadyPassedOrRaisedDoesNotFire",
                    true, 4,
                    {{.id = 1, .threshold = 3, .flags = kEnabled}, {.id = 2, .threshold = 6, .flags = kEnabled}},
                    {Threshold(1, 2), Threshold(2, 8), Trigger(), Trigger()},
                    {}, 6},
        CountedCase{"ShortPayloadsChangeNothing",
                    true, 1, {{.id = 1, .threshold = 2, .flags = kEnabled}},
                    {{48, {0, 0}}, {50, {}}, {51, LogicBlockWriter::MessageWord(1)}, Trigger()},
                    {"set 0 from 5000"}, 2}),
    [](const testing::TestParamInfo<CountedCase>& info) { return info.param.label; });

using CountedTrigger = LevelLogicWorld;

// The older records hold one threshold and no entry list. Version 1 also stores how many triggers
// remain, so the count starts at threshold minus remaining: 5 - 2 = 3. Version 0 starts at 0 and
// needs the full threshold of 3.
struct OldFormCase {
    const char* label;
    uint32_t version;
    uint32_t threshold;
    uint32_t remaining;
    int32_t startCount;
    int triggersToFire;  // trigger messages until the entry first fires
};

void PrintTo(const OldFormCase& row, std::ostream* out) { *out << row.label; }

class CountedTriggerOldForms : public LevelLogicWorld, public testing::WithParamInterface<OldFormCase> {};

TEST_P(CountedTriggerOldForms, OneRepeatableEntryTakesTheTriggerSet) {
    const OldFormCase& row = GetParam();
    // Sets are addressed by position, so seven empty blocks are needed to put ProbeSet(7) at index
    // 7.
    Sets({{}, {}, {}, {}, {}, {}, {}, {ProbeSet(7)}});
    auto* const counter = Make<Tavik_ServerEntity_CountedTrigger>(
        kCounter, LogicBlockWriter::kCountedTriggerType,
        LogicBlockWriter::CountedTrigger(
            {}, {.triggerSet = 7}, {.version = row.version, .threshold = row.threshold, .remaining = row.remaining}));
    ASSERT_NE(counter, nullptr);
    // The trigger set of the old record moves into the single entry, and the trigger itself is
    // left with none. Left in both places, the same set could be sent from two sources.
    EXPECT_EQ(counter->GetTriggerSet(), Tavik_Entity_Server::kNoMessageSet);
    EXPECT_EQ(counter->GetCount(), row.startCount);
    ASSERT_EQ(counter->GetEntryCount(), 1u);
    const Tavik_ServerEntity_CountedTrigger::Entry& entry = counter->GetEntries()[0];
    EXPECT_EQ(entry.m_uID, 0u);
    EXPECT_EQ(entry.m_iThreshold, static_cast<int32_t>(row.threshold));
    EXPECT_EQ(entry.m_usMessageSet, 7);
    EXPECT_EQ(entry.m_usFlags, 0xC000);
    Take();
    // Sends one message fewer than the row needs, to show that nothing fires early; the one after
    // the check reaches the threshold. For version 1 that is 3 to 4, silent, and then 4 to 5.
    for (int sent = 1; sent < row.triggersToFire; ++sent) {
        Send(kCounter, 5);
    }
    EXPECT_EQ(Take(), Strings{});
    Send(kCounter, 5);
    EXPECT_EQ(Take(), Strings{"set 7 from 5000"});
}

INSTANTIATE_TEST_SUITE_P(Versions, CountedTriggerOldForms,
                         testing::Values(OldFormCase{"Version0", 0, 3, 0, 0, 3},
                                         OldFormCase{"Version1WithTwoRemaining", 1, 5, 2, 3, 2}),
                         [](const testing::TestParamInfo<OldFormCase>& info) { return info.param.label; });

struct MalformedCase {
    const char* label;
    Bytes data;
};

void PrintTo(const MalformedCase& row, std::ostream* out) { *out << row.label; }

class CountedTriggerMalformed : public LevelLogicWorld, public testing::WithParamInterface<MalformedCase> {};

TEST_P(CountedTriggerMalformed, IsRefused) {
    // A refusal has two halves: the load reports failure, and no half-built entity stays behind in
    // the list under the guid.
    EXPECT_FALSE(Load(kCounter, LogicBlockWriter::kCountedTriggerType, GetParam().data));
    EXPECT_EQ(Tavik_Entity_Server::s_xList.FindObject(kCounter), nullptr);
}

// Takes the record by value, so the caller's bytes are untouched. The number of bytes must not
// exceed the record's size, or the unsigned subtraction wraps round to a huge size.
Bytes Cut(Bytes data, size_t bytes) {
    data.resize(data.size() - bytes);
    return data;
}

const std::vector<CountedEntry> kTwoEntries = {{.id = 1, .threshold = 2}, {.id = 2, .threshold = 4}};

// Some rows write a count larger than the data behind it. With 0xFFFFFFFF the count times the
// entry size does not fit in 32 bits, so a bounds check done on a 32-bit product could pass
// wrongly. The Cut rows end the record early: 4 bytes take the closing word with the number of
// skipped blocks, and 6 take that word and the last 2 bytes of the second entry. The event count
// row fails in the trigger part, before the counted part is reached.
INSTANTIATE_TEST_SUITE_P(
    Records, CountedTriggerMalformed,
    testing::Values(
        MalformedCase{"EntryCountPastTheRecord",
                      LogicBlockWriter::CountedTrigger({}, {}, {.entries = kTwoEntries, .entryCountField = 3})},
        MalformedCase{"HugeEntryCount",
                      LogicBlockWriter::CountedTrigger({}, {},
                                                       {.entries = kTwoEntries, .entryCountField = 0xFFFFFFFF})},
        MalformedCase{"SkippedBlockPastTheRecord",
                      LogicBlockWriter::CountedTrigger({}, {}, {.skipped = {1, 2}, .skippedCountField = 3})},
        MalformedCase{"NoSkippedBlockWord", Cut(LogicBlockWriter::CountedTrigger({}, {}, {.entries = kTwoEntries}), 4)},
        MalformedCase{"EntryCutShort", Cut(LogicBlockWriter::CountedTrigger({}, {}, {.entries = kTwoEntries}), 6)},
        MalformedCase{"OldFormWithoutRemaining",
                      Cut(LogicBlockWriter::CountedTrigger({}, {}, {.version = 1, .threshold = 3}), 4)},
        MalformedCase{"NoCountedPart", tools::TriggerRecordWriter::TriggerRecord({}, {})},
        MalformedCase{"NegativeEventCount",
                      LogicBlockWriter::CountedTrigger({.events = {{1, 2}}, .eventCountField = 0xFFFFFFFF}, {}, {})}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return info.param.label; });

TEST_F(CountedTrigger, SavedRecordRebuildsTheCountEntriesAndSets) {
    Sets({{ProbeSet(0)}, {ProbeSet(1)}});
    // The record differs from a plain one in every field checked further down: an event,
    // activation and destruction sets, a nonzero count and two entries with different flags. A
    // field lost in saving would therefore show.
    auto* const counter = Make<Tavik_ServerEntity_CountedTrigger>(
        kCounter, LogicBlockWriter::kCountedTriggerType,
        LogicBlockWriter::CountedTrigger(
            {.events = {{4, 1}}}, {.activationSet = 3, .destructionSet = 4},
            {.count = 1,
             .entries = {{.id = 1, .threshold = 2, .messageSet = 0},
                         {.id = 2, .threshold = 5, .messageSet = 1, .flags = kRepeatable}},
             .skipped = {9, 9, 9}}));
    ASSERT_NE(counter, nullptr);
    // The count goes from 1 to 2, which reaches the first threshold but not the second at 5.
    Send(kCounter, 5);  // passes entry 1, which disables itself
    // Disables the entry with id 2, clearing 0x8000 and leaving 0x4000. Message 4 then deactivates
    // the counter, so the record is saved from a state unlike the one it was loaded in.
    Send(kCounter, 50, LogicBlockWriter::MessageWord(2));
    Send(kCounter, 4);
    Take();

    // The buffer is sized by the entity itself, so GetChunkBufferSize and FillInChunkBuffer have
    // to agree to the byte; the position check catches a size that is too large as well as one too
    // small.
    Bytes saved(counter->GetChunkBufferSize());
    Tavik_DataWriter writer(saved.data(), static_cast<uint32_t>(saved.size()));
    ASSERT_TRUE(counter->FillInChunkBuffer(writer));
    EXPECT_EQ(writer.GetPosition(), saved.size()) << "the size asked for is the size written";

    // The original is still alive, so the copy is made under the next guid.
    auto* const copy =
        Make<Tavik_ServerEntity_CountedTrigger>(kCounter + 1, LogicBlockWriter::kCountedTriggerType, saved);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->IsActive());
    EXPECT_EQ(copy->GetCount(), 2);
    EXPECT_EQ(copy->GetActivationSet(), 3);
    EXPECT_EQ(copy->GetDestructionSet(), 4);
    ASSERT_EQ(copy->GetEventCount(), 1);
    EXPECT_EQ(copy->GetEventTable()[0].m_usMessageSet, 1);
    ASSERT_EQ(copy->GetEntryCount(), 2u);
    EXPECT_EQ(copy->GetEntries()[0].m_usFlags, 0) << "fired once and disabled";
    EXPECT_EQ(copy->GetEntries()[1].m_usFlags, 0x4000) << "disabled by message, still repeatable";
    EXPECT_EQ(copy->GetEntries()[1].m_iThreshold, 5);
    EXPECT_EQ(copy->GetEntries()[1].m_usMessageSet, 1);
}

TEST_F(CountedTrigger, NeverFiresByItsOwnCycleAndIsDeafOnceDestroyed) {
    Sets({{ProbeSet(0)}});
    auto* const counter = Make<Tavik_ServerEntity_CountedTrigger>(
        kCounter, LogicBlockWriter::kCountedTriggerType,
        LogicBlockWriter::CountedTrigger({}, {.triggerSet = 0},
                                         {.entries = {{.id = 1, .threshold = 1, .messageSet = 0}}}));
    ASSERT_NE(counter, nullptr);
    // Frames alone must not advance the count. The single entry has threshold 1, so one stray step
    // would both change the count and send set 0.
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_EQ(counter->GetCount(), 0);
    Tavik_Message destroy;
    destroy.m_usID = 2;
    // Messages are handed to the object directly instead of being sent to its guid, so the trigger
    // surely reaches the destroyed counter. It still answers true, but the count stays at 0 and
    // nothing is sent.
    EXPECT_TRUE(counter->HandleMessage(&destroy));
    Tavik_Message trigger;
    trigger.m_usID = 5;
    EXPECT_TRUE(counter->HandleMessage(&trigger));
    EXPECT_EQ(counter->GetCount(), 0);
    EXPECT_EQ(Take(), Strings{});
}

}  // namespace
}  // namespace Tavik_ServerEntity_CountedTrigger_test_scope
}  // namespace level_logic_test
