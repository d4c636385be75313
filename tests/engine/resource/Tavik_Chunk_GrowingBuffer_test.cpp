// Counted chunk data read as it arrives: the growing buffer itself, and every reader of counted data
// faced with a compressed file whose chunk claims far more than the file holds. In a compressed file
// the end of the data is unknown, so the claim cannot be checked up front; the reader must refuse the
// chunk without taking the heap for the claim and without keeping anything it took.
#include "engine/resource/Tavik_Chunk_GrowingBuffer.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/disc.h"
#include "console/os.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_Heap.h"
#include "engine/entity/Tavik_Chunk_Entity.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "engine/text/Tavik_Chunk_FMVSubtitles.h"
#include "engine/text/Tavik_Chunk_Font.h"
#include "engine/text/Tavik_Chunk_Font_Kerning.h"
#include "engine/text/Tavik_Chunk_HashedLocalisedText.h"
#include "engine/text/Tavik_Chunk_LocalText.h"
#include "engine/text/Tavik_Chunk_LocalText_Page.h"
#include "engine/text/Tavik_FMVSubtitles.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_HashedLocalisedText.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/ScratchDisc.h"

namespace {
namespace Tavik_Chunk_GrowingBuffer_test_scope {

using tools::ChunkWriter;
using tools::ResourceFileWriter;

// ---- The buffer ---------------------------------------------------------------------------------------

TEST(ChunkGrowingBuffer, ReadsWhatArrivesAndRefusesWhatDoesNot) {
    ChunkWriter writer;
    for (uint32_t word = 0; word < 3000; ++word) {
        writer.U32(word);
    }
    Tavik_Chunk_Memory_Stream stream(writer.Data().data(), static_cast<uint32_t>(writer.Size()));
    Tavik_Chunk_GrowingBuffer buffer;
    ASSERT_TRUE(buffer.Append(stream, 4));
    ASSERT_TRUE(buffer.Append(stream, 11996)) << "across several pieces and growths";
    ASSERT_EQ(buffer.GetSize(), 12000u);
    EXPECT_EQ(buffer.GetData()[4 * 2999 + 3], 2999 % 256);
    EXPECT_EQ(buffer.GetData()[4 * 2999 + 2], 2999 / 256);

    EXPECT_FALSE(buffer.Append(stream, 0x40000000u)) << "the data ends long before the claim";
    EXPECT_TRUE(stream.IsInError());

    const uint32_t value = 77;
    Tavik_Chunk_GrowingBuffer values;
    ASSERT_TRUE(values.Push(value) && values.Push(value + 1));
    EXPECT_EQ(values.CountOf<uint32_t>(), 2u);
    EXPECT_EQ(values.At<uint32_t>(1), 78u);
}

// ---- Readers of counted data against a false claim ------------------------------------------------------

constexpr uint32_t kClaimedSize = 192u << 20;  // 192 MiB

struct ClaimRow {
    const char* label;
    // Writes the chunk's start (its header words and a little of its body); the size is then patched to
    // the claim.
    void (*write)(ChunkWriter& writer);
    // Whether the reader's owner still holds nothing from the chunk.
    bool (*ownerUntouched)();
};

void PrintTo(const ClaimRow& row, std::ostream* out) { *out << row.label; }

void NamePadding(ChunkWriter& writer) {
    const char name[Tavik_Chunk_Font::NAME_SIZE] = "claim.fnt";
    writer.Bytes(name, sizeof(name));
}

const ClaimRow kClaimRows[] = {
    {"LocalText",
     [](ChunkWriter& writer) { writer.Begin("LTXT", 3, 0, {40000000u}).U32(3).Char16('a').Char16('b'); },
     [] { return Tavik_LocalisedText::GetString(0) == nullptr && Tavik_LocalisedText::GetMaxStrings() == 0; }},
    {"LocalTextPage",
     [](ChunkWriter& writer) { writer.Begin("PTXT", 3, 0, {7u, 40000000u}).U32(3).Char16('a'); },
     [] { return Tavik_LocalisedText::GetPage(7) == nullptr; }},
    {"HashedText",
     [](ChunkWriter& writer) { writer.Begin("HTXT", 0, 0, {20000000u}).U32(0x1234).U32(3).Char16('a'); },
     [] { return Tavik_HashedLocalisedText::GetString(0x1234) == nullptr; }},
    {"FontPages",
     [](ChunkWriter& writer) {
         writer.Begin("FONT", 3, 0);
         NamePadding(writer);
         writer.Float(16.0f).U32(1500000u);
     },
     [] { return !Tavik_Font_System::s_bAnyFontHasLoaded; }},
    {"FontGlyphs",
     [](ChunkWriter& writer) {
         writer.Begin("FONT", 3, 0);
         NamePadding(writer);
         writer.Float(16.0f).U32(1);
         NamePadding(writer);
         writer.S32(0).S32(0).U16('A').U16('Z').U32(256).U32(256).U32(12000000u).Float(0.0f);
     },
     [] { return !Tavik_Font_System::s_bAnyFontHasLoaded; }},
    {"FontKerning", [](ChunkWriter& writer) { writer.Begin("FNTK", 0, 0).U32(90000000u).U16(1).U16(2); },
     [] { return true; }},
    // A subtitle chunk that ends early keeps the lines that are there: the float and the terminator's
    // zeros make the first (the Huffman coder's last word may decode a few zero bytes more).
    {"Subtitles", [](ChunkWriter& writer) { writer.Begin("SUBT", 0, 0).S32(15000000).Float(1.0f); },
     [] {
         return Tavik_FMVSubtitles::s_iNumSubtitles >= 1 && Tavik_FMVSubtitles::s_iNumSubtitles < 8 &&
                Tavik_FMVSubtitles::s_pxSubtitles[0].m_fStart == 1.0f;
     }},
    {"Entity", [](ChunkWriter& writer) { writer.Begin("ENTI", 0, 0, {250000u, 14u << 16}).U32(1).U32(2); },
     [] { return Tavik_Entity_Server::s_xList.FindObject(250000u, true) == nullptr; }},
};

class ClaimedChunkSize
    : public testing::TestWithParam<std::tuple<ClaimRow, ResourceFileWriter::Storage>> {
protected:
    void SetUp() override {
        console::os::SetReportSink([](const char* /*text*/) {});
        if (!console::disc::IsInitialised()) {
            console::disc::Init();
        }
        console::disc::ClearDriveStatusScript();
        console::disc::SetFolder(m_xDisc.Path());
        Tavik_FileAccess::Initialise();
        Tavik_LocalisedText::Shutdown();
        Tavik_LocalisedText::g_ppxPageStorage = new Tavik_LocalisedText_Page*[Tavik_LocalisedText::kNumPageSlots]();
        Tavik_LocalisedText::s_bLocalisedTextOperational = true;
        Tavik_LocalisedText::g_eCurrentLanguage = TAVIK_LANGUAGE_ENGLISH;
        Tavik_HashedLocalisedText::Initialise();
        Tavik_Font_System::Shutdown();
        Tavik_Font_System::Initialise();
        Tavik_FMVSubtitles::Initialise();
        Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("LTXT"), &Tavik_RunChunkReader<Tavik_Chunk_LocalText>);
        Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("PTXT"),
                                                  &Tavik_RunChunkReader<Tavik_Chunk_LocalText_Page>);
        Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("ENTI"), &Tavik_RunChunkReader<Tavik_Chunk_Entity>);
    }
    void TearDown() override {
        Tavik_LocalisedText::Shutdown();
        Tavik_HashedLocalisedText::Shutdown();
        Tavik_Font_System::Shutdown();
        Tavik_FMVSubtitles::Shutdown();
        Tavik_FileAccess::Shutdown();
        console::disc::SetFolder("");
    }

    tools::ScratchDisc m_xDisc;
};

