/*
 * Checks that numbers are stored and loaded with the most significant byte first, whatever the
 * byte order of the machine. Byte tables written out by hand pin the layout, which round trips
 * alone could not do: a reader and a writer with the same mistake would still agree. Round trips
 * then cover the limits of several widths, mostly at an odd address. Floats are compared by their
 * bytes wherever == would hide a difference.
 */
#include "engine/core/Tavik_BigEndian.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {
namespace Tavik_BigEndian_test_scope {

using BE = Tavik_BigEndian;

TEST(Tavik_BigEndianTest, StoresMostSignificantByteFirst) {
    uint8_t aBytes[8] = {};
    BE::WriteU16(aBytes, 0x0102);
    EXPECT_EQ(aBytes[0], 0x01);
    EXPECT_EQ(aBytes[1], 0x02);

    BE::WriteU32(aBytes, 0x01020304u);
    const uint8_t aExpected32[] = {0x01, 0x02, 0x03, 0x04};
    EXPECT_EQ(0, std::memcmp(aBytes, aExpected32, 4));

    BE::WriteU64(aBytes, 0x0102030405060708ull);
    const uint8_t aExpected64[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    EXPECT_EQ(0, std::memcmp(aBytes, aExpected64, 8));
}

TEST(Tavik_BigEndianTest, LoadsFromFileOrderBytes) {
    // The leading bytes have their top bit set, so a byte that was sign-extended while being
    // combined would spoil the upper bits of the result.
    const uint8_t aBytes[] = {0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x11, 0x22, 0x33};
    EXPECT_EQ(BE::ReadU8(aBytes), 0xDEu);
    EXPECT_EQ(BE::ReadU16(aBytes), 0xDEADu);
    EXPECT_EQ(BE::ReadU32(aBytes), 0xDEADBEEFu);
    EXPECT_EQ(BE::ReadU64(aBytes), 0xDEADBEEF00112233ull);
    // Odd offsets: nothing relies on alignment.
    EXPECT_EQ(BE::ReadU32(aBytes + 1), 0xADBEEF00u);
    // Takes the bytes at 3 and 4, which are 0xEF and 0x00.
    EXPECT_EQ(BE::ReadU16(aBytes + 3), 0xEF00u);
}

TEST(Tavik_BigEndianTest, SignedValuesKeepTheirSign) {
    uint8_t aBytes[8] = {};
    // In two's complement -2 is 0xFFFE, so the sign sits in the first byte.
    BE::WriteS16(aBytes, -2);
    EXPECT_EQ(aBytes[0], 0xFF);
    EXPECT_EQ(aBytes[1], 0xFE);
    EXPECT_EQ(BE::ReadS16(aBytes), -2);

    BE::WriteS32(aBytes, -123456789);
    EXPECT_EQ(BE::ReadS32(aBytes), -123456789);
    // The same four bytes read as unsigned give 2^32 - 123456789 = 4171510507.
    EXPECT_EQ(BE::ReadU32(aBytes), static_cast<uint32_t>(-123456789));

    BE::WriteS8(aBytes, -128);
    EXPECT_EQ(aBytes[0], 0x80);
    EXPECT_EQ(BE::ReadS8(aBytes), -128);

    // The minimum is 0x80 followed by seven zero bytes, so the first and last bytes are enough to
    // show the order.
    BE::WriteS64(aBytes, std::numeric_limits<int64_t>::min());
    EXPECT_EQ(aBytes[0], 0x80);
    EXPECT_EQ(aBytes[7], 0x00);
    EXPECT_EQ(BE::ReadS64(aBytes), std::numeric_limits<int64_t>::min());

    const uint8_t aMinus1[] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(BE::ReadS32(aMinus1), -1);
    EXPECT_EQ(BE::ReadS16(aMinus1), -1);
}

TEST(Tavik_BigEndianTest, FloatsTravelAsTheirBitPatterns) {
    uint8_t aBytes[8] = {};
    BE::WriteFloat(aBytes, 1.0f);
    // Sign 0, biased exponent 127 and an empty fraction make 0x3F800000.
    const uint8_t aOne[] = {0x3F, 0x80, 0x00, 0x00};
    EXPECT_EQ(0, std::memcmp(aBytes, aOne, 4));

    BE::WriteFloat(aBytes, -2.5f);
    // -2.5 is -1.25 * 2^1: sign 1, biased exponent 128 and fraction 0.25 make 0xC0200000.
    const uint8_t aMinus2p5[] = {0xC0, 0x20, 0x00, 0x00};
    EXPECT_EQ(0, std::memcmp(aBytes, aMinus2p5, 4));
    EXPECT_EQ(BE::ReadFloat(aBytes), -2.5f);

    BE::WriteDouble(aBytes, 1.0);
    const uint8_t aDoubleOne[] = {0x3F, 0xF0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(aBytes, aDoubleOne, 8));
    BE::WriteDouble(aBytes, -0.1);
    EXPECT_EQ(BE::ReadDouble(aBytes), -0.1);

    // Negative zero and a NaN payload survive unchanged.
    BE::WriteFloat(aBytes, -0.0f);
    // -0.0f == 0.0f is true, so a lost sign shows only in the bits.
    EXPECT_EQ(BE::ReadU32(aBytes), 0x80000000u);
    EXPECT_TRUE(std::signbit(BE::ReadFloat(aBytes)));
    // All exponent bits set with a nonzero fraction is a NaN. It never equals itself, so the round
    // trip is judged by its bytes.
    const uint8_t aNaN[] = {0x7F, 0xC0, 0x12, 0x34};
    const float fNaN = BE::ReadFloat(aNaN);
    EXPECT_TRUE(std::isnan(fNaN));
    BE::WriteFloat(aBytes, fNaN);
    EXPECT_EQ(0, std::memcmp(aBytes, aNaN, 4));
}

TEST(Tavik_BigEndianTest, RoundTripsEveryWidthAtItsLimits) {
    // Nine bytes leave room for an eight-byte value at offset 1.
    uint8_t aBytes[9] = {};
    for (uint16_t uValue : {uint16_t{0}, uint16_t{1}, uint16_t{0x8000}, uint16_t{0xFFFF}}) {
        BE::WriteU16(aBytes + 1, uValue);
        EXPECT_EQ(BE::ReadU16(aBytes + 1), uValue);
    }
    for (uint32_t uValue : {0u, 1u, 0x80000000u, 0xFFFFFFFFu, 0x12345678u}) {
        BE::WriteU32(aBytes + 1, uValue);
        EXPECT_EQ(BE::ReadU32(aBytes + 1), uValue);
    }
    for (uint64_t uValue : {0ull, 0xFFFFFFFFFFFFFFFFull, 0x8000000000000001ull}) {
        BE::WriteU64(aBytes + 1, uValue);
        EXPECT_EQ(BE::ReadU64(aBytes + 1), uValue);
    }
    for (int16_t iValue : {int16_t{-32768}, int16_t{-1}, int16_t{0}, int16_t{32767}}) {
        BE::WriteS16(aBytes, iValue);
        EXPECT_EQ(BE::ReadS16(aBytes), iValue);
    }
    // -1e-38f and denorm_min() are subnormal, so flushing them to zero on the way would fail the
    // exact comparison.
    for (float fValue : {0.0f, 3.14159274f, -1e-38f, std::numeric_limits<float>::max(),
                         -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min()}) {
        BE::WriteFloat(aBytes + 1, fValue);
        EXPECT_EQ(BE::ReadFloat(aBytes + 1), fValue);
    }
}

}  // namespace Tavik_BigEndian_test_scope
}  // namespace
