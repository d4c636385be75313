// The splitter block: sequential, weighted random and fire-all choices, disabling after firing, random
// delays counted by its own timers or by the static message queue, output messages, deactivation, older
// records, malformed records and the saved record.
#include "engine/entities/Tavik_ServerEntity_SplitterBlock.h"

#include <gtest/gtest.h>

#include "engine/core/Tavik_DataWriter.h"
#include "tests/engine/entities/Tavik_LevelLogicTestSupport.h"

namespace level_logic_test {
namespace Tavik_ServerEntity_SplitterBlock_test_scope {
namespace {

using tools::LogicBlockWriter;
using tools::SplitterOutput;
using tools::SplitterPart;

// Fires a splitter block with trigger messages and checks which outputs are sent, when, and what
// state is left behind. MakeSplitter ties output i to message set i, and Fire and Sent turn the
// probe's reports back into output indices. A test that depends on a random value seeds the
// generator just before the trigger: the shared one for weighted choices, the seeded one for
// delays. Frame then moves time on for the outputs that wait. The last tests read, save and damage
// the record itself.
constexpr uint32_t kSplitter = 5300;
// Picks one enabled output by weight. It gives way to kSequential when both are set.
constexpr uint32_t kRandom = 0x1;
// Clears the enabled bit of an output once it fires, so it stays silent until message 6 enables it
// again.
constexpr uint32_t kDisableAfter = 0x2;
// Makes a fired output wait for a time drawn between the minimum and maximum delay.
constexpr uint32_t kDelay = 0x4;
// Fires one enabled output per trigger, in turn. With neither this nor kRandom set, one trigger
// fires all the enabled outputs.
constexpr uint32_t kSequential = 0x8;
// Used with kDelay: the wait is handed to the static message queue, and the splitter keeps no
// timers.
constexpr uint32_t kQueueDelays = 0x100;
// The enabled bit of an output. Other bits may be set beside it, as in the 0x8123 of the version
// rows.
constexpr uint16_t kOn = 0x8000;
constexpr uint16_t kOff = 0;

// Makes a generator's next step draw this 31-bit value: from a = 0 one step gives a = b.
void NextDraw(Tavik_RandomGenerator& generator, uint32_t value) { generator.Seed(0, value << 1); }

class SplitterBlock : public LevelLogicWorld {
protected:
    // Output i sends set i, which the probe reports as "set i".
    Tavik_ServerEntity_SplitterBlock* MakeSplitter(SplitterPart part, bool active = true) {
        std::vector<std::vector<StaticMessageRecord>> blocks;
        for (uint16_t index = 0; index < part.outputs.size(); ++index) {
            // Overwrites any set number the caller gave. The part was passed by value, so a row
            // shared between tests stays unchanged.
            part.outputs[index].messageSet = index;
            blocks.push_back({ProbeSet(index)});
        }
        Sets(blocks);
        auto* const splitter = Make<Tavik_ServerEntity_SplitterBlock>(
            kSplitter, LogicBlockWriter::kSplitterBlockType, LogicBlockWriter::SplitterBlock({.active = active}, part));
        // Drops what was reported during creation, so the first Fire returns only its own outputs.
        Take();
        return splitter;
    }
    // The outputs fired by one trigger message, as their indices.
    static Strings Fire() {
        Send(kSplitter, 5);
        return Sent();
    }
    static Strings Sent() {
        Strings fired;
        for (const std::string& line : Take()) {
            // The index starts after the four characters of "set " and ends at the next space, so
            // a line starting "set 12 " gives 12. With no later space the length is still huge,
            // and substr takes the rest of the line.
            fired.push_back(line.substr(4, line.find(' ', 4) - 4));
        }
        return fired;
    }
};

// The cursor starts at 0. Output 0 fires and moves it to 1; output 1 is off, so 2 fires and moves
// it to 3; the next trigger wraps to 0. After four triggers it rests at 3, one past the last
// output, because wrapping waits for the next trigger. kRandom is set too and must have no effect.
TEST_F(SplitterBlock, SequentialSkipsDisabledOutputsAndWraps) {
    auto* const splitter =
        MakeSplitter({.flags = kSequential | kRandom, .outputs = {{.flags = kOn}, {.flags = kOff}, {.flags = kOn}}});
    ASSERT_NE(splitter, nullptr);
    Strings fired;
    for (int trigger = 0; trigger < 4; ++trigger) {
        for (const std::string& index : Fire()) {
            fired.push_back(index);
        }
    }
    EXPECT_EQ(fired, (Strings{"0", "2", "0", "2"}));
    EXPECT_EQ(splitter->GetSequenceCursor(), 3u);
}

// Starting at cursor 1, output 1 fires, then the wrap gives 0. Both are now disabled, so the third
// trigger sends nothing. Message 6 carries the index of the output to enable, and index 2 is out
// of range for two outputs.
TEST_F(SplitterBlock, SequentialWithDisableAfterFiringRunsOutAndTakesOutputMessages) {
    auto* const splitter = MakeSplitter(
        {.flags = kSequential | kDisableAfter, .outputs = {{.flags = kOn}, {.flags = kOn}}, .sequenceCursor = 1});
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(Fire(), Strings{"1"});
    EXPECT_EQ(Fire(), Strings{"0"});
    EXPECT_EQ(Fire(), Strings{});
    Send(kSplitter, 6, LogicBlockWriter::MessageWord(1));
    Send(kSplitter, 6, LogicBlockWriter::MessageWord(2));  // past the outputs: nothing
    EXPECT_EQ(Fire(), Strings{"1"});
}

struct WeightCase {
    const char* label;
    std::vector<SplitterOutput> outputs;
    // The 31-bit value that the generator is made to draw, before it is reduced by the total
    // weight.
    uint32_t draw;
    Strings fired;
};

void PrintTo(const WeightCase& row, std::ostream* out) { *out << row.label; }

class SplitterWeights : public SplitterBlock, public testing::WithParamInterface<WeightCase> {};

TEST_P(SplitterWeights, PickTheOutputWhoseWeightHoldsTheDraw) {
    const WeightCase& row = GetParam();
    ASSERT_NE(MakeSplitter({.flags = kRandom, .outputs = row.outputs}), nullptr);
    // Seeded after the splitter is made and right before the trigger, since a draw in between
    // would use up the chosen value.
    NextDraw(Tavik_Random::s_xSharedGenerator, row.draw);
    EXPECT_EQ(Fire(), row.fired);
}

// The weights total 10: draws 0 to 2 pick output 0, 3 to 7 pick output 2, and 8 and 9 pick output
// 3. Output 1 has weight 0 and holds no draw.
const std::vector<SplitterOutput> kWeights = {
    {.flags = kOn, .weight = 3}, {.flags = kOn, .weight = 0}, {.flags = kOn, .weight = 5}, {.flags = kOn, .weight = 2}};
// Only 5 and 2 count, a total of 7: draws 0 to 4 pick output 1, and 5 and 6 pick output 2. Draw 5
// is the telling one, as counting the disabled 3 would give output 1.
const std::vector<SplitterOutput> kFirstDisabled = {
    {.flags = kOff, .weight = 3}, {.flags = kOn, .weight = 5}, {.flags = kOn, .weight = 2}};
// The enabled weights add up to 0, so there is no range to reduce a draw into and nothing may be
// sent. The disabled 4 must not stand in for it.
const std::vector<SplitterOutput> kNoWeight = {{.flags = kOn, .weight = 0}, {.flags = kOff, .weight = 4}};

// The rows try both ends of the weight ranges. The large draw 2147483639 leaves 9 when divided by
// the total of 10, which falls to output 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitterWeights,
    testing::Values(WeightCase{"FirstWeightStart", kWeights, 0, {"0"}},
                    WeightCase{"FirstWeightEnd", kWeights, 2, {"0"}},
                    WeightCase{"ZeroWeightNeverHolds", kWeights, 3, {"2"}},
                    WeightCase{"ThirdWeightEnd", kWeights, 7, {"2"}}, WeightCase{"LastWeight", kWeights, 9, {"3"}},
                    WeightCase{"DrawTakenModuloTheTotal", kWeights, 2147483639, {"3"}},
                    WeightCase{"DisabledWeightIsLeftOut", kFirstDisabled, 4, {"1"}},
                    WeightCase{"DisabledWeightIsLeftOutAtTheEnd", kFirstDisabled, 5, {"2"}},
                    WeightCase{"EnabledWeightsAllZeroSendNothing", kNoWeight, 1, {}}),
    [](const testing::TestParamInfo<WeightCase>& info) { return info.param.label; });

TEST_F(SplitterBlock, WithoutAChoiceFlagEveryEnabledOutputFiresOnceEach) {
    ASSERT_NE(MakeSplitter({.flags = kDisableAfter, .outputs = {{.flags = kOn}, {.flags = kOff}, {.flags = kOn}}}),
              nullptr);
    // A copy, so the splitter cannot change it while firing; a draw from the shared generator
    // would show as a different state afterwards.
    const Tavik_RandomGenerator before = Tavik_Random::s_xSharedGenerator;
    EXPECT_EQ(Fire(), (Strings{"0", "2"}));
    EXPECT_EQ(Fire(), Strings{});
    EXPECT_EQ(Tavik_Random::s_xSharedGenerator.m_uA, before.m_uA) << "no draw without the random flag";
}

// The trigger sent while inactive is dropped, not kept: after message 3 activates the splitter,
// one new trigger gives a single output.
TEST_F(SplitterBlock, InactiveSplitterIgnoresTriggers) {
    ASSERT_NE(MakeSplitter({.outputs = {{.flags = kOn}}}, false), nullptr);
    EXPECT_EQ(Fire(), Strings{});
    Send(kSplitter, 3);
    EXPECT_EQ(Fire(), Strings{"0"});
}

TEST_F(SplitterBlock, OwnTimersSendWhenTheDelayRunsOutExactly) {
    // A draw of 2^30 is half-way: the delay is 1 + (3 - 1) / 2 = 2 seconds, four frames of 0.5.
    auto* const splitter = MakeSplitter(
        {.flags = kDelay, .outputs = {{.flags = kOn}, {.flags = kOn}}, .minimumDelay = 1.0f, .maximumDelay = 3.0f});
    ASSERT_NE(splitter, nullptr);
    ASSERT_TRUE(splitter->KeepsTimers());
    // Only the first delay is fixed by this seed; the second output takes whatever the generator
    // draws next.
    NextDraw(Tavik_Random::s_xSeededGenerator, 1u << 30);
    EXPECT_EQ(Fire(), Strings{});
    EXPECT_EQ(splitter->GetPendingTimer(0), 2.0f);
    EXPECT_GT(splitter->GetPendingTimer(1), 0.0f) << "each output draws a delay of its own";
    Strings fired;
    // Four steps of 0.5 bring the 2-second timer to exactly 0, and it must fire in that frame and
    // not the one after. These values are exact in binary, so comparing them for equality works.
    // Output 1 drew a longer delay and is still waiting when the loop ends.
    for (int frame = 1; frame <= 4; ++frame) {
        Frame(0.5f);
        for (const std::string& index : Sent()) {
            fired.push_back(std::to_string(frame) + ":" + index);
        }
    }
    EXPECT_EQ(fired, Strings{"4:0"});
    EXPECT_EQ(splitter->GetPendingTimer(0), 0.0f);
}

TEST_F(SplitterBlock, ASecondFiringKeepsTheSoonerDelay) {
    auto* const splitter =
        MakeSplitter({.flags = kDelay, .outputs = {{.flags = kOn}}, .minimumDelay = 0.0f, .maximumDelay = 4.0f});
    ASSERT_NE(splitter, nullptr);
    NextDraw(Tavik_Random::s_xSeededGenerator, 1u << 30);  // 2 seconds
    Fire();
    NextDraw(Tavik_Random::s_xSeededGenerator, 3u << 29);  // 3 seconds: later, ignored
    Fire();
    EXPECT_EQ(splitter->GetPendingTimer(0), 2.0f);
    NextDraw(Tavik_Random::s_xSeededGenerator, 1u << 29);  // 1 second: sooner, taken
    Fire();
    EXPECT_EQ(splitter->GetPendingTimer(0), 1.0f);
    Frame(1.0f);
    EXPECT_EQ(Sent(), Strings{"0"}) << "the output is sent once";
    // Runs well past the 2 and 3 second delays, to show that neither left a second send behind.
    Frame(5.0f);
    EXPECT_EQ(Sent(), Strings{});
}

// No Frame is called, so the output must go out within the trigger itself. A timer of 0 also means
// that nothing is pending, so a zero delay could not wait in one.
TEST_F(SplitterBlock, ZeroDelaysSendAtOnce) {
    auto* const splitter = MakeSplitter({.flags = kDelay, .outputs = {{.flags = kOn}}});
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(Fire(), Strings{"0"});
}

TEST_F(SplitterBlock, QueuedDelaysWaitInTheStaticMessageQueue) {
    auto* const splitter = MakeSplitter({.flags = kDelay | kQueueDelays | kDisableAfter,
                                         .outputs = {{.flags = kOn}},
                                         .minimumDelay = 1.0f,
                                         .maximumDelay = 1.0f});
    ASSERT_NE(splitter, nullptr);
    EXPECT_FALSE(splitter->KeepsTimers());
    EXPECT_FALSE(Tavik_Entity_Server::s_xUpdateableList.Contains(splitter)) << "without timers it never updates";
    EXPECT_EQ(Fire(), Strings{});
    EXPECT_EQ(splitter->GetOutputs()[0].m_usFlags, 0) << "disabled as soon as it is handed over";
    EXPECT_EQ(Tavik_StaticMessage_System::s_xHandler.GetQueuedCount(), 1u);
    // After 0.5 seconds of a 1-second delay nothing may be sent. The next two frames reach 1.5
    // seconds, and the output has to be out by then, whichever of the two sends it.
    Frame(0.5f);
    EXPECT_EQ(Sent(), Strings{});
    Frame(0.5f);
    Frame(0.5f);
    EXPECT_EQ(Sent(), Strings{"0"});
}

// Minimum and maximum are equal, so the draw does not matter. Two triggers start a 1-second timer
// on outputs 0 and 1. Message 7 disables output 1 and clears its timer alone; message 4
// deactivates the splitter and clears the one left.
TEST_F(SplitterBlock, DeactivationAndDisablingCancelPendingOutputs) {
    auto* const splitter = MakeSplitter({.flags = kDelay | kSequential,
                                         .outputs = {{.flags = kOn}, {.flags = kOn}},
                                         .minimumDelay = 1.0f,
                                         .maximumDelay = 1.0f});
    ASSERT_NE(splitter, nullptr);
    Fire();
    Fire();
    Send(kSplitter, 7, LogicBlockWriter::MessageWord(1));
    EXPECT_EQ(splitter->GetPendingTimer(0), 1.0f);
    EXPECT_EQ(splitter->GetPendingTimer(1), 0.0f);
    Send(kSplitter, 4);
    EXPECT_EQ(splitter->GetPendingTimer(0), 0.0f);
    Send(kSplitter, 3);
    // Longer than the cancelled delays, so a timer that came back on reactivation would show up
    // here.
    Frame(2.0f);
    EXPECT_EQ(Sent(), Strings{});
    EXPECT_EQ(splitter->GetSequenceCursor(), 2u) << "the cursor survives deactivation";
    // Output 0 gets a new 1-second timer, so nothing is sent until the next frame.
    EXPECT_EQ(Fire(), Strings{});
    Frame(1.0f);
    EXPECT_EQ(Sent(), Strings{"0"}) << "the cursor wrapped to the first output";
}

// The version and the two flag fields go into the record; the expected fields say what the loaded
// splitter holds.
struct VersionCase {
    const char* label;
    uint32_t version;
    uint32_t flags;
    uint16_t outputFlags;
    uint32_t expectedFlags;
    uint16_t expectedOutputFlags;
    float expectedMaximum;
    uint32_t expectedCursor;
};

void PrintTo(const VersionCase& row, std::ostream* out) { *out << row.label; }

class SplitterVersions : public SplitterBlock, public testing::WithParamInterface<VersionCase> {};

TEST_P(SplitterVersions, OlderPartsReadWithTheirDefaults) {
    const VersionCase& row = GetParam();
    // The same delays, cursor and skipped bytes are asked for in each version, so the expected
    // fields alone show which of them a version carries.
    auto* const splitter = MakeSplitter({.version = row.version,
                                         .flags = row.flags,
                                         .outputs = {{.flags = row.outputFlags, .weight = 7}},
                                         .minimumDelay = 0.5f,
                                         .maximumDelay = 2.5f,
                                         .sequenceCursor = 9,
                                         .skipped = {1, 2, 3}});
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->GetFlags(), row.expectedFlags);
    EXPECT_EQ(splitter->GetOutputs()[0].m_usFlags, row.expectedOutputFlags);
    EXPECT_EQ(splitter->GetOutputs()[0].m_uWeight, 7u);
    EXPECT_EQ(splitter->GetMaximumDelay(), row.expectedMaximum);
    EXPECT_EQ(splitter->GetSequenceCursor(), row.expectedCursor);
}

// In versions 1 and 2 the flags 0x10B come out as 0x108: the random and disable-after bits are
// dropped, the sequential and queue bits stay. The maximum delay is read from version 3 on and the
// cursor from version 4 on, both 0 before. A cursor of 9 is kept as read although there is only
// one output.
INSTANTIATE_TEST_SUITE_P(
    Versions, SplitterVersions,
    testing::Values(VersionCase{"V1", 1, 0x10B, 0x8123, 0x108, 0x8000, 0.0f, 0},
                    VersionCase{"V2", 2, 0x10B, 0x8123, 0x108, 0x8123, 0.0f, 0},
                    VersionCase{"V3", 3, 0x10B, 0x0123, 0x10B, 0x0123, 2.5f, 0},
                    VersionCase{"V4", 4, 0x3, 0x8000, 0x3, 0x8000, 2.5f, 9},
                    VersionCase{"V5", 5, 0x3, 0x8000, 0x3, 0x8000, 2.5f, 9},
                    VersionCase{"V6", 6, 0x3, 0x8000, 0x3, 0x8000, 2.5f, 9}),
    [](const testing::TestParamInfo<VersionCase>& info) { return info.param.label; });

TEST_F(SplitterBlock, SavedRecordKeepsTimersCursorAndOutputFlags) {
    auto* const splitter = MakeSplitter({.flags = kDelay | kSequential,
                                         .outputs = {{.flags = kOn, .weight = 4}, {.flags = kOn}, {.flags = kOn}},
                                         .minimumDelay = 2.0f,
                                         .maximumDelay = 2.0f});
    ASSERT_NE(splitter, nullptr);
    Fire();
    // Takes the timer of output 0 from 2.0 to 1.5, so the copy must show the time remaining and
    // not a freshly started delay.
    Frame(0.5f);
    Send(kSplitter, 7, LogicBlockWriter::MessageWord(2));
    Bytes saved(splitter->GetChunkBufferSize());
    Tavik_DataWriter writer(saved.data(), static_cast<uint32_t>(saved.size()));
    ASSERT_TRUE(splitter->FillInChunkBuffer(writer));
    // The announced size must be filled exactly, since the whole buffer is loaded as a record
    // below.
    EXPECT_EQ(writer.GetPosition(), saved.size());

    // Uses the next guid because the first splitter is still alive.
    auto* const copy =
        Make<Tavik_ServerEntity_SplitterBlock>(kSplitter + 1, LogicBlockWriter::kSplitterBlockType, saved);
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->KeepsTimers());
    // Without a place on the update list the restored 1.5 seconds would never count down.
    EXPECT_TRUE(Tavik_Entity_Server::s_xUpdateableList.Contains(copy));
    EXPECT_EQ(copy->GetFlags(), kDelay | kSequential);
    EXPECT_EQ(copy->GetPendingTimer(0), 1.5f);
    EXPECT_EQ(copy->GetSequenceCursor(), 1u);
    EXPECT_EQ(copy->GetOutputs()[0].m_uWeight, 4u);
    EXPECT_EQ(copy->GetOutputs()[2].m_usFlags, 0);
    EXPECT_EQ(copy->GetMinimumDelay(), 2.0f);
}

