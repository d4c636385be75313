// Reads the entity records and static-message chunks that the demo level's writers add, in order, as a
// level load would; each chunk must be taken whole.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/entity/Tavik_Chunk_Entity.h"
#include "engine/entity/Tavik_Chunk_StaticMessages.h"
#include "engine/resource/Tavik_Chunk_Header.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "tools/lib/ChunkWriter.h"

namespace demo_level_test {

// Ends the chunks with the terminator, then reads them back.
inline void ReadEntityChunks(tools::ChunkWriter& chunks) {
    chunks.Terminator();
    Tavik_Chunk_Memory_Stream stream(chunks.Data().data(), static_cast<uint32_t>(chunks.Size()));
    Tavik_Chunk_Header header;
    while (stream.ReadChunk_GetNextID(header)) {
        const bool entity = header.GetID() == tools::ChunkWriter::TagID("ENTI");
        ASSERT_TRUE(stream.ReadChunk_GetNextHeader(header, entity ? Tavik_Chunk_Entity::kHeaderSize : 20));
        ASSERT_TRUE(entity ? Tavik_Chunk_Entity(header).Process(stream)
                           : Tavik_Chunk_StaticMessages(header).Process(stream));
        ASSERT_TRUE(stream.ReadChunk_End());
    }
}

}  // namespace demo_level_test
