// For tests of what an NPC tells the level: static-message blocks 0 to n-1 that each send one message
// id to a witness entity, which keeps the ids it hears in order.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/entity/Tavik_Chunk_StaticMessages.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/entity/Tavik_StaticMessage_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/EntityFileWriter.h"

namespace npc_test {

class StaticMessageWitness : public Tavik_Entity_Server {
public:
    // Classified, so that the entity system's sweep deletes it with the rest.
    explicit StaticMessageWitness(uint32_t guid) : Tavik_Entity_Server(guid) { m_usClassification = 9; }
    bool HandleMessage(const Tavik_Message* message) override {
        if (message != nullptr) {
            m_ausHeard.push_back(message->m_usID);
        }
        return true;
    }
    std::vector<uint16_t> m_ausHeard;
};

// Block i of set 0 sends ids[i] to the witness. Unload with Tavik_StaticMessage_System::s_xHandler.Shutdown().
inline void LoadStaticMessageBlocks(uint32_t witnessGuid, const std::vector<uint16_t>& ids) {
    tools::StaticMessageChunk chunk;
    chunk.set = 0;
    for (uint16_t id : ids) {
        tools::StaticMessageRecord record;
        record.id = id;
        record.destination = witnessGuid;
        chunk.blocks.push_back({record});
    }
    tools::ChunkWriter writer;
    tools::EntityFileWriter::StaticMessages(writer, chunk);
    Tavik_Chunk_Memory_Stream stream(writer.Data().data(), static_cast<uint32_t>(writer.Size()));
    Tavik_Chunk_Header header;
    ASSERT_TRUE(stream.ReadChunk_GetNextID(header));
    ASSERT_TRUE(stream.ReadChunk_GetNextHeader(header, 20));
    ASSERT_TRUE(Tavik_Chunk_StaticMessages(header).Process(stream));
}

}  // namespace npc_test
