/*
 * Encodes known normals in two packed forms and decodes them again. Each component is a sign with
 * a magnitude, five bits wide in the 16-bit form and a byte wide in the 24-bit form, so a
 * full-length axis comes back slightly short.
 */
#include "engine/net/Tavik_NetMsg_Data_CompressedNormal.h"

#include <gtest/gtest.h>

namespace {
namespace Tavik_NetMsg_Data_CompressedNormal_test_scope {

using Normal = Tavik_NetMsg_Data_CompressedNormal;

TEST(Tavik_NetMsg_Data_CompressedNormalTest, SixteenBitsCapMagnitudesAtFifteenSixteenths) {
    uint16_t usPacked = 0xFFFF;
    // A length of 1.0 would be sixteen sixteenths, but four magnitude bits stop at 15; with the
    // sign above them y is 0x1F, and shifted up five bits that is 0x03E0.
    Normal::To16Bits({0.0f, -1.0f, 0.0f}, &usPacked);
    EXPECT_EQ(usPacked, 0x03E0);
    Tavik_Vector_3 xBack;
    Normal::From16Bits(usPacked, &xBack);
    EXPECT_EQ(xBack, Tavik_Vector_3(0.0f, -0.9375f, 0.0f));

    // Rounding to the nearest sixteenth; x in the low bits, z in the high ones.
    Normal::To16Bits({0.6f, 0.0f, -0.34f}, &usPacked);
    EXPECT_EQ(usPacked & 0x1F, 10);           // 9.6 -> 10
    EXPECT_EQ((usPacked >> 10) & 0x1F, 0x15);  // sign and 5.44 -> 5
    EXPECT_EQ(usPacked & 0x8000, 0);
    Normal::From16Bits(usPacked, &xBack);
    EXPECT_EQ(xBack, Tavik_Vector_3(0.625f, 0.0f, -0.3125f));
}

TEST(Tavik_NetMsg_Data_CompressedNormalTest, TwentyFourBitsCapMagnitudesAt127) {
    uint8_t aucPacked[3] = {};
    Normal::To24Bits({0.0f, -1.0f, 0.0f}, aucPacked);
    EXPECT_EQ(aucPacked[0], 0x00);
    EXPECT_EQ(aucPacked[1], 0xFF);
    EXPECT_EQ(aucPacked[2], 0x00);
    Tavik_Vector_3 xBack;
    Normal::From24Bits(aucPacked, &xBack);
    EXPECT_EQ(xBack, Tavik_Vector_3(0.0f, -0.9921875f, 0.0f));

    // These are 64, 32 and 96 steps of 1/128, so they survive the round trip exactly.
    Normal::To24Bits({0.5f, 0.25f, -0.75f}, aucPacked);
    Normal::From24Bits(aucPacked, &xBack);
    EXPECT_EQ(xBack, Tavik_Vector_3(0.5f, 0.25f, -0.75f));
}

}  // namespace Tavik_NetMsg_Data_CompressedNormal_test_scope
}  // namespace
