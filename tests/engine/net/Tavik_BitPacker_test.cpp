/*
 * Checks the bit packer byte for byte against results worked out by hand, then by reading its
 * output back through the unpacker. Each test packs into a packer of fixed byte capacity and takes
 * the finished bytes through one helper; where a test has several parts, Reset starts the same
 * packer over. The cases cover bit order, values that cross bytes, a byte filled in late and
 * running out of room.
 */
#include "engine/net/Tavik_BitPacker.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/net/Tavik_BitUnpacker.h"

namespace {
namespace Tavik_BitPacker_test_scope {

// Copies the packed bytes out, a part-filled last byte included, so that tests can compare whole
// vectors.
std::vector<uint8_t> Result(const Tavik_BitPacker& xPacker) {
    const uint8_t* pData = nullptr;
    uint32_t uSize = 0;
    xPacker.GetResult(pData, uSize);
    return std::vector<uint8_t>(pData, pData + uSize);
}

TEST(Tavik_BitPackerTest, PacksMostSignificantBitFirst) {
    Tavik_BitPacker xPacker(16);
    xPacker.Pack(5, 3);
    xPacker.Pack(1, 1);
    // 101 followed by 1 gives 1011, and the unused low half of the byte is zero: 0xB0.
    EXPECT_EQ(Result(xPacker), (std::vector<uint8_t>{0xB0}));

    // Higher bits of the value are ignored.
    xPacker.Reset();
    xPacker.Pack(0x1FF, 8);
    EXPECT_EQ(Result(xPacker), (std::vector<uint8_t>{0xFF}));

    // Zero-width values write nothing and do not move.
    xPacker.Reset();
    xPacker.Pack(0xFFFFFFFFu, 0);
    EXPECT_EQ(xPacker.GetBitPosition(), 0u);
    EXPECT_TRUE(Result(xPacker).empty());
}

TEST(Tavik_BitPackerTest, ThirtyTwoBitValueAtBitThreeSpansFiveBytes) {
    Tavik_BitPacker xPacker(8);
    xPacker.Pack(5, 3);
    xPacker.Pack(0xDEADBEEFu, 32);
    // 35 bits need five bytes: 101 and the value's top five bits 11011 make 0xBB, and its last
    // three bits 111 start the final 0xE0.
    EXPECT_EQ(Result(xPacker), (std::vector<uint8_t>{0xBB, 0xD5, 0xB7, 0xDD, 0xE0}));

    const std::vector<uint8_t> aucBytes = Result(xPacker);
    Tavik_BitUnpacker xUnpacker(aucBytes.data(), static_cast<uint32_t>(aucBytes.size()));
    EXPECT_EQ(xUnpacker.Unpack(3), 5u);
    EXPECT_EQ(xUnpacker.Unpack(32), 0xDEADBEEFu);
}

TEST(Tavik_BitPackerTest, ZeroBitsInsideAValueStillLand) {
    // A value whose low bytes are zero ends the byte loop early: the buffer must already hold zeros.
    Tavik_BitPacker xPacker(8);
    xPacker.Pack(0xFF, 8);
    xPacker.Pack(0x80000000u, 32);
    xPacker.Pack(0xFF, 8);
    EXPECT_EQ(Result(xPacker), (std::vector<uint8_t>{0xFF, 0x80, 0x00, 0x00, 0x00, 0xFF}));
}

TEST(Tavik_BitPackerTest, ReservedLeadingByteIsFilledLater) {
    Tavik_BitPacker xPacker(8);
    // Dirties the byte that is reserved next, so stale bits that outlived both Reset and SetByte
    // would show in the result.
    xPacker.Pack(0xFF, 8);
    xPacker.Reset();
    xPacker.SkipBytes(1);
    xPacker.Pack(0xA, 4);
    xPacker.SetByte(0, 7);
    EXPECT_EQ(xPacker.GetBitPosition(), 12u);
    EXPECT_EQ(Result(xPacker), (std::vector<uint8_t>{0x07, 0xA0}));
}

TEST(Tavik_BitPackerTest, NeverWritesPastItsCapacity) {
    // Bits past the end are dropped (a sanitiser build would catch a stray write here).
    Tavik_BitPacker xPacker(2);
    xPacker.Pack(0xFFFFFFFFu, 32);
    EXPECT_TRUE(xPacker.HasOverflowed());
    EXPECT_EQ(Result(xPacker), (std::vector<uint8_t>{0xFF, 0xFF}));
    xPacker.SetByte(5, 0xAB);
    EXPECT_EQ(Result(xPacker).size(), 2u);

    xPacker.Reset();
    xPacker.Pack(0xFFFF, 16);
    EXPECT_FALSE(xPacker.HasOverflowed());
}

TEST(Tavik_BitPackerTest, RoundTripsEveryWidth) {
    Tavik_BitPacker xPacker(200);
    uint32_t uSeed = 0x12345678u;
    std::vector<std::pair<uint32_t, uint32_t>> axValues;
    for (uint32_t uBits = 0; uBits <= 32; ++uBits) {
        uSeed = uSeed * 1664525u + 1013904223u;
        // Shifting a 32-bit 1 by 32 is undefined, so the full width skips the mask.
        const uint32_t uValue = uBits == 32 ? uSeed : uSeed & ((1u << uBits) - 1u);
        axValues.emplace_back(uValue, uBits);
        xPacker.Pack(uValue, uBits);
    }
    const std::vector<uint8_t> aucBytes = Result(xPacker);
    Tavik_BitUnpacker xUnpacker(aucBytes.data(), static_cast<uint32_t>(aucBytes.size()));
    for (const auto& [uValue, uBits] : axValues) {
        EXPECT_EQ(xUnpacker.Unpack(uBits), uValue) << uBits << " bits";
    }
    EXPECT_FALSE(xUnpacker.HasReadPastEnd());
    // Widths 0 to 32 add up to 528 bits, or 66 bytes, well within the capacity of 200.
    EXPECT_LT(xUnpacker.GetBitsRemaining(), 8u);
}

}  // namespace Tavik_BitPacker_test_scope
}  // namespace
