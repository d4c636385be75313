// Activatables on both halves: the five engine messages and the hooks they reach, the activatable part
// of level data in its versions (and malformed ones), the chunk buffer and the save stream, and the
// variant that carries a position.
#include "engine/entities/Tavik_ServerEntity_Activatable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/entities/Tavik_ClientEntity_Activatable.h"
#include "engine/entities/Tavik_ServerEntity_ActivatableWithPosition.h"
#include "tests/engine/entities/Tavik_TriggerTestSupport.h"
#include "tools/lib/TriggerRecordWriter.h"

namespace trigger_test {
namespace Tavik_ServerEntity_Activatable_test_scope {
namespace {

using tools::ActivatablePart;
using tools::TriggerRecordWriter;

// Serialises one activatable part with the same writer the level tools use, so the tests compare
// against tool output and not against hand-made bytes. A part takes 16 bytes plus four for each
// event. Fields left out of the initialiser keep the defaults of the part, which is how the rows
// below get version 3 without naming it.
std::vector<uint8_t> ActivatableData(const ActivatablePart& part) {
    std::vector<uint8_t> data;
    TriggerRecordWriter::Activatable(data, part);
    return data;
}

// Notes each hook as it is called, then does what the base does.
class HookedServer : public Tavik_ServerEntity_Activatable {
public:
    // The base constructor reads the part from the stream before this body runs. During that time
    // virtual calls do not reach the overrides here, so the hook list starts empty even for a part
    // that is stored active.
    HookedServer(uint32_t guid, Tavik_Chunk_Stream& data) : Tavik_ServerEntity_Activatable(guid, data) {
        m_usClassification = kTestClassification;
    }
    void OnActivation() override { Note("OnActivation"); Tavik_ServerEntity_Activatable::OnActivation(); }
    void OnDeactivation() override { Note("OnDeactivation"); Tavik_ServerEntity_Activatable::OnDeactivation(); }
    // The trigger hooks are only noted, without a call to the base, unlike the three hooks that
    // forward.
    void OnTrigger() override { Note("OnTrigger"); }
    void OnUnTrigger() override { Note("OnUnTrigger"); }
    // The call to the base stays in, because the rows with message 2 also check the active flag
    // and the update list after the hook has run.
    void OnDestruction() override { Note("OnDestruction"); Tavik_ServerEntity_Activatable::OnDestruction(); }
    // Hook names in call order. The list grows over the whole life of the entity, so a test that
    // wants only the latest call clears it first.
    std::vector<std::string> m_xHooks;

private:
    void Note(const char* hook) { m_xHooks.push_back(hook); }
};

// The client twin notes the same hook names, so one expected list serves both halves. Its
// activation hooks do not call the base, yet the rows still expect IsActive to change, so the flag
// has to be set outside the hook bodies.
class HookedClient : public Tavik_ClientEntity_Activatable {
public:
    HookedClient(uint32_t guid, Tavik_Chunk_Stream& data) : Tavik_ClientEntity_Activatable(guid, data) {
        m_usClassification = kTestClassification;
    }
    void OnActivation() override { Note("OnActivation"); }
    void OnDeactivation() override { Note("OnDeactivation"); }
    void OnTrigger() override { Note("OnTrigger"); }
    void OnUnTrigger() override { Note("OnUnTrigger"); }
    void OnDestruction() override { Note("OnDestruction"); Tavik_ClientEntity_Activatable::OnDestruction(); }
    std::vector<std::string> m_xHooks;

private:
    void Note(const char* hook) { m_xHooks.push_back(hook); }
};

using Activatables = TriggerWorld;

// ---- Messages ---------------------------------------------------------------------------------------

struct MessageRow {
    const char* label;
    bool startActive;
    // Sends the destroy message before the one under test, to show how an already destroyed entity
    // answers.
    bool destroyedFirst;
    uint16_t message;
    // The expected return value of HandleMessage. It can be true with no hook called, as when an
    // active entity is told to activate again.
    bool handled;
    const char* hook;  // "" for none
    // Stands for two expectations on the server half: the active flag and its place on the update
    // list.
    bool activeAfter;
};
// googletest finds this by argument-dependent lookup and prints the label when a row fails,
// instead of dumping the bytes of the struct.
void PrintTo(const MessageRow& row, std::ostream* out) { *out << row.label; }

class ActivatableMessages : public Activatables, public testing::WithParamInterface<MessageRow> {};

// Both twins answer every row alike; the server half's update-list place follows its active flag.
TEST_P(ActivatableMessages, CallTheHookTheTableNamesAndReportHandled) {
    const MessageRow& row = GetParam();
    const std::vector<uint8_t> data = ActivatableData({.active = row.startActive});
    // Each half gets its own stream over the same bytes, since a constructor moves the read
    // position forward and the second would find nothing left.
    LevelData serverData(data);
    LevelData clientData(data);
    auto* const server = new HookedServer(5000, serverData.Stream());
    auto* const client = new HookedClient(5000, clientData.Stream());
    Tavik_Message message;
    // The hooks called by this first destroy message are cleared again, so the comparison below
    // sees only what the row's own message causes.
    if (row.destroyedFirst) {
        message.m_usID = Tavik_ServerEntity_Activatable::kMessageDestroy;
        server->HandleMessage(&message);
        client->HandleMessage(&message);
        server->m_xHooks.clear();
        client->m_xHooks.clear();
    }
    message.m_usID = row.message;
    // An empty name has to become an empty list. A list holding one empty string would never equal
    // the hooks of an entity that called none.
    const std::vector<std::string> expectedHooks =
        row.hook[0] != '\0' ? std::vector<std::string>{row.hook} : std::vector<std::string>{};

    EXPECT_EQ(server->HandleMessage(&message), row.handled);
    EXPECT_EQ(server->m_xHooks, expectedHooks);
    EXPECT_EQ(server->IsActive(), row.activeAfter);
    EXPECT_EQ(OnUpdateList(server), row.activeAfter) << "on the update list exactly while active";

    // The client half is held to the same result, hooks and flag, but not to a place on the update
    // list.
    EXPECT_EQ(client->HandleMessage(&message), row.handled);
    EXPECT_EQ(client->m_xHooks, expectedHooks);
    EXPECT_EQ(client->IsActive(), row.activeAfter);
}

// The rows pair each message with both states. Message 3 on an inactive entity calls OnActivation,
// while on an active one it is handled with no hook; 5 and 10 reach their hooks only while active.
// Message 7 is refused by a living entity but reported as handled by a destroyed one, which
// swallows whatever it is sent.
INSTANTIATE_TEST_SUITE_P(
    Table, ActivatableMessages,
    testing::Values(MessageRow{"ActivateInactive", false, false, 3, true, "OnActivation", true},
                    MessageRow{"ActivateActive", true, false, 3, true, "", true},
                    MessageRow{"DeactivateActive", true, false, 4, true, "OnDeactivation", false},
                    MessageRow{"DeactivateInactive", false, false, 4, true, "", false},
                    MessageRow{"TriggerActive", true, false, 5, true, "OnTrigger", true},
                    MessageRow{"TriggerInactive", false, false, 5, true, "", false},
                    MessageRow{"UnTriggerActive", true, false, 10, true, "OnUnTrigger", true},
                    MessageRow{"UnTriggerInactive", false, false, 10, true, "", false},
                    MessageRow{"DestroyActive", true, false, 2, true, "OnDestruction", false},
                    MessageRow{"DestroyInactive", false, false, 2, true, "OnDestruction", false},
                    MessageRow{"UnknownIsNotHandled", true, false, 7, false, "", true},
                    MessageRow{"DestroyedTakesUnknown", true, true, 7, true, "", false},
                    MessageRow{"DestroyedTakesActivate", false, true, 3, true, "", false},
                    MessageRow{"DestroyedTakesTrigger", true, true, 5, true, "", false}),
    [](const testing::TestParamInfo<MessageRow>& info) { return info.param.label; });

TEST_F(Activatables, DestructionMarksOnlyThisHalfAndANullMessageIsNotHandled) {
    LevelData data(ActivatableData({.active = true}));
    auto* const server = new Classified<Tavik_ServerEntity_Activatable>(5000, data.Stream());
    // A null pointer has to be answered with false before the message is looked at, and must leave
    // the entity as it was for the destroy message that follows.
    EXPECT_FALSE(server->HandleMessage(nullptr));
    Tavik_Message destroy;
    destroy.m_usID = 2;
    EXPECT_TRUE(server->HandleMessage(&destroy));
    EXPECT_TRUE(server->IsDestroyed());
    EXPECT_FALSE(OnUpdateList(server));
    // The client halves hear of it only where a derived class tells them.
    EXPECT_EQ(Events(), Strings{});
}

TEST_F(Activatables, MessagesSentThroughTheRouterReachTheServerHalf) {
    LevelData data(ActivatableData({.active = false}));
    auto* const server = new HookedServer(5000, data.Stream());
    // The order matters. The entity starts inactive, so message 5 reaches OnTrigger only because 3
    // came first; sent before it, 5 would leave no entry in the list. The messages are addressed
    // by GUID, not by pointer.
    SendTo(5000, 3);
    SendTo(5000, 5);
    SendTo(5000, 4);
    EXPECT_EQ(server->m_xHooks, (std::vector<std::string>{"OnActivation", "OnTrigger", "OnDeactivation"}));
}

// ---- Level data -------------------------------------------------------------------------------------

struct PartRow {
    const char* label;
    std::vector<uint8_t> data;
    // When this is set, the test checks only the error state and that the event count is zero; the
    // columns after it are not compared.
    bool error;
    bool active;
    int32_t events;
    uint32_t bytesLeft;  // after the constructor
};
void PrintTo(const PartRow& row, std::ostream* out) { *out << row.label; }

// The first vector is taken by value, so appending to it leaves the caller's own data alone.
std::vector<uint8_t> Concat(std::vector<uint8_t> first, const std::vector<uint8_t>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Stands in for whatever follows the activatable part in a record. If these four bytes are still
// unread after construction, the constructor stopped exactly at the end of its own part.
const std::vector<uint8_t> kNextPart = {0xAB, 0xCD, 0xEF, 0x01};

class ActivatableParts : public Activatables, public testing::WithParamInterface<PartRow> {};

TEST_P(ActivatableParts, ReadTheirVersionsAndRefuseMalformedData) {
    const PartRow& row = GetParam();
    LevelData data(row.data);
    auto* const server = new Classified<Tavik_ServerEntity_Activatable>(5000, data.Stream());
    // The constructor has no return value, so the stream's error state is how a refused part shows
    // itself.
    EXPECT_EQ(data.IsInError(), row.error);
    if (row.error) {
        EXPECT_EQ(server->GetEventCount(), 0) << "a refused table is never sized from the data";
        return;
    }
    EXPECT_EQ(server->IsActive(), row.active);
    // The entity has to be on the list straight after construction, with no activation message
    // sent.
    EXPECT_EQ(OnUpdateList(server), row.active);
    EXPECT_EQ(server->GetEventCount(), row.events);
    EXPECT_EQ(data.BytesLeft(), row.bytesLeft);
    EXPECT_EQ(Tavik_Entity_System::s_xPeriodicClientUpdateList.FindEntry(server), nullptr)
        << "an activatable never sends periodic client updates";
}

// Good rows end with four bytes left, those of kNextPart; version 1 leaves eight, because its own
// word stays unread too. The refused counts fail in different ways: -1000 is negative, and
// 0x40000000 events of four bytes make 2^32 bytes, which wraps to zero in 32-bit arithmetic, so
// the product alone cannot reveal it. The last row announces two events, eight bytes, and holds
// only four.
INSTANTIATE_TEST_SUITE_P(
    Versions, ActivatableParts,
    testing::Values(
        PartRow{"Version3WithEvents",
                Concat(ActivatableData({.events = {{1, 2}, {3, 4}}, .active = true}), kNextPart), false, true, 2, 4},
        PartRow{"Version3Inactive", Concat(ActivatableData({.active = false}), kNextPart), false, false, 0, 4},
        PartRow{"Version2HasNoEventTable", Concat(ActivatableData({.version = 2, .active = true}), kNextPart), false,
                true, 0, 4},
        // The version word stays for the next part to read as its own; nothing sets the flag.
        PartRow{"Version1LeavesItsWord", Concat({0, 0, 0, 1}, kNextPart), false, false, 0, 8},
        PartRow{"Version0ReadsAsVersion2", ActivatableData({.version = 0, .active = true}), false, true, 0, 0},
        PartRow{"Empty", {}, true, false, 0, 0},
        PartRow{"ShortActiveWord", {0, 0, 0, 2, 0, 0}, true, false, 0, 0},
        PartRow{"NegativeEventCount",
                Concat(ActivatableData({.events = {{1, 2}}, .active = true, .eventCountField = -1000}), kNextPart), true,
                false, 0, 0},
        PartRow{"EventCountPastTheRecord",
                ActivatableData({.events = {{1, 2}}, .active = true, .eventCountField = 0x40000000}), true, false, 0, 0},
        PartRow{"EventTableCutShort", {0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 2}, true, false, 0, 0}),
    [](const testing::TestParamInfo<PartRow>& info) { return info.param.label; });

TEST_F(Activatables, TheClientHalfSkipsTheEventTableAndReadsTheActiveWord) {
    for (const bool active : {false, true}) {
        LevelData data(Concat(ActivatableData({.events = {{1, 2}, {3, 4}}, .active = active}), kNextPart));
        // Adding the bool gives GUID 5001 for the inactive client and 5002 for the active one, so
        // the two do not share an identity.
        auto* const client = new Classified<Tavik_ClientEntity_Activatable>(5001 + active, data.Stream());
        EXPECT_FALSE(data.IsInError());
        EXPECT_EQ(client->IsActive(), active);
        EXPECT_EQ(data.BytesLeft(), 4u);
    }
    // The client keeps no table but still needs the count to know how far to skip, so a negative
    // count must put the stream in error here as well.
    LevelData negative(ActivatableData({.events = {{1, 2}}, .eventCountField = -7}));
    new Classified<Tavik_ClientEntity_Activatable>(5003, negative.Stream());
    EXPECT_TRUE(negative.IsInError());
}

TEST_F(Activatables, ParseChunkBufferSkipsTheTableWithoutAnEntityAndLeavesVersion1Alone) {
    LevelData withTable(ActivatableData({.events = {{1, 2}, {3, 4}}, .active = true}));
    bool active = false;
    // With a null entity there is nowhere to store the events. The table is still stepped over,
    // and the flag comes back through the pointer.
    EXPECT_TRUE(Tavik_ServerEntity_Activatable::ParseChunkBuffer(withTable.Stream(), &active, nullptr));
    EXPECT_TRUE(active);
    EXPECT_EQ(withTable.BytesLeft(), 0u);

    LevelData version1(Concat({0, 0, 0, 1}, kNextPart));
    // Set to true beforehand so that a parser writing a default of false would be noticed. For
    // version 1 the caller's value has to survive.
    active = true;
    EXPECT_TRUE(Tavik_ServerEntity_Activatable::ParseChunkBuffer(version1.Stream(), &active, nullptr));
    EXPECT_TRUE(active) << "a version-1 part stores no flag";
    // The four bytes of the version word and the four of kNextPart are all still there, although
    // the call reported success.
    EXPECT_EQ(version1.BytesLeft(), 8u);

    // Five events need 20 bytes, which is the length of this whole part with its single event, so
    // the announced table cannot fit behind the words that precede it.
    const std::vector<uint8_t> bytes = ActivatableData({.events = {{1, 2}}, .eventCountField = 5});
    Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_FALSE(Tavik_ServerEntity_Activatable::ParseChunkBuffer(reader, &active, nullptr));
    EXPECT_TRUE(reader.IsInError());
}

// ---- Chunk buffer and save stream --------------------------------------------------------------------

std::vector<uint8_t> FillIn(Tavik_Entity_Server& entity) {
    // The buffer is filled with 0xEE first, so that a byte the entity fails to write stands out
    // when the result is compared with the level data.
    std::vector<uint8_t> bytes(entity.GetChunkBufferSize(), 0xEE);
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_TRUE(entity.FillInChunkBuffer(writer));
    EXPECT_EQ(writer.GetPosition(), bytes.size()) << "the buffer is filled exactly";
    return bytes;
}

// Saves through the stream path instead of the chunk buffer. The stream starts empty and only the
// bytes up to its write position are returned, since the buffer behind it may be larger.
std::vector<uint8_t> SaveStream(const Tavik_Entity_Server& entity) {
    Tavik_Chunk_Memory_Stream stream(0u);
    EXPECT_TRUE(entity.WriteToChunkStream(stream));
    return std::vector<uint8_t>(stream.GetBuffer(), stream.GetBuffer() + stream.GetPosition());
}

TEST_F(Activatables, TheChunkBufferIsTheVersion3LevelPartAndReadsBack) {
    const std::vector<uint8_t> level = ActivatableData({.events = {{7, 8}, {9, 10}}, .active = true});
    LevelData data(level);
    auto* const original = new Classified<Tavik_ServerEntity_Activatable>(5000, data.Stream());
    // Sixteen fixed bytes and four for each of the two events, 24 in all.
    EXPECT_EQ(original->GetChunkBufferSize(), 8u + 8u + 4u * 2u);
    const std::vector<uint8_t> buffer = FillIn(*original);
    EXPECT_EQ(buffer, level);
    EXPECT_EQ(SaveStream(*original), level) << "the save record has the level part's bytes";

    // An older part comes back out as version 3.
    LevelData older(ActivatableData({.version = 2, .active = true}));
    auto* const fromOlder = new Classified<Tavik_ServerEntity_Activatable>(5001, older.Stream());
    // The expected bytes are a version 3 part with no events, so the stored active flag survives
    // the change of version.
    EXPECT_EQ(FillIn(*fromOlder), ActivatableData({.active = true}));

    // Reading the buffer into an existing inactive entity restores table and flag.
    LevelData inactive(ActivatableData({.active = false}));
    auto* const restored = new Classified<Tavik_ServerEntity_Activatable>(5002, inactive.Stream());
    Tavik_DataReader reader(buffer.data(), static_cast<uint32_t>(buffer.size()));
    // The entity already exists and is inactive with no events, so both table and flag must come
    // from the buffer. The buffer has to be consumed to its end.
    EXPECT_TRUE(restored->InitialiseFromChunkBuffer(reader));
    EXPECT_EQ(reader.BytesLeft(), 0u);
    EXPECT_TRUE(restored->IsActive());
    EXPECT_TRUE(OnUpdateList(restored));
    // An assertion and not an expectation, because the next line indexes the table and must not
    // run on a shorter one.
    ASSERT_EQ(restored->GetEventCount(), 2);
    // Entry 1 is the pair {9, 10}, and the message set is its second number.
    EXPECT_EQ(restored->GetEventTable()[1].m_usMessageSet, 10);
}

// The four cases cover each pairing of current and saved flag. Loading a save must not replay a
// hook for a state the entity is already in.
TEST_F(Activatables, ReadingASaveCallsAHookOnlyWhenTheFlagChanges) {
    struct Case {
        bool now;
        bool saved;
        std::vector<std::string> hooks;
    };
    const Case cases[] = {{false, true, {"OnActivation"}},
                          {true, false, {"OnDeactivation"}},
                          {true, true, {}},
                          {false, false, {}}};
    uint32_t guid = 5000;
    for (const Case& test : cases) {
        LevelData data(ActivatableData({.active = test.now}));
        auto* const entity = new HookedServer(guid++, data.Stream());
        // The record holds one event while the entity was built with none. The count of 1 checked
        // below therefore proves the table was replaced, also in the cases where the flag stays
        // the same and no hook is called.
        const std::vector<uint8_t> record = ActivatableData({.events = {{1, 1}}, .active = test.saved});
        Tavik_Chunk_Memory_Stream stream(record.data(), static_cast<uint32_t>(record.size()));
        EXPECT_TRUE(entity->ReadFromChunkStream(stream));
        EXPECT_EQ(entity->m_xHooks, test.hooks) << "now " << test.now << ", saved " << test.saved;
        EXPECT_EQ(entity->IsActive(), test.saved);
        EXPECT_EQ(OnUpdateList(entity), test.saved);
        EXPECT_EQ(entity->GetEventCount(), 1);
    }
}

TEST_F(Activatables, ASavedGameRebuildsAnActivatableFromItsRecordThroughTheLoader) {
    // A kind built on the activatable, saved and loaded through the entity chunk (type 28 is one).
    std::vector<uint8_t> level = ActivatableData({.events = {{4, 5}}, .active = true});
    // The parts are appended to one vector from the base outwards: activatable, trigger, then the
    // film part. A record for a derived kind has to keep this order, because each class reads its
    // part where the previous one stopped.
    TriggerRecordWriter::Trigger(level, {.triggerSet = 1});
    TriggerRecordWriter::FMVTrigger(level, {.name = "intro"});
    ASSERT_TRUE(LoadEntity(5000, 28, level));
    // The loader creates the entity itself, so the test has to look it up by GUID and sees it only
    // through the server base class.
    auto* const entity = Tavik_Entity_Server::s_xList.FindObject(5000);
    ASSERT_NE(entity, nullptr);
    EXPECT_TRUE(entity->CanBeSavedToChunk());
    EXPECT_TRUE(entity->IsFilledFromChunkBuffer());
    // The comparison covers the bytes of all three parts, so a class in the chain that wrote
    // nothing or wrote out of turn would fail it.
    EXPECT_EQ(FillIn(*entity), level);
}

// ---- With a position ----------------------------------------------------------------------------------

TEST_F(Activatables, TheVariantWithAPositionStartsActiveAtTheOriginWithoutLevelData) {
    // This constructor takes no stream, so the flag, position and orientation checked below are
    // its defaults. The orientation has to be the identity matrix.
    auto* const entity = new Classified<Tavik_ServerEntity_ActivatableWithPosition>(5000);
    EXPECT_TRUE(entity->IsActive());
    EXPECT_TRUE(OnUpdateList(entity));
    EXPECT_EQ(Tavik_Entity_System::s_xPeriodicClientUpdateList.FindEntry(entity), nullptr);
    EXPECT_EQ(entity->GetPosition().x, 0.0f);
    EXPECT_EQ(entity->GetPosition().y, 0.0f);
    EXPECT_EQ(entity->GetPosition().z, 0.0f);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            EXPECT_EQ(entity->GetOrientation().m[row][column], row == column ? 1.0f : 0.0f);
        }
    }
}

TEST_F(Activatables, TheVariantWithAPositionReadsItsPartAndWritesItBack) {
    // Stored inactive on purpose: the variant starts active without level data, so IsActive being
    // false shows that the flag was read.
    std::vector<uint8_t> level = ActivatableData({.events = {{1, 2}}, .active = false});
    TriggerRecordWriter::Position(level, {.position = {1.5f, -2.0f, 3.25f},
                                          .orientation = {0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}});
    LevelData data(Concat(level, kNextPart));
    auto* const entity = new Classified<Tavik_ServerEntity_ActivatableWithPosition>(5000, data.Stream());
    EXPECT_FALSE(data.IsInError());
    EXPECT_EQ(data.BytesLeft(), 4u);
    EXPECT_FALSE(entity->IsActive());
    EXPECT_EQ(entity->GetPosition().y, -2.0f);
    // The nine orientation values are stored row by row, so the fourth one, -1, lands in m[1][0].
    EXPECT_EQ(entity->GetOrientation().m[1][0], -1.0f);
    // The activatable part with one event takes 20 bytes. The position part adds 52: a version
    // word, three floats of position and nine of orientation, for 72 in total.
    EXPECT_EQ(entity->GetChunkBufferSize(), 8u + 4u + 8u + 52u);
    EXPECT_EQ(FillIn(*entity), level);
    EXPECT_EQ(SaveStream(*entity), level);

    // Any version word is taken; a part cut short is refused.
    std::vector<uint8_t> anyVersion = ActivatableData({.active = true});
    TriggerRecordWriter::Position(anyVersion, {.version = 99, .position = {4.0f, 5.0f, 6.0f}});
    LevelData versioned(anyVersion);
    auto* const fromAny = new Classified<Tavik_ServerEntity_ActivatableWithPosition>(5001, versioned.Stream());
    EXPECT_FALSE(versioned.IsInError());
    EXPECT_EQ(fromAny->GetPosition().z, 6.0f);
    // Takes one word off the end, so the activatable part is still whole and the fault lies in the
    // position part alone.
    anyVersion.resize(anyVersion.size() - 4);
    LevelData shortPart(anyVersion);
    new Classified<Tavik_ServerEntity_ActivatableWithPosition>(5002, shortPart.Stream());
    EXPECT_TRUE(shortPart.IsInError());
}

}  // namespace
}  // namespace Tavik_ServerEntity_Activatable_test_scope
}  // namespace trigger_test
