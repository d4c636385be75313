// The server half: sending, the destroy protocol, the save-data slots and the update controls.
#include "engine/entity/Tavik_Entity_Server.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "tests/engine/entity/Tavik_EntityTestSupport.h"

namespace entity_test {
namespace Tavik_Entity_Server_test_scope {
namespace {

using Strings = std::vector<std::string>;
using ServerEntity = EntityWorld;

// A server half that exposes its event table for the save-data tests.
class EventfulServer : public TestServer {
public:
    EventfulServer() : TestServer(5) {}
    // The reader's position is kept whether or not the load succeeds, so that tests can check how
    // far a failed load got.
    bool Load(const std::vector<uint8_t>& bytes) {
        Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
        const bool read = InitialiseFromChunkBuffer(reader);
        m_iConsumed = reader.GetPosition();
        return read;
    }
    // The buffer takes exactly the size the entity asks for and is filled with 0xEE, so a byte
    // that is skipped shows up. The position check ties GetChunkBufferSize to FillInChunkBuffer:
    // if one changes without the other, this fails.
    std::vector<uint8_t> Save() {
        std::vector<uint8_t> bytes(GetChunkBufferSize(), 0xEE);
        Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        EXPECT_TRUE(FillInChunkBuffer(writer));
        EXPECT_EQ(writer.GetPosition(), bytes.size());
        return bytes;
    }
    uint32_t m_iConsumed = 0;
};

// Lays out the save data: a 4-byte version, a 4-byte signed count, then 4 bytes per entry. The
// count is passed separately from the entries so that a test can make it lie; three entries give 8
// + 12 = 20 bytes.
std::vector<uint8_t> EventData(int32_t count, std::vector<std::pair<uint16_t, uint16_t>> entries) {
    std::vector<uint8_t> bytes(8 + 4 * entries.size());
    Tavik_BigEndian::WriteU32(bytes.data(), 7);  // a version word: skipped
    Tavik_BigEndian::WriteS32(bytes.data() + 4, count);
    for (size_t index = 0; index < entries.size(); ++index) {
        // Entry 1, for example, has its first half at offset 12 and its second at 14.
        Tavik_BigEndian::WriteU16(bytes.data() + 8 + 4 * index, entries[index].first);
        Tavik_BigEndian::WriteU16(bytes.data() + 10 + 4 * index, entries[index].second);
    }
    return bytes;
}

TEST_F(ServerEntity, SendToNoneMeansToItself) {
    TestServer* const entity = new TestServer(3, 999, "self");
    Tavik_Message* const message = Tavik_Network::CreateMessage(0x8010, 0, 0, nullptr);
    ASSERT_NE(message, nullptr);
    // Send takes the message over: nothing here destroys it, yet no message is in use afterwards.
    // 0x8010 prints as 32784.
    entity->Send(message, 999);
    EXPECT_EQ(Events(), (Strings{"self got 32784"}));
    EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u);
}

TEST_F(ServerEntity, DestroyMessageTakesBothHalvesDown) {
    // Both halves share GUID 4000, which is how one message addressed to 4000 reaches the pair,
    // the server half first.
    TestServer* const server = new TestServer(3, 4000, "server");
    TestClient* const client = new TestClient(3, 4000, "client");
    Tavik_Message* const destroy = Tavik_Network::CreateMessage(2, 0, 0, nullptr);
    destroy->m_uDestination = 4000;
    Tavik_Network::Send(destroy, true, true);
    EXPECT_TRUE(server->IsDestroyed());
    EXPECT_TRUE(client->IsDestroyed());
    EXPECT_EQ(Events(), (Strings{"server got 2", "client got 2"}));
    // The message just marks the two halves. They are deleted, and leave their lists, when the
    // frame's update flushes the destroy list.
    Tavik_Entity_System::Update();
    EXPECT_EQ(Tavik_Entity_Server::s_xList.GetHashed().GetEntryCount(), 0);
    EXPECT_EQ(Tavik_Entity_Client::s_xList.GetHashed().GetEntryCount(), 0);
}

TEST_F(ServerEntity, AnEmptyPoolStillDestroysTheServerHalf) {
    TestServer* const server = new TestServer(3, 4000, "server");
    TestClient* const client = new TestClient(3, 4000, "client");
    std::vector<Tavik_Message*> taken;
    // Drains the pool: CreateMessage returns null once nothing is left, and holding on to the
    // messages keeps it that way during the call under test.
    while (Tavik_Message* message = Tavik_Network::CreateMessage(1, 0, 0, nullptr)) {
        taken.push_back(message);
    }
    server->SetThisAndClientsAsDestroyed();
    EXPECT_TRUE(server->IsDestroyed());
    // With no message to be had the client half is not told, but the server half is marked
    // regardless.
    EXPECT_FALSE(client->IsDestroyed());
    // The pool is shared by the whole program, so what was taken has to go back before the next
    // test.
    for (Tavik_Message* message : taken) {
        Tavik_Network::DestroyMessage(message);
    }
}

TEST_F(ServerEntity, SaveDataWithoutEventsIsTwoZeroWords) {
    EventfulServer* const entity = new EventfulServer;
    // With no events the data is just the version and a count of 0, four bytes each.
    EXPECT_EQ(entity->Save(), (std::vector<uint8_t>(8, 0)));
}

TEST_F(ServerEntity, SaveDataRoundTripsTheEventTable) {
    EventfulServer* const entity = new EventfulServer;
    // 0xFFFF as a message set is an ordinary value to the loader: it comes back unchanged and is
    // written out again.
    EXPECT_TRUE(entity->Load(EventData(3, {{1, 30001}, {1, 0xFFFF}, {4, 12}})));
    EXPECT_EQ(entity->m_iConsumed, 20u);
    ASSERT_EQ(entity->GetEventCount(), 3);
    EXPECT_EQ(entity->GetEventTable()[1].m_usMessageSet, 0xFFFF);
    const std::vector<uint8_t> saved = entity->Save();
    std::vector<uint8_t> expected = EventData(3, {{1, 30001}, {1, 0xFFFF}, {4, 12}});
    Tavik_BigEndian::WriteU32(expected.data(), 0);  // always written as version 0
    EXPECT_EQ(saved, expected);

    Tavik_DataReader reader(saved.data(), static_cast<uint32_t>(saved.size()));
    // Skipping works without an entity and must consume the same 20 bytes as loading, or whatever
    // follows in the stream would be read from the wrong place.
    EXPECT_TRUE(Tavik_Entity_Server::SkipDataInChunkBuffer(reader));
    EXPECT_EQ(reader.GetPosition(), 20u);
}

TEST_F(ServerEntity, ANegativeEventCountReadsAsNoEvents) {
    EventfulServer* const entity = new EventfulServer;
    // Loads two entries first, so that a count of 0 afterwards means the failed load dropped them.
    entity->Load(EventData(2, {{1, 2}, {3, 4}}));
    const std::vector<uint8_t> corrupt = EventData(-5, {});
    EXPECT_FALSE(entity->Load(corrupt));
    EXPECT_EQ(entity->GetEventCount(), 0);
    // The reader stops after the 8-byte header. Taken at face value, -5 entries of 4 bytes would
    // move it back by 20.
    EXPECT_EQ(entity->m_iConsumed, 8u);
    Tavik_DataReader reader(corrupt.data(), static_cast<uint32_t>(corrupt.size()));
    EXPECT_FALSE(Tavik_Entity_Server::SkipDataInChunkBuffer(reader));
    EXPECT_EQ(reader.GetPosition(), 8u);  // never backwards
}

// Save data that is short, counts more entries than follow, or cuts its last entry short fails to
// load, leaves no table behind (even over one that was there) and never reads past its end.
TEST_F(ServerEntity, MalformedSaveDataFailsCleanly) {
    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> cutEntry = EventData(2, {{1, 2}, {3, 4}});
    // Two entries need 16 bytes; 14 leaves the last one with its first half and nothing of its
    // second.
    cutEntry.resize(cutEntry.size() - 2);
    const Row rows[] = {
        {"empty", {}},
        {"version only", {0, 0, 0, 0}},
        {"count cut short", {0, 0, 0, 0, 0, 0}},
        {"count larger than what follows", EventData(3, {{1, 2}, {3, 4}})},
        {"count of two billion", EventData(0x7FFFFFFF, {{1, 2}})},
        {"entry cut short", cutEntry},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EventfulServer* const entity = new EventfulServer;
        // Gives the entity a table before the bad load, so that the null table below shows it was
        // dropped and not merely never made.
        ASSERT_TRUE(entity->Load(EventData(1, {{5, 6}})));
        EXPECT_FALSE(entity->Load(row.bytes));
        EXPECT_EQ(entity->GetEventCount(), 0);
        EXPECT_EQ(entity->GetEventTable(), nullptr);
        EXPECT_LE(entity->m_iConsumed, row.bytes.size());
        Tavik_DataReader reader(row.bytes.data(), static_cast<uint32_t>(row.bytes.size()));
        // The static skip must refuse the same rows as the load does, with no entity involved.
        EXPECT_FALSE(Tavik_Entity_Server::SkipDataInChunkBuffer(reader));
        delete entity;
    }
}

// A writer with less room than the table needs fails instead of running past its end.
TEST_F(ServerEntity, SaveDataThatDoesNotFitFails) {
    EventfulServer* const entity = new EventfulServer;
    ASSERT_TRUE(entity->Load(EventData(2, {{1, 2}, {3, 4}})));
    std::vector<uint8_t> bytes(16, 0xEE);
    // Two entries need 16 bytes but the writer is told 14. The last two bytes of the vector act as
    // a guard: if they no longer hold 0xEE, the writer ran past its limit.
    Tavik_DataWriter writer(bytes.data(), 14);
    EXPECT_FALSE(entity->FillInChunkBuffer(writer));
    EXPECT_EQ(bytes[14], 0xEE);
    EXPECT_EQ(bytes[15], 0xEE);
}

TEST_F(ServerEntity, ChunkStreamFormCarriesTheSameFields) {
    EventfulServer* const entity = new EventfulServer;
    entity->Load(EventData(2, {{9, 100}, {9, 200}}));
    Tavik_Chunk_Memory_Stream out(0u);
    ASSERT_TRUE(entity->WriteToChunkStream(out));
    std::vector<uint8_t> expected = EventData(2, {{9, 100}, {9, 200}});
    Tavik_BigEndian::WriteU32(expected.data(), 0);
    // An assertion, because the next line builds a vector from the stream's buffer and position.
    ASSERT_EQ(out.GetPosition(), expected.size());
    EXPECT_EQ(std::vector<uint8_t>(out.GetBuffer(), out.GetBuffer() + out.GetPosition()), expected);

    EventfulServer* const copy = new EventfulServer;
    // The expected bytes double as input, so reading is checked against the layout itself and not
    // against what the writer happened to produce.
    Tavik_Chunk_Memory_Stream in(expected.data(), static_cast<uint32_t>(expected.size()));
    EXPECT_TRUE(copy->ReadFromChunkStream(in));
    ASSERT_EQ(copy->GetEventCount(), 2);
    EXPECT_EQ(copy->GetEventTable()[1].m_usMessageSet, 200);
}

TEST_F(ServerEntity, ChunkStreamWithACountBeyondItsDataLeavesNoTable) {
    EventfulServer* const entity = new EventfulServer;
    // Claims two billion entries, holds one.
    const std::vector<uint8_t> bytes = EventData(0x7FFFFFFF, {{1, 2}});
    Tavik_Chunk_Memory_Stream in(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // The data ends after the first of the claimed entries. That entry must not survive as a
    // partial table.
    EXPECT_FALSE(entity->ReadFromChunkStream(in));
    EXPECT_EQ(entity->GetEventCount(), 0);
    EXPECT_EQ(entity->GetEventTable(), nullptr);
}

TEST_F(ServerEntity, EveryFrameUpdatesMoveBetweenTheTwoLists) {
    TestServer* const entity = new TestServer(3);
    auto& periodic = Tavik_Entity_System::s_xPeriodicClientUpdateList;
    auto& everyFrame = Tavik_Entity_System::s_xConstantClientUpdateList;
    // A new server half starts in the periodic list, which is where the switches below take it
    // from.
    ASSERT_NE(periodic.FindEntry(entity->GetGuid()), nullptr);

    entity->SetUpdateClientEveryFrame(true);
    entity->SetUpdateClientEveryFrame(true);  // already there: nothing happens
    EXPECT_EQ(periodic.FindEntry(entity->GetGuid()), nullptr);
    EXPECT_EQ(everyFrame.GetEntryCount(), 1);
    Tavik_Entity_System::GetClientUpdates(false);
    Tavik_Entity_System::GetClientUpdates(false);
    // One client update for each of the two calls. Had the repeated switch listed the entity
    // twice, this would be 4.
    EXPECT_EQ(entity->m_iClientUpdates, 2);

    entity->SetUpdateClientEveryFrame(false);
    EXPECT_EQ(everyFrame.GetEntryCount(), 0);
    const auto* entry = periodic.FindEntry(entity->GetGuid());
    ASSERT_NE(entry, nullptr);
    // Coming back from the every-frame list, the entity is filed with the mode that always
    // updates.
    EXPECT_EQ(entry->m_uMode, Tavik_Entity_PeriodicClientUpdateList::UPDATE_MODE_ALWAYS);

    entity->SetNeverUpdateClient();
    EXPECT_EQ(periodic.FindEntry(entity->GetGuid()), nullptr);
    // The entity is in neither list at this point, so this also checks that joining the
    // every-frame list does not depend on a periodic entry to move.
    entity->SetUpdateClientEveryFrame(true);
    delete entity;  // leaves the every-frame list when it was not in the periodic one
    EXPECT_EQ(everyFrame.GetEntryCount(), 0);
}

TEST_F(ServerEntity, NeverUpdatesTakesItOutOfTheWalkAndBackOnce) {
    TestServer* const entity = new TestServer(3, 999, "e");
    entity->SetNeverUpdates(true);
    Events().clear();
    Tavik_Entity_System::Update();
    EXPECT_TRUE(Events().empty());
    entity->SetNeverUpdates(false);
    entity->SetNeverUpdates(false);  // already in: not added twice
    Tavik_Entity_System::Update();
    // A single event shows a single entry: a second insertion would update the entity twice in one
    // walk.
    EXPECT_EQ(Events(), (Strings{"update e"}));
}

}  // namespace
}  // namespace Tavik_Entity_Server_test_scope
}  // namespace entity_test
