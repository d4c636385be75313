/*
 * Checks a block that holds one GPU display list in MEM2 and the iterator that fills it from a
 * chunk stream. Initialise reserves the memory, an Iterator made from the block copies stream
 * bytes in behind one another, and Finalize with padding writes zeroes up to a 32-byte boundary.
 * The iterator has to be made after Initialise, since one made from an empty block accepts no
 * bytes. Leaks are found through the bank's allocation counter, which all blocks share.
 */
#include "engine/platform/Tavik_GX_DisplayList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/platform/Tavik_Wii_MEM2.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"

namespace {
namespace Tavik_GX_DisplayList_test_scope {

using Block = Tavik_GX_DisplayListBlock;

// With padding the size is rounded down to a multiple of 32 and 32 is added: 70 gives 64 + 32 =
// 96, and 1 gives 0 + 32 = 32. That leaves room for the 1 to 32 bytes Finalize may write.
TEST(DisplayListBlock, ReservationsWithAndWithoutPaddingRoom) {
    struct Case {
        uint32_t size;
        bool pad;
        uint32_t reserved;
    };
    const Case cases[] = {
        {64, true, 96},   // a multiple of 32 gains a full 32
        {70, true, 96},   {70, false, 70}, {1, true, 32},
        {0, true, 32},    // room for the padding alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << (c.pad ? " padded" : ""));
        Block block;
        ASSERT_TRUE(block.Initialise(c.size, c.pad));
        EXPECT_EQ(block.GetSize(), c.reserved);
        ASSERT_NE(block.GetData(), nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block.GetData()) % 32, 0u) << "the GPU reads lists 32-byte aligned";
    }
}

// The next multiple of 32 after 0xFFFFFFF0 is 0x100000000, which 32 bits would hold as 0. The good
// block of 40 bytes comes first to show that a failed Initialise also drops what the block held
// before.
TEST(DisplayListBlock, SizesBeyondThirtyTwoBitsOrTheBankLeaveTheBlockEmpty) {
    Block block;
    ASSERT_TRUE(block.Initialise(40, false));
    EXPECT_FALSE(block.Initialise(0xFFFFFFF0u, true)) << "the padded size would wrap to a small block";
    EXPECT_EQ(block.GetSize(), 0u);
    EXPECT_EQ(block.GetData(), nullptr);
    EXPECT_FALSE(block.Initialise(0xF0000000u, false)) << "more than the bank holds";
    EXPECT_EQ(block.GetData(), nullptr);
}

// The counter is a static of the bank, so the test compares with its starting value instead of
// with 0.
TEST(DisplayListBlock, ReleaseAndReinitialiseGiveTheMemoryBack) {
    const uint32_t before = Tavik_Wii_MEM2::s_uNumAllocations;
    {
        Block block;
        block.Release();  // empty: harmless
        ASSERT_TRUE(block.Initialise(100, true));
        ASSERT_TRUE(block.Initialise(10, false)) << "a second Initialise frees the first block";
        EXPECT_EQ(Tavik_Wii_MEM2::s_uNumAllocations, before + 1);
        block.Release();
        block.Release();
        EXPECT_EQ(block.GetData(), nullptr);
        EXPECT_EQ(Tavik_Wii_MEM2::s_uNumAllocations, before);
        ASSERT_TRUE(block.Initialise(10, false));
    }
    EXPECT_EQ(Tavik_Wii_MEM2::s_uNumAllocations, before) << "the destructor releases";
}

// A length of 64 is already aligned and still gains a full 32 bytes of zeroes. For the length of 1
// the first half is 0 bytes, so that case also begins with an empty read.
TEST(DisplayListIterator, ReadsFillTheListInOrderAndPaddingFollowsTheOffset) {
    struct Case {
        uint32_t bytesRead;
        uint32_t padding;
    };
    const Case cases[] = {{40, 24}, {64, 32}, {1, 31}};
    std::vector<uint8_t> source(64);
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i + 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytesRead);
        Block block;
        ASSERT_TRUE(block.Initialise(c.bytesRead, true));
        // Filled with a non-zero byte so that the zeroes found later must have been written by
        // Finalize.
        std::memset(block.GetData(), 0xEE, block.GetSize());
        Tavik_Chunk_Memory_Stream stream(source.data(), static_cast<uint32_t>(source.size()));
        Block::Iterator cursor(block);
        // Two reads land back to back.
        const uint32_t first = c.bytesRead / 2;
        ASSERT_TRUE(cursor.ReadFromStream(stream, first));
        ASSERT_TRUE(cursor.ReadFromStream(stream, c.bytesRead - first));
        ASSERT_TRUE(cursor.Finalize(block, true));
        const auto* bytes = static_cast<const uint8_t*>(block.GetData());
        EXPECT_EQ(std::memcmp(bytes, source.data(), c.bytesRead), 0);
        EXPECT_EQ(cursor.GetCursor(), bytes + c.bytesRead + c.padding);
        for (uint32_t i = 0; i < c.padding; ++i) {
            ASSERT_EQ(bytes[c.bytesRead + i], 0) << "padding is the GPU's no-operation";
        }
        cursor.Finalize(block);  // the block's own finaliser does nothing
    }
}

TEST(DisplayListIterator, AReadOfNothingOrMoreThanTheRoomLeavesCursorAndStreamAlone) {
    std::vector<uint8_t> source(100, 7);
    Tavik_Chunk_Memory_Stream stream(source.data(), static_cast<uint32_t>(source.size()));
    Block block;
    ASSERT_TRUE(block.Initialise(16, false));
    Block::Iterator cursor(block);
    uint8_t* const start = cursor.GetCursor();
    EXPECT_TRUE(cursor.ReadFromStream(stream, 0));
    EXPECT_FALSE(cursor.ReadFromStream(stream, 17)) << "one byte more than the block holds";
    EXPECT_EQ(cursor.GetCursor(), start);
    EXPECT_EQ(stream.GetPosition(), 0u);
    // Takes exactly the 16 bytes there are, which shows that the limit itself is accepted. The
    // cursor then stands at the block's end, where aligned padding would need room for more.
    ASSERT_TRUE(cursor.ReadFromStream(stream, 16));
    EXPECT_FALSE(cursor.Finalize(block, true)) << "an unpadded block has no room for padding";
    EXPECT_TRUE(cursor.Finalize(block, false));

    Block empty;
    Block::Iterator nowhere(empty);
    EXPECT_FALSE(nowhere.ReadFromStream(stream, 4)) << "an empty block takes nothing";
}

TEST(DisplayListIterator, AShortStreamFailsTheRead) {
    std::vector<uint8_t> source(10, 1);
    Tavik_Chunk_Memory_Stream stream(source.data(), static_cast<uint32_t>(source.size()));
    Block block;
    // The block has room for the 20 bytes asked for, so the refusal can come only from the stream,
    // which holds 10.
    ASSERT_TRUE(block.Initialise(32, false));
    Block::Iterator cursor(block);
    uint8_t* const start = cursor.GetCursor();
    EXPECT_FALSE(cursor.ReadFromStream(stream, 20));
    EXPECT_EQ(cursor.GetCursor(), start);
}

}  // namespace Tavik_GX_DisplayList_test_scope
}  // namespace