TEST_P(ClaimedChunkSize, IsRefusedWithTheHeapAsItWas) {
    const ClaimRow& row = std::get<0>(GetParam());
    ChunkWriter writer;
    row.write(writer);
    writer.End();
    writer.PatchU32(4, kClaimedSize);
    writer.Terminator();
    m_xDisc.WriteFile("claim.tvkBE", ResourceFileWriter::Store(writer.Data(), std::get<1>(GetParam())));

    // Tests reach the host allocator through operator new and the main heap through the engine's
    // allocator; neither may keep anything, and the main heap's peak shows what was taken meanwhile.
    // A first load lets the file layers make what they keep for good (their first open).
    EXPECT_FALSE(LoadTavikFile("claim.tvkBE"));
    const Tavik_Heap_Statistics before = Tavik_MemoryManagement_System::GetMainHeap().GetStatistics();
    const size_t hostBefore = mallinfo2().uordblks;

    EXPECT_FALSE(LoadTavikFile("claim.tvkBE")) << "the chunk runs past the file's end: the load is incomplete";

    const Tavik_Heap_Statistics after = Tavik_MemoryManagement_System::GetMainHeap().GetStatistics();
    EXPECT_EQ(after.uBytesInUse, before.uBytesInUse);
    // The host allocator also serves the disc layer's own threads, which come and go by a few bytes.
    EXPECT_LT(mallinfo2().uordblks, hostBefore + 4096) << "what the reader took for the claim was kept";
    EXPECT_LE(after.uMaxBytesInUse, std::max(before.uMaxBytesInUse, before.uBytesInUse + (1u << 20)))
        << "the reader took memory for the claim, not for the bytes that are there";
    EXPECT_TRUE(row.ownerUntouched());
}

INSTANTIATE_TEST_SUITE_P(
    Readers, ClaimedChunkSize,
    testing::Combine(testing::ValuesIn(kClaimRows),
                     testing::Values(ResourceFileWriter::Storage::Zlib, ResourceFileWriter::Storage::Huffman)),
    [](const testing::TestParamInfo<std::tuple<ClaimRow, ResourceFileWriter::Storage>>& info) {
        return std::string(std::get<0>(info.param).label) +
               ResourceFileWriter::StorageName(std::get<1>(info.param));
    });

}  // namespace Tavik_Chunk_GrowingBuffer_test_scope
}  // namespace