struct MalformedCase {
    const char* label;
    SplitterPart part;
    size_t cut;
};

void PrintTo(const MalformedCase& row, std::ostream* out) { *out << row.label; }

class SplitterMalformed : public SplitterBlock, public testing::WithParamInterface<MalformedCase> {};

TEST_P(SplitterMalformed, IsRefused) {
    Bytes data = LogicBlockWriter::SplitterBlock({}, GetParam().part);
    // Shortens the record from its end while the counts and lengths written in it stay as they
    // were.
    data.resize(data.size() - GetParam().cut);
    EXPECT_FALSE(Load(kSplitter, LogicBlockWriter::kSplitterBlockType, data));
}

// An untimed output takes 8 bytes, so 0x20000000 of them come to 2 to the power 32, which is 0 in
// 32 bits and would pass a check that multiplies at that width. The last two rows cut into the
// skipped block and the cursor.
INSTANTIATE_TEST_SUITE_P(
    Records, SplitterMalformed,
    testing::Values(
        MalformedCase{"OutputCountPastTheRecord", {.outputs = {{}, {}}, .outputCountField = 5}, 0},
        MalformedCase{"HugeOutputCount", {.outputs = {{}}, .outputCountField = 0x20000000}, 0},
        // Two timed outputs are 24 bytes, which would hold three untimed ones.
        MalformedCase{"TimedOutputsCountedAtTwelveBytes",
                      {.version = 2, .flags = kDelay, .outputs = {{}, {}}, .outputCountField = 3}, 0},
        MalformedCase{"SkippedBlockPastTheRecord", {.skipped = {1, 2}}, 1},
        MalformedCase{"CursorMissing", {.version = 4}, 2}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return info.param.label; });

}  // namespace
}  // namespace Tavik_ServerEntity_SplitterBlock_test_scope
}  // namespace level_logic_test
