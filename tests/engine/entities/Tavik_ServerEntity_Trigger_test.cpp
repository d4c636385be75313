// Triggers on both halves: the per-frame cycle (trigger and untrigger sets once per edge), the sets of
// activation, deactivation and destruction, firing by message, the trigger part in its versions, and
// the chunk buffer and save stream.
#include "engine/entities/Tavik_ServerEntity_Trigger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Tavik_DataWriter.h"
#include "engine/entities/Tavik_ClientEntity_Trigger.h"
#include "tests/engine/entities/Tavik_TriggerTestSupport.h"
#include "tools/lib/TriggerRecordWriter.h"

namespace trigger_test {
namespace Tavik_ServerEntity_Trigger_test_scope {
namespace {

using tools::ActivatablePart;
using tools::TriggerPart;
using tools::TriggerRecordWriter;

// Sets 1 to 5 in the order of the part: activation, deactivation, trigger, destruction, untrigger.
const TriggerPart kAllSets = {.activationSet = 1, .deactivationSet = 2, .triggerSet = 3, .destructionSet = 4,
                              .unTriggerSet = 5};

// A condition set from the test; the rising edge fires once and the falling edge once, as concrete
// triggers make them. Reset is noted as an event.
template <class Base>
class ScriptedTrigger : public Base {
public:
    // Base is a template parameter, so the inherited member has to be named through this-> for the
    // compiler to look it up. The assignment runs after the base constructor has read the record,
    // so nothing read there can replace it.
    ScriptedTrigger(uint32_t guid, Tavik_Chunk_Stream& data) : Base(guid, data) {
        this->m_usClassification = kTestClassification;
    }
    // The latch m_bTriggered turns a level into an edge: a condition that stays true returns true
    // on the first test and false on the following ones, until IsUnTriggered or Reset clears the
    // latch. The count goes up before the early return, so m_iTests includes tests that did not
    // fire.
    bool IsTriggered() override {
        ++m_iTests;
        if (m_bTriggered || !m_bCondition) {
            return false;
        }
        m_bTriggered = true;
        return true;
    }
    // The mirror of IsTriggered: it needs the latch set and the condition gone, so a condition
    // that was never true gives no falling edge. Calls to this method are not counted in m_iTests.
    bool IsUnTriggered() override {
        if (!m_bTriggered || m_bCondition) {
            return false;
        }
        m_bTriggered = false;
        return true;
    }
    // Clearing the latch lets a condition that is still true count as a new rising edge after a
    // reactivation. The recorded line lets tests see where the reset falls among the sets sent.
    void Reset() override {
        Record("reset");
        m_bTriggered = false;
    }
    bool m_bCondition = false;
    bool m_bTriggered = false;
    int m_iTests = 0;
};
using TestTrigger = ScriptedTrigger<Tavik_ServerEntity_Trigger>;

class TestClientTrigger : public ScriptedTrigger<Tavik_ClientEntity_Trigger> {
public:
    using ScriptedTrigger::ScriptedTrigger;
    // The flag is read on each call and set by the test after construction, so one class covers
    // both a client that may send and one that must stay silent.
    bool SendMessagesOnClient() override { return m_bSends; }
    bool m_bSends = false;
};

std::vector<uint8_t> TriggerData(const ActivatablePart& activatable, const TriggerPart& trigger) {
    return TriggerRecordWriter::TriggerRecord(activatable, trigger);
}

// The tests check how many of these bytes are left unread, not their values.
const std::vector<uint8_t> kNextPart = {0x12, 0x34, 0x56, 0x78};

std::vector<uint8_t> WithNext(std::vector<uint8_t> data) {
    data.insert(data.end(), kNextPart.begin(), kNextPart.end());
    return data;
}

class Triggers : public TriggerWorld {
protected:
    // The stream ends with this call while the trigger lives on in the test. The check is an
    // EXPECT because a googletest ASSERT returns without a value and does not compile in a
    // function that returns a pointer.
    TestTrigger* MakeTrigger(bool active, const TriggerPart& sets = kAllSets, uint32_t guid = 5000) {
        LevelData data(TriggerData({.active = active}, sets));
        auto* const trigger = new TestTrigger(guid, data.Stream());
        EXPECT_FALSE(data.IsInError());
        return trigger;
    }
    // One frame of the entity system per condition value; returns the sets fired, each line prefixed by
    // its frame number.
    static Strings RunFrames(TestTrigger* trigger, const std::vector<bool>& conditions) {
        // Events are cleared at the start of each frame, so sets recorded before the call, such as
        // the activation set of a preceding SendTo, do not appear in the result. The condition is
        // set before Update so that the same frame already tests it.
        Strings fired;
        for (size_t frame = 0; frame < conditions.size(); ++frame) {
            Events().clear();
            trigger->m_bCondition = conditions[frame];
            Tavik_Entity_System::Update();
            for (const std::string& line : SetsFired()) {
                fired.push_back(std::to_string(frame) + ": " + line);
            }
        }
        return fired;
    }
};

// ---- The cycle -----------------------------------------------------------------------------------------

TEST_F(Triggers, TheConditionFiresTheTriggerAndUntriggerSetsOncePerEdge) {
    TestTrigger* const trigger = MakeTrigger(true);
    // The condition rises in frames 1 and 6 and falls in frames 4 and 7. Frames 2 and 3 hold it
    // true and frame 5 holds it false, so they add no line.
    EXPECT_EQ(RunFrames(trigger, {false, true, true, true, false, false, true, false}),
              (Strings{"1: set 3 from 5000", "4: set 5 from 5000", "6: set 3 from 5000", "7: set 5 from 5000"}));
}

TEST_F(Triggers, AnInactiveTriggerIsNotUpdatedAndStopsTestingAtOnce) {
    TestTrigger* const trigger = MakeTrigger(false);
    EXPECT_FALSE(OnUpdateList(trigger));
    // The condition is true in both frames, so the empty result together with a test count of 0
    // shows that the cycle was not entered, rather than entered without firing.
    EXPECT_EQ(RunFrames(trigger, {true, true}), Strings{});
    EXPECT_EQ(trigger->m_iTests, 0);

    SendTo(5000, 3);
    EXPECT_EQ(RunFrames(trigger, {true}), (Strings{"0: set 3 from 5000"}));
    const int testsWhileActive = trigger->m_iTests;
    SendTo(5000, 4);
    // The latch is still set from the frame above. If the cycle still ran, the false condition
    // would send set 5 here and the true one after it would send set 3.
    EXPECT_EQ(RunFrames(trigger, {false, true}), Strings{});
    EXPECT_EQ(trigger->m_iTests, testsWhileActive);
    // Update called directly checks the flag as well.
    trigger->Update();
    EXPECT_EQ(trigger->m_iTests, testsWhileActive);
}

TEST_F(Triggers, ActivationSendsItsSetThenResetsAndASecondActivateDoesNothing) {
    // Message 3 activates and message 4 deactivates. The order in the list is part of the check:
    // set 1 goes out before Reset. Deactivation sends set 2 without a reset, and repeating either
    // message in the state it asks for records nothing.
    TestTrigger* const trigger = MakeTrigger(false);
    SendTo(5000, 3);
    EXPECT_EQ(Events(), (Strings{"set 1 from 5000", "reset"}));
    EXPECT_TRUE(OnUpdateList(trigger));
    Events().clear();
    SendTo(5000, 3);
    EXPECT_EQ(Events(), Strings{});

    SendTo(5000, 4);
    EXPECT_EQ(Events(), (Strings{"set 2 from 5000"}));
    EXPECT_FALSE(OnUpdateList(trigger));
    Events().clear();
    SendTo(5000, 4);
    EXPECT_EQ(Events(), Strings{});
}

TEST_F(Triggers, MessagesFireTheSetsWhileActiveWhateverTheCondition) {
    TestTrigger* const trigger = MakeTrigger(true);
    // Message 5 sends the trigger set and message 10 the untrigger set. Two messages 5 in a row
    // give set 3 twice, because this path does not pass through the latch that holds the cycle to
    // one firing per edge.
    SendTo(5000, 5);
    SendTo(5000, 5);
    SendTo(5000, 10);
    EXPECT_EQ(SetsFired(), (Strings{"set 3 from 5000", "set 3 from 5000", "set 5 from 5000"}));
    EXPECT_FALSE(trigger->m_bTriggered) << "firing by message leaves the condition alone";

    Events().clear();
    SendTo(5000, 4);
    // Drops the deactivation set just sent, so the last check sees what messages 5 and 10 do to an
    // inactive trigger and nothing else.
    Events().clear();
    SendTo(5000, 5);
    SendTo(5000, 10);
    EXPECT_EQ(SetsFired(), Strings{});
}

TEST_F(Triggers, DestructionSendsItsSetBeforeTheTriggerIsMarkedDestroyed) {
    struct Observer : TestTrigger {
        using TestTrigger::TestTrigger;
        // The base runs first, so the recorded word tells the state the base leaves behind. Set 4
        // has to stand before that word in the list, which means it was sent by the time the base
        // call returned.
        void OnDestruction() override {
            Tavik_ServerEntity_Trigger::OnDestruction();
            Record(IsDestroyed() ? "destroyed" : "alive");
        }
    };
    LevelData data(TriggerData({.active = true}, kAllSets));
    auto* const trigger = new Observer(5000, data.Stream());
    SendTo(5000, 2);
    EXPECT_EQ(Events(), (Strings{"set 4 from 5000", "destroyed"}));
    // Message 2 marks the trigger as destroyed without freeing it at once, so the pointer can
    // still be read here. Later messages to the same guid then have no effect.
    EXPECT_TRUE(trigger->IsDestroyed());
    Events().clear();
    SendTo(5000, 3);
    SendTo(5000, 5);
    EXPECT_EQ(Events(), Strings{});
}

TEST_F(Triggers, WithNoSetsATriggerSendsNothingButStillRunsItsCycle) {
    TestTrigger* const trigger = MakeTrigger(true, TriggerPart{});
    // The latch goes on, off and on again over the three frames. The count of 3 means one
    // IsTriggered call in each frame, including the middle one, whose condition is false.
    EXPECT_EQ(RunFrames(trigger, {true, false, true}), Strings{});
    EXPECT_EQ(trigger->m_iTests, 3);
    EXPECT_TRUE(trigger->m_bTriggered);
    // Deactivation, activation and destruction in turn, to reach the three sets that the cycle
    // itself does not send.
    SendTo(5000, 4);
    SendTo(5000, 3);
    SendTo(5000, 2);
    EXPECT_EQ(SetsFired(), Strings{});
}

// ---- The trigger part --------------------------------------------------------------------------------

struct TriggerVersionRow {
    const char* label;
    ActivatablePart activatable;
    TriggerPart trigger;
    bool active;
    // The value the getter must return, which is 0xFFFF for the versions whose layout has no
    // untrigger set.
    uint16_t unTriggerSet;
};
// googletest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of the row type for failures to show the label.
void PrintTo(const TriggerVersionRow& row, std::ostream* out) { *out << row.label; }

class TriggerVersions : public Triggers, public testing::WithParamInterface<TriggerVersionRow> {};

// Each version's layout is read exactly, so the next class part starts right after it, on both halves.
TEST_P(TriggerVersions, ReadTheirLayoutAndStopWhereTheNextPartStarts) {
    // The same bytes feed both halves, each through its own LevelData, because reading moves the
    // stream on and the client has to start from the beginning.
    const TriggerVersionRow& row = GetParam();
    const std::vector<uint8_t> data = WithNext(TriggerData(row.activatable, row.trigger));
    LevelData serverData(data);
    auto* const server = new TestTrigger(5000, serverData.Stream());
    ASSERT_FALSE(serverData.IsInError());
    // Four bytes left means that the reader took its own part and no more. A version-3 part read
    // as version 4 would also take two bytes for padding that is not there, and leave 2.
    EXPECT_EQ(serverData.BytesLeft(), 4u);
    EXPECT_EQ(server->IsActive(), row.active);
    EXPECT_EQ(OnUpdateList(server), row.active);
    EXPECT_EQ(server->GetActivationSet(), 1);
    EXPECT_EQ(server->GetDeactivationSet(), 2);
    EXPECT_EQ(server->GetTriggerSet(), 3);
    EXPECT_EQ(server->GetDestructionSet(), 4);
    EXPECT_EQ(server->GetUnTriggerSet(), row.unTriggerSet);

    LevelData clientData(data);
    // Both halves can use guid 5000 because server and client entities are kept in separate lists.
    auto* const client = new TestClientTrigger(5000, clientData.Stream());
    ASSERT_FALSE(clientData.IsInError());
    EXPECT_EQ(clientData.BytesLeft(), 4u);
    EXPECT_EQ(client->IsActive(), row.active);
    EXPECT_EQ(client->GetTriggerSet(), 3);
    EXPECT_EQ(client->GetUnTriggerSet(), row.unTriggerSet);
}

// The labels become part of the test names, so each must be unique and made of letters, digits or
// underscores. The version-2 row names untrigger set 5 yet expects 0xFFFF with the next part
// intact, so that set is absent from its layout. The two version-1 rows differ only in the trigger
// part's active word, which shows that this word decides the state.
INSTANTIATE_TEST_SUITE_P(
    Versions, TriggerVersions,
    testing::Values(
        TriggerVersionRow{"Version4", {.active = true}, kAllSets, true, 5},
        TriggerVersionRow{"Version3HasNoPadding", {.active = true},
                          {.version = 3, .activationSet = 1, .deactivationSet = 2, .triggerSet = 3, .destructionSet = 4,
                           .unTriggerSet = 5},
                          true, 5},
        TriggerVersionRow{"Version2HasNoUntriggerSet", {.active = true},
                          {.version = 2, .activationSet = 1, .deactivationSet = 2, .triggerSet = 3, .destructionSet = 4,
                           .unTriggerSet = 5},
                          true, 0xFFFF},
        // A version-1 activatable part leaves the active word to the version-1 trigger part.
        TriggerVersionRow{"Version1SuppliesTheActiveWord", {.version = 1},
                          {.version = 1, .activationSet = 1, .deactivationSet = 2, .triggerSet = 3, .destructionSet = 4,
                           .active = true},
                          true, 0xFFFF},
        TriggerVersionRow{"Version1Inactive", {.version = 1},
                          {.version = 1, .activationSet = 1, .deactivationSet = 2, .triggerSet = 3, .destructionSet = 4,
                           .active = false},
                          false, 0xFFFF}),
    [](const testing::TestParamInfo<TriggerVersionRow>& info) { return info.param.label; });

TEST_F(Triggers, AVersion2TriggerNeverSendsAnUntriggerSet) {
    LevelData data(TriggerData({.active = true}, {.version = 2, .triggerSet = 3, .unTriggerSet = 5}));
    auto* const trigger = new TestTrigger(5000, data.Stream());
    // Frame 1 is the falling edge. The latch clears there as usual, but the trigger holds no
    // untrigger set, so the frame adds no line although the part was given set 5.
    EXPECT_EQ(RunFrames(trigger, {true, false}), (Strings{"0: set 3 from 5000"}));
}

TEST_F(Triggers, AShortTriggerPartIsRefused) {
    std::vector<uint8_t> data = TriggerData({.active = true}, kAllSets);
    // A cut of 2 takes just the padding, so even those two bytes are required. A cut of 6 reaches
    // into the set numbers, and 14 goes back further still.
    for (const size_t cut : {size_t(2), size_t(6), size_t(14)}) {
        const std::vector<uint8_t> shorter(data.begin(), data.end() - static_cast<std::ptrdiff_t>(cut));
        LevelData server(shorter);
        // Adding the cut to the guid gives 5002, 5006 and 5014, so the triggers left over from
        // earlier rounds do not share a guid with the new one.
        new TestTrigger(5000 + static_cast<uint32_t>(cut), server.Stream());
        EXPECT_TRUE(server.IsInError()) << "cut " << cut;
        LevelData client(shorter);
        new TestClientTrigger(5000 + static_cast<uint32_t>(cut), client.Stream());
        EXPECT_TRUE(client.IsInError()) << "cut " << cut;
    }
}

// ---- Chunk buffer and save stream --------------------------------------------------------------------

TEST_F(Triggers, TheChunkBufferIsTheVersion4RecordAndTheSaveStreamPadsWithThePaddingValue) {
    // The record carries an event pair, so the comparison with the written buffer covers the event
    // list as well as the sets.
    const std::vector<uint8_t> level = TriggerData({.events = {{1, 9}}, .active = true}, kAllSets);
    LevelData data(level);
    auto* const trigger = new TestTrigger(5000, data.Stream());
    // An ASSERT, because the buffer below is allocated from this size. The 16 bytes of the trigger
    // part hold its version, five 16-bit sets and two bytes of padding.
    ASSERT_EQ(trigger->GetChunkBufferSize(), 8u + 12u + 16u);
    std::vector<uint8_t> buffer(trigger->GetChunkBufferSize());
    Tavik_DataWriter writer(buffer.data(), static_cast<uint32_t>(buffer.size()));
    ASSERT_TRUE(trigger->FillInChunkBuffer(writer));
    EXPECT_EQ(writer.BytesLeft(), 0u);
    EXPECT_EQ(buffer, level);

    // A version-3 record is written back as version 4.
    LevelData older(TriggerData({.active = true}, {.version = 3, .triggerSet = 7, .unTriggerSet = 8}));
    // The first trigger still exists under 5000, so this one takes 5001.
    auto* const fromOlder = new TestTrigger(5001, older.Stream());
    std::vector<uint8_t> olderBuffer(fromOlder->GetChunkBufferSize());
    Tavik_DataWriter olderWriter(olderBuffer.data(), static_cast<uint32_t>(olderBuffer.size()));
    ASSERT_TRUE(fromOlder->FillInChunkBuffer(olderWriter));
    EXPECT_EQ(olderBuffer, TriggerData({.active = true}, {.triggerSet = 7, .unTriggerSet = 8}));

    // The padding value is static and shared by every stream, so it is put back right after the
    // write. The check in between is an EXPECT: an ASSERT would leave the test early with 0xA5
    // still in place for later tests.
    const uint8_t savedPadding = Tavik_Chunk_Stream::s_ucPaddingValue;
    Tavik_Chunk_Stream::s_ucPaddingValue = 0xA5;
    Tavik_Chunk_Memory_Stream stream(0u);
    EXPECT_TRUE(trigger->WriteToChunkStream(stream));
    Tavik_Chunk_Stream::s_ucPaddingValue = savedPadding;
    std::vector<uint8_t> expected = level;
    // The version-4 padding is the last two bytes of the record. They are the sole difference
    // between the save stream and the level bytes.
    expected[expected.size() - 2] = 0xA5;
    expected[expected.size() - 1] = 0xA5;
    EXPECT_EQ(std::vector<uint8_t>(stream.GetBuffer(), stream.GetBuffer() + stream.GetPosition()), expected);

    // Read back, the save restores the active state only: the sets keep their level values.
    stream.SetPosition(0);
    // The save was made while the trigger was active, so it is switched off first to give the read
    // something to restore. The events expected below show that the restore takes the normal
    // activation path, set 1 and then the reset.
    SendTo(5000, 4);
    Events().clear();
    EXPECT_TRUE(trigger->ReadFromChunkStream(stream));
    EXPECT_TRUE(trigger->IsActive());
    EXPECT_EQ(Events(), (Strings{"set 1 from 5000", "reset"}));
}

// ---- The client half ---------------------------------------------------------------------------------

TEST_F(Triggers, AClientTriggerSendsOnlyWhenAllowedButAlwaysResetsOnActivation) {
    for (const bool sends : {false, true}) {
        Events().clear();
        const uint32_t guid = sends ? 6001 : 6000;
        LevelData data(TriggerData({.active = false}, kAllSets));
        // The record is inactive, so the activation comes from message 3, after m_bSends has been
        // set.
        auto* const client = new TestClientTrigger(guid, data.Stream());
        client->m_bSends = sends;
        const std::string from = " from " + std::to_string(guid);
        Tavik_Message message;
        // Activate, trigger, untrigger, deactivate and destroy, in an order that keeps the trigger
        // active for messages 5 and 10. They go straight to HandleMessage, which must return true
        // even when the client may not send.
        for (const uint16_t id : {3, 5, 10, 4, 2}) {
            message.m_usID = id;
            EXPECT_TRUE(client->HandleMessage(&message));
        }
        const Strings expected = sends ? Strings{"set 1" + from, "reset", "set 3" + from, "set 5" + from, "set 2" + from,
                                                 "set 4" + from}
                                       : Strings{"reset"};
        EXPECT_EQ(Without("update"), expected) << (sends ? "sending" : "silent");
        EXPECT_TRUE(client->IsDestroyed());
    }
}

TEST_F(Triggers, AClientTriggerRunsTheCycleFromTheClientUpdateListWhileActive) {
    LevelData data(TriggerData({.active = true}, kAllSets));
    auto* const client = new TestClientTrigger(6000, data.Stream());
    client->m_bSends = true;
    EXPECT_TRUE(Tavik_Entity_Client::s_xUpdateableList.Contains(client));
    // Events are not cleared between these frames, so the list gathers all three: the rise sends
    // set 3, the held condition adds nothing and the fall sends set 5.
    const bool conditions[] = {true, true, false};
    for (const bool condition : conditions) {
        client->m_bCondition = condition;
        Tavik_Entity_System::Update();
    }
    EXPECT_EQ(SetsFired(), (Strings{"set 3 from 6000", "set 5 from 6000"}));

    Tavik_Message deactivate;
    deactivate.m_usID = 4;
    client->HandleMessage(&deactivate);
    Events().clear();
    // The latch is clear after the falling edge above, so the true condition set next would fire
    // set 3 if the cycle still ran.
    const int tests = client->m_iTests;
    client->m_bCondition = true;
    Tavik_Entity_System::Update();
    EXPECT_EQ(client->m_iTests, tests) << "an inactive client trigger skips its cycle";
    EXPECT_EQ(SetsFired(), Strings{});
    // Deleted, it has left the client update list: the next frame's walk does not meet it.
    delete client;
    Tavik_Entity_System::Update();
}

}  // namespace
}  // namespace Tavik_ServerEntity_Trigger_test_scope
}  // namespace trigger_test
