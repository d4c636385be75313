// Reading a written chunk stream in tests, chunk by chunk as the loader does: each chunk's outcome, with
// a header that cannot be read or a reader that reads past its chunk failing the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "tools/lib/ChunkWriter.h"

namespace chunk_test {

// Runs every chunk through read(header, stream) and returns what it answered for each.
template <typename Read>
std::vector<bool> ReadEachChunk(const tools::ChunkWriter& writer, Read read) {
    const std::vector<uint8_t>& bytes = writer.Data();
    Tavik_Chunk_Memory_Stream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
    std::vector<bool> results;
    Tavik_Chunk_Header header;
    while (stream.ReadChunk_GetNextID(header)) {
        if (!stream.ReadChunk_GetNextHeader(header, Tavik_ChunkLoading_System::GetHeaderSize(header.GetID()))) {
            ADD_FAILURE() << "a chunk header could not be read";
            break;
        }
        results.push_back(read(header, stream));
        EXPECT_TRUE(stream.ReadChunk_End()) << "a reader read past its chunk";
    }
    return results;
}

// Every chunk through the reader its tag has in the loader's table (false for a chunk without one).
inline std::vector<bool> ReadChunks(const tools::ChunkWriter& writer) {
    return ReadEachChunk(writer, [](const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) {
        const Tavik_ChunkReader reader = Tavik_ChunkLoading_System::GetChunkReader(header.GetID());
        return reader != nullptr && reader(header, stream);
    });
}

}  // namespace chunk_test
