// Shared by the tests of the level's logic entities: a world with the static-message system up and a
// recorder entity that notes every message set fired (each set b holds one message, id 100 + b, to the
// recorder), and helpers that make entities from level-data bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Chunk_StaticMessages.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/entity/Tavik_StaticMessage_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/resource/Tavik_Chunk_Header.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "tests/engine/entity/Tavik_EntityTestSupport.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/EntityFileWriter.h"

namespace trigger_test {

using Strings = std::vector<std::string>;
using entity_test::Events;
using entity_test::Record;

constexpr uint32_t kRecorderGuid = 4000;
// Entities are walked (updated, swept between levels) only once they have a classification: the test
// kinds made of the bare bases take this one.
constexpr uint16_t kTestClassification = 200;
constexpr uint16_t kFirstSetMessage = 100;
constexpr uint16_t kSetCount = 10;

// Notes "set <b> from <source GUID>" for each message of set b it receives, and every other message as
// "<recorder> got <id>".
class SetRecorder : public entity_test::TestServer {
public:
    SetRecorder() : TestServer(9, kRecorderGuid, "recorder") {}
    void Update() override {}
    bool HandleMessage(const Tavik_Message* message) override {
        if (message->m_usID >= kFirstSetMessage && message->m_usID < kFirstSetMessage + 100) {
            Record("set " + std::to_string(message->m_usID - kFirstSetMessage) + " from " +
                   std::to_string(message->m_uSource));
        } else {
            Record("recorder got " + std::to_string(message->m_usID));
        }
        return true;
    }
};

// A base class made a concrete test kind: the same constructors, with a classification.
template <class Base>
class Classified : public Base {
public:
    template <class... Arguments>
    explicit Classified(Arguments&&... arguments) : Base(std::forward<Arguments>(arguments)...) {
        this->m_usClassification = kTestClassification;
    }
};

// One set-0 static-message chunk of the given blocks, read as a level's would be.
inline bool LoadStaticMessages(const std::vector<std::vector<tools::StaticMessageRecord>>& blocks) {
    tools::ChunkWriter writer;
    tools::EntityFileWriter::StaticMessages(writer, {.version = 5, .set = 0, .blocks = blocks});
    Tavik_Chunk_Memory_Stream stream(writer.Data().data(), static_cast<uint32_t>(writer.Size()));
    Tavik_Chunk_Header header;
    if (!stream.ReadChunk_GetNextID(header) || !stream.ReadChunk_GetNextHeader(header, 20)) {
        return false;
    }
    return Tavik_Chunk_StaticMessages(header).Process(stream);
}

inline tools::StaticMessageRecord MessageTo(uint32_t destination, uint16_t id, float delay = 0.0f) {
    tools::StaticMessageRecord record;
    record.id = id;
    record.destination = destination;
    record.delay = delay;
    return record;
}

// Sends an engine message without data to an entity's server half, as another entity would.
inline void SendTo(uint32_t destination, uint16_t id, uint32_t source = 1234) {
    Tavik_Message* const message = Tavik_Network::CreateMessage(id, 0, 0, nullptr);
    ASSERT_NE(message, nullptr);
    message->m_uDestination = destination;
    message->m_uSource = source;
    Tavik_Network::Send(message, true, true);
}

// Only the recorded set firings, in order.
inline Strings SetsFired() {
    Strings fired;
    for (const std::string& event : Events()) {
        if (event.rfind("set ", 0) == 0) {
            fired.push_back(event);
        }
    }
    return fired;
}

// A stream over level-data bytes inside a chunk of their own, as the entity loader hands a record's
// data to a constructor: no read may pass the data's end.
class LevelData {
public:
    explicit LevelData(const std::vector<uint8_t>& data) {
        tools::ChunkWriter writer;
        writer.Begin("TEST").Bytes(data).End();
        m_xBytes = writer.Data();
        m_pxStream = new Tavik_Chunk_Memory_Stream(m_xBytes.data(), static_cast<uint32_t>(m_xBytes.size()));
        Tavik_Chunk_Header header;
        EXPECT_TRUE(m_pxStream->ReadChunk_GetNextID(header) &&
                    m_pxStream->ReadChunk_GetNextHeader(header, Tavik_Chunk_Header::COMMON_SIZE));
    }
    ~LevelData() { delete m_pxStream; }
    LevelData(const LevelData&) = delete;
    LevelData& operator=(const LevelData&) = delete;

    Tavik_Chunk_Stream& Stream() { return *m_pxStream; }
    uint32_t BytesLeft() const { return m_pxStream->GetChunkBytesLeft(); }
    bool IsInError() const { return m_pxStream->IsInError(); }

private:
    std::vector<uint8_t> m_xBytes;
    Tavik_Chunk_Memory_Stream* m_pxStream = nullptr;
};

// An ENTI record of the type, processed as the level loader processes one.
inline bool LoadEntity(uint32_t guid, uint16_t type, const std::vector<uint8_t>& data) {
    const std::vector<uint8_t> record = tools::EntityFileWriter::EntityBytes({.guid = guid, .type = type, .data = data});
    return Tavik_Chunk_Entity::Process(record.data(), static_cast<uint32_t>(record.size()));
}

class TriggerWorld : public entity_test::EntityWorld {
protected:
    void SetUp() override {
        EntityWorld::SetUp();
        Tavik_StaticMessage_System::Initialise();
        m_fSavedStep = Tavik_Timers::s_fGameTime;
        Tavik_Timers::s_fGameTime = 1.0f / 60.0f;
        new SetRecorder();
        // Set b fires message 100 + b at the recorder.
        std::vector<std::vector<tools::StaticMessageRecord>> blocks;
        for (uint16_t set = 0; set < kSetCount; ++set) {
            blocks.push_back({MessageTo(kRecorderGuid, static_cast<uint16_t>(kFirstSetMessage + set))});
        }
        ASSERT_TRUE(LoadStaticMessages(blocks));
        Events().clear();
    }
    void TearDown() override {
        Tavik_Timers::s_fGameTime = m_fSavedStep;
        Tavik_StaticMessage_System::Shutdown();
        EntityWorld::TearDown();
    }

    static bool OnUpdateList(Tavik_Entity_Server* entity) {
        return Tavik_Entity_Server::s_xUpdateableList.Contains(entity);
    }

    float m_fSavedStep = 0.0f;
};

}  // namespace trigger_test
