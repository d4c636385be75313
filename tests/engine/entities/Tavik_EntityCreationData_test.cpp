// Creation data kept from a level record holds the record's bytes to its chunk's end and no further, and a
// stream already in error keeps nothing.
#include "engine/entities/Tavik_EntityCreationData.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/resource/Tavik_Chunk_Header.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "tools/lib/ChunkWriter.h"

namespace {
namespace Tavik_EntityCreationData_test_scope {

// A chunk of two words, then a second chunk the kept data must not reach into.
std::vector<uint8_t> TwoChunks() {
    tools::ChunkWriter writer;
    writer.Begin("TEST").U32(0x01020304).U32(0x05060708).End();
    writer.Begin("NEXT").U32(0xAAAAAAAA).End();
    writer.Terminator();
    return writer.Data();
}

TEST(TavikEntityCreationData, KeepsTheRestOfItsChunkAndStopsAtItsEnd) {
    const std::vector<uint8_t> bytes = TwoChunks();
    Tavik_Chunk_Memory_Stream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
    Tavik_Chunk_Header header;
    ASSERT_TRUE(stream.ReadChunk_GetNextID(header));
    ASSERT_TRUE(stream.ReadChunk_GetNextHeader(header, Tavik_Chunk_Header::COMMON_SIZE));

    Tavik_EntityCreationData kept;
    ASSERT_TRUE(kept.Keep(stream));
    ASSERT_EQ(kept.GetSize(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(kept.GetData(), kept.GetData() + 8), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_FALSE(stream.IsInError());
    EXPECT_EQ(stream.GetChunkBytesLeft(), 0u);
}

TEST(TavikEntityCreationData, AStreamInErrorKeepsNothingAndDropsWhatWasKept) {
    const std::vector<uint8_t> bytes = TwoChunks();
    Tavik_Chunk_Memory_Stream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
    Tavik_Chunk_Header header;
    ASSERT_TRUE(stream.ReadChunk_GetNextID(header));
    ASSERT_TRUE(stream.ReadChunk_GetNextHeader(header, Tavik_Chunk_Header::COMMON_SIZE));

    Tavik_EntityCreationData kept;
    const uint8_t earlier[] = {9, 9};
    ASSERT_TRUE(kept.Keep(earlier, 2));
    stream.SetError();
    EXPECT_FALSE(kept.Keep(stream));
    EXPECT_EQ(kept.GetSize(), 0u);
    EXPECT_EQ(kept.GetData(), nullptr);
    EXPECT_TRUE(stream.IsInError());
}

}  // namespace Tavik_EntityCreationData_test_scope
}  // namespace
