// Server entities in the level quick save: Create writes each live entity as an entity chunk (in the
// chunk-buffer or the stream form), the restore rebuilds them through the entity factory, destroyed
// entities and entities with the base save slots are left out, and the delayed static messages come back.
#include "engine/entity/Tavik_Chunk_Entity.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/entity/Tavik_Chunk_StaticMessages.h"
#include "engine/entity/Tavik_StaticMessage_System.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "engine/entity/Tavik_LoadAndSave.h"
#include "engine/resource/Tavik_StaticSaveBlock.h"
#include "tests/engine/entity/Tavik_ChunkEntityTestHooks.h"
#include "tests/engine/entity/Tavik_EntityTestSupport.h"
#include "tools/lib/EntityFileWriter.h"

namespace entity_test {
namespace Tavik_Chunk_Entity_QuickSave_test_scope {
namespace {

using Strings = std::vector<std::string>;

// Drives the quick save from live server entities to a save block and back. SavedServer writes its
// value behind the base's event table, in the form its classification selects, and the fixture
// puts Rebuild in the server hook so that a restore makes the entities again from their records.
// The restoring tests save, load, and then look entities up by GUID or read the message queue. The
// hooks and the static message system are shared state, so they are set up before a test and
// cleared after it.
constexpr uint16_t kBufferKind = 0x8200;  // saved as a chunk buffer
constexpr uint16_t kStreamKind = 0x8201;  // saved through a chunk stream
constexpr uint16_t kServerOnlyKind = 0x8202;

// A game entity with a value of its own behind the base's event table.
class SavedServer : public TestServer {
public:
    SavedServer(uint16_t classification, uint32_t guid, uint32_t value)
        : TestServer(classification, guid), m_uValue(value) {}

    // The stream kind alone answers false, so the server-only kind goes through the chunk buffer
    // as well.
    bool IsFilledFromChunkBuffer() const override { return GetClassification() != kStreamKind; }
    bool CanBeSavedToChunk() const override { return true; }
    bool IsChunkBufferServerOnly() const override { return GetClassification() == kServerOnlyKind; }
    // Has to agree with what FillInChunkBuffer writes: the base's bytes plus four for the value.
    // With no events the base takes 8 bytes, so the data is 12 bytes and the whole record 24 + 12
    // = 36.
    uint32_t GetChunkBufferSize() override { return Tavik_Entity_Server::GetChunkBufferSize() + 4; }
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override {
        return Tavik_Entity_Server::FillInChunkBuffer(writer) && writer.WriteU32(m_uValue);
    }
    // Keeps the field order of FillInChunkBuffer, because Rebuild reads both forms with the same
    // code. If the base fails, the value is not written and the call fails.
    bool WriteToChunkStream(Tavik_Chunk_Stream& stream) const override {
        return Tavik_Entity_Server::WriteToChunkStream(stream) && stream.WriteU32(m_uValue);
    }
    // Both forms hold the same fields: the event table, then the value.
    static bool Rebuild(const Tavik_Chunk_Entity& record, Tavik_Chunk_Stream& data) {
        const uint16_t type = record.GetType();
        // Answering false leaves a record of another type to the engine's own factory.
        if (type != kBufferKind && type != kStreamKind && type != kServerOnlyKind) {
            return false;
        }
        // The pointer is not handed back: construction enters the entity in the server list under
        // its GUID, which is how Saved finds it. The 0 only holds the place until the value is
        // read, after the event table.
        auto* const entity = new SavedServer(type, record.GetGuid(), 0);
        entity->ReadFromChunkStream(data);
        data.ReadU32(entity->m_uValue);
        return true;
    }

    uint32_t m_uValue;
};

class QuickSave : public EntityWorld {
protected:
    void SetUp() override {
        EntityWorld::SetUp();
        Tavik_StaticMessage_System::Initialise();
        ServerChunkHook() = &SavedServer::Rebuild;
        // Accepts whatever type reaches it, so a client missing after a load means the factory
        // skipped the client half, not that the hook turned the record down.
        ClientChunkHook() = [](const Tavik_Chunk_Entity& record, Tavik_Chunk_Stream&) {
            new TestClient(record.GetType(), "client " + std::to_string(record.GetGuid()));
            return true;
        };
    }
    void TearDown() override {
        // The hooks are function-local statics that outlive the fixture, so a callback left set
        // here would still answer in later tests.
        ServerChunkHook() = nullptr;
        ClientChunkHook() = nullptr;
        Tavik_StaticMessage_System::Shutdown();
        EntityWorld::TearDown();
    }

