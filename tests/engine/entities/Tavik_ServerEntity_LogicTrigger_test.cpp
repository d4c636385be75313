// The logic trigger: AND and OR gates over inputs that messages set and clear, the true and false sets
// sent on a change of the result while active, its registry, malformed records and the saved record.
#include "engine/entities/Tavik_ServerEntity_LogicTrigger.h"

#include <gtest/gtest.h>

#include "engine/core/Tavik_DataWriter.h"
#include "tests/engine/entities/Tavik_LevelLogicTestSupport.h"

namespace level_logic_test {
namespace Tavik_ServerEntity_LogicTrigger_test_scope {
namespace {

using tools::LogicBlockWriter;
using tools::LogicInput;

// The guid and the set numbers are repeated as text in the expected log lines, "set 0 from 5100"
// and "set 1 from 5100", so a change here has to be made in those strings too. The set numbers are
// also the positions of the two probe sets in the list given to Sets().
constexpr uint32_t kGate = 5100;
constexpr uint16_t kTrueSet = 0;
constexpr uint16_t kFalseSet = 1;

struct Input {
    bool set;  // message 20, else 21
    uint32_t id;
};

// One row is a gate as its record describes it, then messages sent in order. The expected list has
// an entry for a change of the result, not for a message, so it is usually shorter than the
// changes.
struct GateCase {
    const char* label;
    uint32_t mode;
    std::vector<LogicInput> inputs;
    bool active;
    std::vector<Input> changes;
    Strings expected;  // "true", "false" per set sent
};

void PrintTo(const GateCase& row, std::ostream* out) { *out << row.label; }

class LogicGates : public LevelLogicWorld, public testing::WithParamInterface<GateCase> {};

TEST_P(LogicGates, SendTheirSetsWhenTheResultChanges) {
    const GateCase& row = GetParam();
    Sets({{ProbeSet(kTrueSet)}, {ProbeSet(kFalseSet)}});
    auto* const gate = Make<Tavik_ServerEntity_LogicTrigger>(
        kGate, LogicBlockWriter::kLogicTriggerType,
        LogicBlockWriter::LogicTrigger({.active = row.active},
                                       {.mode = row.mode,
                                        .trueSet = kTrueSet,
                                        .falseSet = kFalseSet,
                                        .inputs = row.inputs}));
    ASSERT_NE(gate, nullptr);
    // Empties the log after loading, so what is gathered below comes from the input messages
    // alone.
    Take();
    Strings sent;
    for (const Input& change : row.changes) {
        Send(kGate, change.set ? 20 : 21, LogicBlockWriter::MessageWord(change.id));
        for (const std::string& line : Take()) {
            // A line that is neither of the two probe sets is kept as it stands. An unexpected
            // effect then fails the comparison with its own text instead of being dropped.
            sent.push_back(line == "set 0 from 5100" ? "true" : line == "set 1 from 5100" ? "false" : line);
        }
    }
    EXPECT_EQ(sent, row.expected);
}

// These fill Input::set, so kOn sends message 20 and kOff message 21.
constexpr bool kOn = true;
constexpr bool kOff = false;

// In the first row, setting 1 leaves the AND false and silent, and setting 2 makes it true.
// Clearing 1 sends the false set, setting it again the true set, and clearing 2 the false set. In
// the OR row, input 1 still holds the result when 2 is cleared, so the false set waits for the
// last clear. With id 4 listed twice, both messages reach the first entry; the second stays clear
// and the AND stays false.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogicGates,
    testing::Values(
        GateCase{"AndTrueOnlyWithTheSecondInputFalseWhenEitherDrops", 0, {{1}, {2}}, true,
                 {{kOn, 1}, {kOn, 2}, {kOff, 1}, {kOn, 1}, {kOff, 2}}, {"true", "false", "true", "false"}},
        GateCase{"AndSettingATrueInputAgainSendsNothing", 0, {{1, true}, {2}}, true,
                 {{kOn, 2}, {kOn, 2}, {kOn, 1}}, {"true"}},
        GateCase{"OrTrueWithTheFirstFalseWithTheLast", 1, {{1}, {2}}, true,
                 {{kOn, 2}, {kOn, 1}, {kOff, 2}, {kOff, 1}}, {"true", "false"}},
        GateCase{"OrWithNoInputsNeverSends", 1, {}, true, {{kOn, 1}, {kOff, 1}}, {}},
        GateCase{"AndWithNoInputsNeverSends", 0, {}, true, {{kOn, 0}}, {}},
        GateCase{"UnknownModeIsAlwaysFalse", 2, {{1}, {2}}, true, {{kOn, 1}, {kOn, 2}}, {}},
        GateCase{"UnknownInputChangesNothing", 0, {{1, true}}, true, {{kOn, 7}, {kOff, 7}}, {}},
        GateCase{"InputStatesReadFromTheRecord", 0, {{1, true}, {2, true}, {3}}, true, {{kOn, 3}}, {"true"}},
        GateCase{"OnlyTheFirstInputWithAnIdChanges", 0, {{4}, {4}}, true, {{kOn, 4}, {kOn, 4}}, {}},
        GateCase{"InactiveGateTracksInputsWithoutSending", 0, {{1}, {2}}, false,
                 {{kOn, 1}, {kOn, 2}, {kOff, 2}}, {}}),
    [](const testing::TestParamInfo<GateCase>& info) { return info.param.label; });

using LogicTrigger = LevelLogicWorld;

TEST_F(LogicTrigger, InputsChangedWhileInactiveCountOnceActiveButActivationSendsNothing) {
    Sets({{ProbeSet(kTrueSet)}, {ProbeSet(kFalseSet)}});
    auto* const gate = Make<Tavik_ServerEntity_LogicTrigger>(
        kGate, LogicBlockWriter::kLogicTriggerType,
        LogicBlockWriter::LogicTrigger({.active = false},
                                       {.trueSet = kTrueSet, .falseSet = kFalseSet, .inputs = {{1}, {2}}}));
    ASSERT_NE(gate, nullptr);
    Send(kGate, 20, LogicBlockWriter::MessageWord(1));
    Send(kGate, 20, LogicBlockWriter::MessageWord(2));
    // The inputs are recorded while the gate is inactive, so the result is already true before
    // activation.
    EXPECT_TRUE(gate->EvaluateState());
    // Message 3 activates the gate. The result is true before and after it, so there is no change
    // to report and the true set is not sent late. The first change while active is the clear of
    // input 2 below, which sends the false set.
    Send(kGate, 3);
    EXPECT_TRUE(gate->IsActive());
    EXPECT_EQ(Take(), Strings{});
    Send(kGate, 21, LogicBlockWriter::MessageWord(2));
    EXPECT_EQ(Take(), Strings{"set 1 from 5100"});
}

TEST_F(LogicTrigger, ShortInputMessagesAndUnknownIdsAreHandledButChangeNothing) {
    // An OR gate with the single input 0 is the case that would show a misread: if the two zero
    // bytes were taken as id 0, the input would be set and the gate would turn true.
    auto* const gate = Make<Tavik_ServerEntity_LogicTrigger>(
        kGate, LogicBlockWriter::kLogicTriggerType, LogicBlockWriter::LogicTrigger({}, {.mode = 1, .inputs = {{0}}}));
    ASSERT_NE(gate, nullptr);
    Tavik_Message shortInput;
    shortInput.m_usID = 20;
    uint8_t twoBytes[2] = {0, 0};
    shortInput.m_pData = twoBytes;
    shortInput.m_uSize = 2;
    // The return value says whether the message id is one the gate handles, not whether anything
    // changed. A short message 20 is therefore still answered with true, while id 77 and a null
    // message give false.
    EXPECT_TRUE(gate->HandleMessage(&shortInput));
    EXPECT_FALSE(gate->EvaluateState()) << "a short payload is no input id, not input 0";
    Tavik_Message other;
    other.m_usID = 77;
    EXPECT_FALSE(gate->HandleMessage(&other));
    EXPECT_FALSE(gate->HandleMessage(nullptr));
}

TEST_F(LogicTrigger, IsFiledByGuidForItsWholeLife) {
    auto* const gate = Make<Tavik_ServerEntity_LogicTrigger>(kGate, LogicBlockWriter::kLogicTriggerType,
                                                              LogicBlockWriter::LogicTrigger({}, {}));
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(Tavik_ServerEntity_LogicTrigger::s_xList.FindObject(kGate), gate);
    // Message 2 destroys the gate, and flushing the destroy list completes its removal. The
    // registry is checked after both steps.
    Send(kGate, 2);
    Tavik_Entity_System::FlushDestroyList();
    EXPECT_EQ(Tavik_ServerEntity_LogicTrigger::s_xList.FindObject(kGate, true), nullptr);
    EXPECT_EQ(Tavik_ServerEntity_LogicTrigger::s_xList.GetEntryCount(), 0);
}

TEST_F(LogicTrigger, SavedRecordKeepsTheInputStates) {
    auto* const gate = Make<Tavik_ServerEntity_LogicTrigger>(
        kGate, LogicBlockWriter::kLogicTriggerType,
        LogicBlockWriter::LogicTrigger({.version = 2}, {.version = 9, .mode = 1, .trueSet = 4, .falseSet = 5,
                                                        .inputs = {{10}, {11}, {12}}, .skipped = {1, 2, 3, 4, 5}}));
    ASSERT_NE(gate, nullptr);
    // Input 11 is clear in the loaded record and is set by this message, so finding it set in the
    // copy proves that the live state is saved and not the state first read.
    Send(kGate, 20, LogicBlockWriter::MessageWord(11));
    Bytes saved(gate->GetChunkBufferSize());
    Tavik_DataWriter writer(saved.data(), static_cast<uint32_t>(saved.size()));
    ASSERT_TRUE(gate->FillInChunkBuffer(writer));
    EXPECT_EQ(writer.GetPosition(), saved.size());

    // The copy takes the next guid because the original is still alive and filed under its own.
    auto* const copy = Make<Tavik_ServerEntity_LogicTrigger>(kGate + 1, LogicBlockWriter::kLogicTriggerType, saved);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsActive());
    EXPECT_EQ(copy->GetMode(), 1u);
    EXPECT_EQ(copy->GetTrueSet(), 4);
    EXPECT_EQ(copy->GetFalseSet(), 5);
    ASSERT_EQ(copy->GetInputCount(), 3u);
    EXPECT_EQ(copy->GetInputs()[1].m_uID, 11u);
    // A set input is stored as the top bit alone and a clear one as 0. Input 11 is set and 12 is
    // not, which is enough for the copied OR gate to be true.
    EXPECT_EQ(copy->GetInputs()[1].m_uState, 0x80000000u);
    EXPECT_EQ(copy->GetInputs()[2].m_uState, 0u);
    EXPECT_TRUE(copy->EvaluateState());
}

struct MalformedCase {
    const char* label;
    Bytes data;
};

void PrintTo(const MalformedCase& row, std::ostream* out) { *out << row.label; }

class LogicTriggerMalformed : public LevelLogicWorld, public testing::WithParamInterface<MalformedCase> {};

TEST_P(LogicTriggerMalformed, IsRefused) {
    EXPECT_FALSE(Load(kGate, LogicBlockWriter::kLogicTriggerType, GetParam().data));
    EXPECT_EQ(Tavik_ServerEntity_LogicTrigger::s_xList.GetEntryCount(), 0) << "a refused gate leaves the registry";
}

// The caller must not cut more bytes than the data holds, because the subtraction is unsigned and
// would wrap to a huge size.
Bytes Cut(Bytes data, size_t bytes) {
    data.resize(data.size() - bytes);
    return data;
}

// The count fields are written apart from the real entries, so a record can claim two inputs and
// hold one. The huge count 0x80000000 times an even entry size is 0 in 32 bits, so a bound on the
// product alone would let it pass. Cutting 4 bytes from a record with nothing to skip removes the
// word that counts the skipped block.
INSTANTIATE_TEST_SUITE_P(
    Records, LogicTriggerMalformed,
    testing::Values(
        MalformedCase{"InputCountPastTheRecord",
                      LogicBlockWriter::LogicTrigger({}, {.inputs = {{1}}, .inputCountField = 2})},
        MalformedCase{"HugeInputCount",
                      LogicBlockWriter::LogicTrigger({}, {.inputs = {{1}}, .inputCountField = 0x80000000})},
        MalformedCase{"SkippedBlockPastTheRecord",
                      LogicBlockWriter::LogicTrigger({}, {.skipped = {1}, .skippedCountField = 0xFFFFFFFF})},
        MalformedCase{"NoSkippedBlockWord", Cut(LogicBlockWriter::LogicTrigger({}, {.inputs = {{1}}}), 4)},
        MalformedCase{"HeaderCutShort", Cut(LogicBlockWriter::LogicTrigger({}, {}), 10)}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return info.param.label; });

}  // namespace
}  // namespace Tavik_ServerEntity_LogicTrigger_test_scope
}  // namespace level_logic_test
