/*
 * Checks how the bit unpacker behaves at the end of its buffer: a read that asks for too much
 * answers 0 and spoils the reads after it, while a peek that does so has no lasting effect.
 */
#include "engine/net/Tavik_BitUnpacker.h"

#include <gtest/gtest.h>

namespace {
namespace Tavik_BitUnpacker_test_scope {

TEST(Tavik_BitUnpackerTest, ReadsPastTheEndAsZeroFromThenOn) {
    const uint8_t aucBytes[] = {0xAB, 0xCD};
    Tavik_BitUnpacker xUnpacker(aucBytes, 2);
    EXPECT_EQ(xUnpacker.Unpack(12), 0xABCu);
    EXPECT_EQ(xUnpacker.GetBitsRemaining(), 4u);
    EXPECT_FALSE(xUnpacker.HasReadPastEnd());

    // Five bits are asked for and four remain: nothing is read, and nothing can be read afterwards.
    EXPECT_EQ(xUnpacker.Unpack(5), 0u);
    EXPECT_TRUE(xUnpacker.HasReadPastEnd());
    EXPECT_EQ(xUnpacker.GetReadPosition(), 12u);
    // Four bits do remain, but the failed read also bars a later one that would have fitted.
    EXPECT_EQ(xUnpacker.Unpack(4), 0u);
    EXPECT_EQ(xUnpacker.Unpack(0), 0u);
}

TEST(Tavik_BitUnpackerTest, PeekLeavesTheCountersAlone) {
    const uint8_t aucBytes[] = {0x5A, 0xC3};
    Tavik_BitUnpacker xUnpacker(aucBytes, 2);
    EXPECT_EQ(xUnpacker.Peek(8), 0x5Au);
    EXPECT_EQ(xUnpacker.Unpack(8), 0x5Au);
    // 0xC3 begins with the bits 110, so three bits give 6.
    EXPECT_EQ(xUnpacker.Peek(3), 0x6u);

    // A peek past the end answers 0 and changes nothing.
    EXPECT_EQ(xUnpacker.Peek(9), 0u);
    EXPECT_FALSE(xUnpacker.HasReadPastEnd());
    EXPECT_EQ(xUnpacker.GetBitsRemaining(), 8u);
    EXPECT_EQ(xUnpacker.Unpack(8), 0xC3u);
}

TEST(Tavik_BitUnpackerTest, EmptyOrMissingBufferHasNothingToRead) {
    Tavik_BitUnpacker xNoBuffer(nullptr, 100);
    EXPECT_EQ(xNoBuffer.GetBitsRemaining(), 0u);
    EXPECT_EQ(xNoBuffer.Unpack(1), 0u);
    EXPECT_TRUE(xNoBuffer.HasReadPastEnd());

    const uint8_t ucByte = 0xFF;
    // The byte behind the pointer is 0xFF, so reading it in spite of the zero size would not
    // answer 0.
    Tavik_BitUnpacker xEmpty(&ucByte, 0);
    EXPECT_EQ(xEmpty.Unpack(8), 0u);
}

}  // namespace Tavik_BitUnpacker_test_scope
}  // namespace