    // The engine's chunks in a block, in order, up to the terminator (the game's own chunks, whose tags
    // are lower case, are left out).
    static std::vector<std::string> Chunks(const Tavik_ProtoSaveBlock& block) {
        std::vector<std::string> tags;
        // The first chunk starts behind the eight-byte file header.
        uint32_t offset = 8;
        // Keeps the id and size reads inside the used bytes. A block that runs out without a
        // terminator gives a list without "end", which the comparisons then catch.
        while (offset + 16 <= static_cast<uint32_t>(block.GetBytesUsed())) {
            const uint8_t* chunk = block.GetData() + offset;
            const uint32_t id = Tavik_BigEndian::ReadU32(chunk);
            if (id == 0) {
                tags.push_back("end");
                break;
            }
            Tavik_Chunk_Header header;
            header.SetWord(0, id);
            char tag[5];
            header.GetTag(tag);
            if (!(tag[0] >= 'a' && tag[0] <= 'z')) {
                tags.push_back(tag);
            }
            // The size at byte 4 counts from the chunk's own start, header included: a 36-byte
            // entity record at offset 8 leads to the next chunk at 44.
            offset += Tavik_BigEndian::ReadU32(chunk + 4);
        }
        return tags;
    }
    // Null means either that nothing has the GUID or that the entity there is not a SavedServer,
    // such as the plain TestServer 5004.
    static SavedServer* Saved(uint32_t guid) {
        return dynamic_cast<SavedServer*>(Tavik_Entity_Server::s_xList.FindObject(guid));
    }
};

TEST_F(QuickSave, EveryLiveServerEntityRoundTrips) {
    auto* const buffered = new SavedServer(kBufferKind, 5000, 111);
    // Big-endian event table: a four-byte count of 1, then event 4 and message set 9 in two bytes
    // each. The same numbers are expected after the restore.
    const uint8_t events[] = {0, 0, 0, 1, 0, 4, 0, 9};
    Tavik_DataReader reader(events, sizeof events);
    buffered->ReadEventsFromChunkBuffer(reader);
    new SavedServer(kStreamKind, 5001, 222);
    new SavedServer(kServerOnlyKind, 5002, 333);
    new SavedServer(kBufferKind, 5003, 444);
    new TestServer(3, 5004, "base slots");
    // Only marked, with no flush by the test, so keeping it out of the block is up to the save.
    Saved(5003)->SetAsDestroyed();

    Tavik_StaticSaveBlock block(4096);
    ASSERT_TRUE(Tavik_LoadAndSave::SaveToBuffer(block));
    EXPECT_EQ(Chunks(block), (Strings{"ENTI", "ENTI", "ENTI", "MMUG", "end"}))
        << "the destroyed entity and the one with the base slots are not written";

    ASSERT_TRUE(Tavik_LoadAndSave::LoadFromBuffer(block, true));
    EXPECT_EQ(Tavik_Entity_Server::s_xList.FindObject(5004), nullptr) << "reset before the restore";
    EXPECT_EQ(Tavik_Entity_Server::s_xList.FindObject(5003), nullptr);
    ASSERT_NE(Saved(5000), nullptr);
    EXPECT_EQ(Saved(5000)->m_uValue, 111u);
    ASSERT_EQ(Saved(5000)->GetEventCount(), 1);
    EXPECT_EQ(Saved(5000)->GetEventTable()[0].m_usEvent, 4);
    EXPECT_EQ(Saved(5000)->GetEventTable()[0].m_usMessageSet, 9);
    ASSERT_NE(Saved(5001), nullptr);
    EXPECT_EQ(Saved(5001)->m_uValue, 222u);
    ASSERT_NE(Saved(5002), nullptr);
    EXPECT_EQ(Saved(5002)->m_uValue, 333u);
    EXPECT_NE(Tavik_Entity_Client::s_xList.FindObject(5000), nullptr);
    EXPECT_EQ(Tavik_Entity_Client::s_xList.FindObject(5002), nullptr) << "server-only save data makes no client";
}

TEST_F(QuickSave, TheTwoFormsWriteTheSameRecord) {
    auto* const buffered = new SavedServer(kBufferKind, 6000, 0xABCD);
    Tavik_StaticSaveBlock bufferBlock(256);
    ASSERT_TRUE(Tavik_Chunk_Entity::Create(buffered, bufferBlock));
    // Same GUID and value as the buffered entity, so the two records should differ in their type
    // alone.
    auto* const streamed = new SavedServer(kStreamKind, 6000, 0xABCD);
    Tavik_StaticSaveBlock streamBlock(256);
    ASSERT_TRUE(Tavik_Chunk_Entity::Create(streamed, streamBlock));

    // The expected bytes come from the writer used for level files, so the test also ties the
    // quick save's record to the level format.
    tools::ChunkWriter expected;
    expected.Bytes("Tavik   ", 8);
    tools::EntityFileWriter::Entity(expected, {.guid = 6000, .type = kBufferKind, .flags = 0, .version = 0,
                                               .data = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xAB, 0xCD}});
    ASSERT_EQ(static_cast<size_t>(bufferBlock.GetBytesUsed()), expected.Size());
    EXPECT_EQ(std::memcmp(bufferBlock.GetData(), expected.Data().data(), expected.Size()), 0);
    ASSERT_EQ(streamBlock.GetBytesUsed(), bufferBlock.GetBytesUsed());
    // Byte 32 is where the data starts: 8 for the file header plus 24 for the record's header. The
    // 12 bytes are the empty event table and the value.
    EXPECT_EQ(std::memcmp(streamBlock.GetData() + 32, bufferBlock.GetData() + 32, 12), 0);
    // The type sits at byte 20 of the record, hence byte 28 of the block.
    EXPECT_EQ(Tavik_BigEndian::ReadU16(streamBlock.GetData() + 8 + 20), kStreamKind);
}

TEST_F(QuickSave, AnEntityThatDoesNotFitFailsTheSave) {
    new SavedServer(kBufferKind, 7000, 1);
    // That makes 43 bytes where 8 + 36 = 44 are needed, so the record misses by a single byte.
    Tavik_StaticSaveBlock block(8 + 24 + 11);  // the record needs 36 bytes
    EXPECT_FALSE(Tavik_Chunk_Entity::Create(Saved(7000), block));
    EXPECT_EQ(block.GetBytesUsed(), 8) << "nothing of it is written";
    EXPECT_FALSE(Tavik_LoadAndSave::SaveToBuffer(block));
}

TEST_F(QuickSave, RestoringWithoutResetKeepsThePresentEntities) {
    new SavedServer(kBufferKind, 8000, 1);
    Tavik_StaticSaveBlock block(1024);
    ASSERT_TRUE(Tavik_LoadAndSave::SaveToBuffer(block));
    // The saved entity is removed completely before the load, so finding 8000 afterwards proves
    // that the record rebuilt it.
    Saved(8000)->SetAsDestroyed();
    Tavik_Entity_System::FlushDestroyList();
    // Made after the save and therefore not in the block: it can only be found later if the load
    // left it alone.
    new TestServer(3, 8001, "present");
    ASSERT_TRUE(Tavik_LoadAndSave::LoadFromBuffer(block, false));
    EXPECT_NE(Tavik_Entity_Server::s_xList.FindObject(8001), nullptr);
    EXPECT_NE(Saved(8000), nullptr);
}

TEST_F(QuickSave, DelayedStaticMessagesComeBackWithTheLevel) {
    tools::ChunkWriter chunks;
    tools::StaticMessageRecord message;
    message.id = 44;
    message.destination = 999;
    // The delay keeps the message in the queue after it is sent, which gives the save something to
    // write.
    message.delay = 2.0f;
    tools::EntityFileWriter::StaticMessages(chunks, {.version = 5, .set = 0, .blocks = {{message}}});
    Tavik_Chunk_Memory_Stream stream(chunks.Data().data(), static_cast<uint32_t>(chunks.Size()));
    Tavik_Chunk_Header header;
    // The header is read in two steps, first the id and then the rest, before the chunk object can
    // be built from it.
    ASSERT_TRUE(stream.ReadChunk_GetNextID(header) && stream.ReadChunk_GetNextHeader(header, 20));
    ASSERT_TRUE(Tavik_Chunk_StaticMessages(header).Process(stream));
    Tavik_StaticMessage_System::s_xHandler.SendMessages(0, 1234, 0.0f);

    Tavik_StaticSaveBlock block(1024);
    ASSERT_TRUE(Tavik_LoadAndSave::SaveToBuffer(block));
    EXPECT_EQ(Chunks(block), (Strings{"SMGM", "MMUG", "end"}));
    Tavik_StaticMessage_System::s_xHandler.SendMessages(0, 1234, 0.0f);  // a second, not saved
    // Two sends have gone out by now but the block holds one, so the count of 1 below shows that
    // the load replaces the queue instead of adding to it.
    ASSERT_TRUE(Tavik_LoadAndSave::LoadFromBuffer(block, true));
    ASSERT_EQ(Tavik_StaticMessage_System::s_xHandler.GetQueuedCount(), 1u);
    EXPECT_EQ(Tavik_StaticMessage_System::s_xHandler.GetRecord(0).m_uSourceGuid, 1234u);
    EXPECT_EQ(Tavik_StaticMessage_System::s_xHandler.GetRecord(0).m_fDelay, 2.0f);
}

}  // namespace
}  // namespace Tavik_Chunk_Entity_QuickSave_test_scope
}  // namespace entity_test
