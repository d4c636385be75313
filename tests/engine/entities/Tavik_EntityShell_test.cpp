// A shell made for a level record keeps the record's data to the chunk's end, and a record whose data
// cannot be kept leaves the stream in error so the loader sees it.
#include "engine/entities/Tavik_EntityShell.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/resource/Tavik_Chunk_Header.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "tools/lib/ChunkWriter.h"

namespace {
namespace Tavik_EntityShell_test_scope {

// A shell with nothing of its own but its GUID, so the test sees only what the base gives.
class ProbeShell : public Tavik_EntityShell<ProbeShell> {
public:
    explicit ProbeShell(uint32_t guid) : m_uGuid(guid) {}
    uint32_t m_uGuid;
};

// A chunk of two words, then a second chunk the shell must not reach into.
std::vector<uint8_t> TwoChunks() {
    tools::ChunkWriter writer;
    writer.Begin("TEST").U32(0x01020304).U32(0x05060708).End();
    writer.Begin("NEXT").U32(0xAAAAAAAA).End();
    writer.Terminator();
    return writer.Data();
}

TEST(TavikEntityShell, KeepsTheRestOfItsChunkAndStopsAtItsEnd) {
    const std::vector<uint8_t> bytes = TwoChunks();
    Tavik_Chunk_Memory_Stream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
    Tavik_Chunk_Header header;
    ASSERT_TRUE(stream.ReadChunk_GetNextID(header));
    ASSERT_TRUE(stream.ReadChunk_GetNextHeader(header, Tavik_Chunk_Header::COMMON_SIZE));

    ProbeShell* const shell = ProbeShell::CreateFromChunkBuffer(77, stream);
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->m_uGuid, 77u);
    const Tavik_EntityCreationData& kept = shell->GetCreationData();
    ASSERT_EQ(kept.GetSize(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(kept.GetData(), kept.GetData() + 8),
              (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_FALSE(stream.IsInError());
    EXPECT_EQ(stream.GetChunkBytesLeft(), 0u);
    delete shell;
}

TEST(TavikEntityShell, AStreamInErrorGivesAShellWithNothingKept) {
    const std::vector<uint8_t> bytes = TwoChunks();
    Tavik_Chunk_Memory_Stream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
    Tavik_Chunk_Header header;
    ASSERT_TRUE(stream.ReadChunk_GetNextID(header));
    ASSERT_TRUE(stream.ReadChunk_GetNextHeader(header, Tavik_Chunk_Header::COMMON_SIZE));
    stream.SetError();

    ProbeShell* const shell = ProbeShell::CreateFromChunkBuffer(78, stream);
    ASSERT_NE(shell, nullptr) << "the record's GUID is taken even when its data is lost";
    EXPECT_EQ(shell->GetCreationData().GetSize(), 0u);
    EXPECT_EQ(shell->GetCreationData().GetData(), nullptr);
    EXPECT_TRUE(stream.IsInError());
    delete shell;
}

}  // namespace Tavik_EntityShell_test_scope
}  // namespace
