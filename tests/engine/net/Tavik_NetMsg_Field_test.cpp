/*
 * Exercises how a registered message field turns a record value into bits, writes it into another
 * record, and decides whether a value differs enough from the one last sent. The fixture registers
 * a field, and tests fill the sent record with big-endian values. Encoding tests then run it
 * through Transfer, while change tests pass a second record and the sent one to HasChanged.
 * HasChanged overwrites the last sent value when it reports a change, so successive calls within a
 * test build on each other.
 */
#include "engine/net/Tavik_NetMsg_Field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/net/Tavik_BitPacker.h"
#include "engine/net/Tavik_BitUnpacker.h"
#include "engine/net/Tavik_Comp_Quat_Fast.h"
#include "engine/net/Tavik_NetMsg.h"

namespace {
namespace Tavik_NetMsg_Field_test_scope {

using BE = Tavik_BigEndian;
constexpr float PI = 3.14159265f;

// A descriptor with one field at offset 0 of a 64-byte record, and the records on both ends.
class FieldFixture : public testing::Test {
protected:
    // The register helpers overwrite the pointer without freeing what it held, so a test that
    // registers again must delete the earlier descriptor itself. This frees the last one.
    void TearDown() override { delete m_pxNetMsg; }

    // The default threshold type 1 reports any difference, so tests of the encoding can leave it
    // out.
    const Tavik_NetMsg_Field& Register(uint8_t ucType, uint32_t uDataBits, uint8_t ucThresholdType = 1,
                                       float fThreshold = 0.0f) {
        m_pxNetMsg = new Tavik_NetMsg(0x8001, 0x8002, 4, sizeof(m_aucSent));
        EXPECT_TRUE(m_pxNetMsg->RegisterField("f", ucType, 0, uDataBits, 1, ucThresholdType, fThreshold));
        return m_pxNetMsg->GetField(0);
    }
    // uDataBits is the width of the value in the record and uPackedBits its width on the wire;
    // they differ for packed integers and bit fields.
    const Tavik_NetMsg_Field& RegisterPacked(uint8_t ucType, uint32_t uDataBits, uint32_t uPackedBits) {
        m_pxNetMsg = new Tavik_NetMsg(0x8001, 0x8002, 4, sizeof(m_aucSent));
        EXPECT_TRUE(m_pxNetMsg->RegisterIntFieldBits("f", ucType, 0, uDataBits, uPackedBits, 1, 1));
        return m_pxNetMsg->GetField(0);
    }
    const Tavik_NetMsg_Field& RegisterQuantised(uint32_t uPackedBits, float fMinimum, float fMaximum) {
        m_pxNetMsg = new Tavik_NetMsg(0x8001, 0x8002, 4, sizeof(m_aucSent));
        EXPECT_TRUE(m_pxNetMsg->RegisterFloatFieldBits("f", TAVIK_NETMSG_FIELD_QUANTISED_FLOAT, 0, 32, uPackedBits,
                                                       fMinimum, fMaximum, 1, 1, 0.0f));
        return m_pxNetMsg->GetField(0);
    }

    // Packs the sent record's value, unpacks it into the received record; returns the bits used.
    uint32_t Transfer(const Tavik_NetMsg_Field& xField) {
        Tavik_BitPacker xPacker(128);
        xField.PackValue(m_aucSent, xPacker);
        // The size predicted from the record must match what was really packed. Some encodings
        // vary in length with the value, so the prediction needs the record and not just the field
        // type.
        EXPECT_EQ(xPacker.GetBitPosition(), xField.GetPackedValueBits(m_aucSent));
        const uint8_t* pData = nullptr;
        uint32_t uSize = 0;
        xPacker.GetResult(pData, uSize);
        // The packer is local to this call, so the bytes are copied out for tests that decode the
        // raw codes afterwards.
        m_aucPacked.assign(pData, pData + uSize);
        Tavik_BitUnpacker xUnpacker(pData, uSize);
        xField.ExtractFieldData(m_aucReceived, xUnpacker);
        EXPECT_FALSE(xUnpacker.HasReadPastEnd());
        // Reading must consume exactly the bits that were written; one bit more or less would
        // shift every later field in a package.
        EXPECT_EQ(xUnpacker.GetReadPosition(), xPacker.GetBitPosition());
        return xPacker.GetBitPosition();
    }

    void SetVector(uint8_t* pucRecord, float fX, float fY, float fZ) {
        BE::WriteFloat(pucRecord, fX);
        BE::WriteFloat(pucRecord + 4, fY);
        BE::WriteFloat(pucRecord + 8, fZ);
    }
    void SetQuat(uint8_t* pucRecord, const Tavik_Quat& xQuat) {
        BE::WriteFloat(pucRecord, xQuat.x);
        BE::WriteFloat(pucRecord + 4, xQuat.y);
        BE::WriteFloat(pucRecord + 8, xQuat.z);
        BE::WriteFloat(pucRecord + 12, xQuat.w);
    }
    Tavik_Quat GetQuat(const uint8_t* pucRecord) {
        return {BE::ReadFloat(pucRecord), BE::ReadFloat(pucRecord + 4), BE::ReadFloat(pucRecord + 8),
                BE::ReadFloat(pucRecord + 12)};
    }
    void SetString(uint8_t* pucRecord, const std::u16string& xText) {
        // The loop runs one step past the last character to write the zero terminator, so the text
        // needs size() + 1 two-byte units in the record.
        for (size_t uIndex = 0; uIndex <= xText.size(); ++uIndex) {
            BE::WriteU16(pucRecord + uIndex * 2, uIndex < xText.size() ? xText[uIndex] : 0);
        }
    }
    std::u16string GetString(const uint8_t* pucRecord) {
        std::u16string xText;
        // There is no length limit here, so the record must hold a terminator. In tests that first
        // fill the record with 0xFF, the decoder has to have written it.
        for (uint32_t uIndex = 0; BE::ReadU16(pucRecord + uIndex * 2) != 0; ++uIndex) {
            xText.push_back(static_cast<char16_t>(BE::ReadU16(pucRecord + uIndex * 2)));
        }
        return xText;
    }

    Tavik_NetMsg* m_pxNetMsg = nullptr;
    uint8_t m_aucSent[64] = {};
    uint8_t m_aucReceived[64] = {};
    std::vector<uint8_t> m_aucPacked;
};

// ---- Wire encodings ------------------------------------------------------------------------------

TEST_F(FieldFixture, RawValuesTravelBitForBit) {
    const Tavik_NetMsg_Field& xField = Register(TAVIK_NETMSG_FIELD_QUAT, 128);
    SetQuat(m_aucSent, {-0.0f, 1e-30f, -123.5f, std::nanf("")});
    EXPECT_EQ(Transfer(xField), 128u);
    // The bytes are compared because float comparison would not do: NaN is unequal to itself, and
    // -0.0f equals 0.0f although the sign bit differs.
    EXPECT_EQ(0, std::memcmp(m_aucSent, m_aucReceived, 16));
}

TEST_F(FieldFixture, IntegersOfEachWidth) {
    struct Case {
        uint8_t m_ucType;
        uint32_t m_uDataBits;
    };
    for (const Case& xCase : {Case{TAVIK_NETMSG_FIELD_INT8, 8}, Case{TAVIK_NETMSG_FIELD_UINT16, 16},
                              Case{TAVIK_NETMSG_FIELD_INT32, 32}, Case{TAVIK_NETMSG_FIELD_FLOAT, 32}}) {
        SCOPED_TRACE(static_cast<int>(xCase.m_ucType));
        // Frees the descriptor of the previous pass; on the first pass the pointer is null and the
        // delete does nothing.
        delete m_pxNetMsg;
        std::memset(m_aucReceived, 0, sizeof(m_aucReceived));
        const Tavik_NetMsg_Field& xField = Register(xCase.m_ucType, xCase.m_uDataBits);
        // Big-endian order puts the top byte first, so the 8-bit case sends 0xF1, the 16-bit case
        // 0xF1E2 and the 32-bit cases the whole word.
        BE::WriteU32(m_aucSent, 0xF1E2D3C4u);
        EXPECT_EQ(Transfer(xField), xCase.m_uDataBits);
        EXPECT_EQ(0, std::memcmp(m_aucSent, m_aucReceived, xCase.m_uDataBits / 8));
        // The received record was zeroed and the sent bytes are all nonzero, so a decoder that
        // wrote one byte too many would show up here.
        EXPECT_EQ(m_aucReceived[xCase.m_uDataBits / 8], 0) << "wrote past the field";
    }
}

TEST_F(FieldFixture, PackedWidthIntegerKeepsItsLowBits) {
    const Tavik_NetMsg_Field& xField = RegisterPacked(TAVIK_NETMSG_FIELD_UINT_BITS, 32, 12);
    // Twelve bits keep the value modulo 0x1000, so 0x12345 arrives as 0x345 with the upper bits of
    // the word cleared.
    BE::WriteU32(m_aucSent, 0x00012345u);
    EXPECT_EQ(Transfer(xField), 12u);
    EXPECT_EQ(BE::ReadU32(m_aucReceived), 0x345u);
}

TEST_F(FieldFixture, BitFieldReplacesOnlyItsBits) {
    const Tavik_NetMsg_Field& xField = RegisterPacked(TAVIK_NETMSG_FIELD_BITFIELD, 32, 5);
    BE::WriteU32(m_aucSent, 0xFFFFFFF3u);
    // The target starts with a different pattern to show that the other 27 bits stay. The low five
    // bits of 0xF3 are 10011, and placed under the top three bits of 0xA0 they give 0xB3.
    BE::WriteU32(m_aucReceived, 0xAAAAAAA0u);
    EXPECT_EQ(Transfer(xField), 5u);
    EXPECT_EQ(BE::ReadU32(m_aucReceived), 0xAAAAAAB3u);
}

TEST_F(FieldFixture, GuidTakesItsRangeCode) {
    const Tavik_NetMsg_Field& xField = Register(TAVIK_NETMSG_FIELD_GUID, 32);
    // The encoded length depends on the value: 1003 takes 14 bits and 250000 takes 20, although
    // both fill the same 32-bit word in the record.
    BE::WriteU32(m_aucSent, 1003);
    EXPECT_EQ(Transfer(xField), 14u);
    EXPECT_EQ(BE::ReadU32(m_aucReceived), 1003u);
    BE::WriteU32(m_aucSent, 250000);
    EXPECT_EQ(Transfer(xField), 20u);
    EXPECT_EQ(BE::ReadU32(m_aucReceived), 250000u);
}

TEST_F(FieldFixture, CompressedPositionInSixteenths) {
    const Tavik_NetMsg_Field& xField = Register(TAVIK_NETMSG_FIELD_COMPRESSED_POSITION, 96);
    SetVector(m_aucSent, -3.5f, 2.25f, 100.0f);
    // The 38 bits are a sign, nine integer bits and four fraction bits for each of x and z, which
    // makes 28, and a sign, five integer bits and four fraction bits for y.
    EXPECT_EQ(Transfer(xField), 38u);
    EXPECT_EQ(BE::ReadFloat(m_aucReceived), -3.5f);
    EXPECT_EQ(BE::ReadFloat(m_aucReceived + 4), 2.25f);
    EXPECT_EQ(BE::ReadFloat(m_aucReceived + 8), 100.0f);

    // Fractions are truncated to sixteenths; integer parts wrap at 512 (x, z) and 32 (y).
    SetVector(m_aucSent, 600.0f, -40.1f, 511.99f);
    Transfer(xField);
    // 600 - 512 leaves 88. For y, 40 wraps to 8 and 0.1 is 1.6 sixteenths, cut to 1, which gives
    // -8.0625. For z, 0.99 is 15.84 sixteenths, cut to 15, which gives 511.9375.
    EXPECT_EQ(BE::ReadFloat(m_aucReceived), 88.0f);
    EXPECT_EQ(BE::ReadFloat(m_aucReceived + 4), -8.0625f);
    EXPECT_EQ(BE::ReadFloat(m_aucReceived + 8), 511.9375f);
}

TEST_F(FieldFixture, UprightQuaternionKeepsTheYawAndTheSign) {
    const Tavik_NetMsg_Field& xField = Register(TAVIK_NETMSG_FIELD_UPRIGHT_QUAT, 128);
    const float fHalf = 0.70710677f;
    SetQuat(m_aucSent, {0.0f, fHalf, 0.0f, fHalf});
    // Fifteen bits hold the yaw in steps of 1/32768 of a turn, and the remaining bit tells a
    // quaternion from its negative.
    EXPECT_EQ(Transfer(xField), 16u);
    Tavik_Quat xReceived = GetQuat(m_aucReceived);
    EXPECT_EQ(xReceived.x, 0.0f);
    EXPECT_EQ(xReceived.z, 0.0f);
    // A yaw step is about 0.00019 radians, half of that in the half angle, so y and w can be off
    // by roughly 0.00007 here, which is inside the tolerance.
    EXPECT_NEAR(xReceived.y, fHalf, 1e-4f);
    EXPECT_NEAR(xReceived.w, fHalf, 1e-4f);
    // The yaw is truncated to a step of the turn (plus a little float noise in the comparison).
    EXPECT_NEAR(2.0f * std::atan2(xReceived.y, xReceived.w), PI / 2.0f, 2.0f * PI / 32768.0f + 1e-6f);

    // The same turn written as its negative comes back negative.
    SetQuat(m_aucSent, {0.0f, -fHalf, 0.0f, -fHalf});
    Transfer(xField);
    xReceived = GetQuat(m_aucReceived);
    EXPECT_NEAR(xReceived.y, -fHalf, 1e-4f);
    EXPECT_NEAR(xReceived.w, -fHalf, 1e-4f);

    // A turn of 300 degrees about y.
    Tavik_Quat xTurn;
    xTurn.FromAxisAngle({0.0f, 1.0f, 0.0f}, 300.0f * PI / 180.0f);
    SetQuat(m_aucSent, xTurn);
    Transfer(xField);
    xReceived = GetQuat(m_aucReceived);
    // A quaternion and its negative are the same rotation, so the absolute dot product tests the
    // turn without regard to sign.
    EXPECT_NEAR(std::fabs(xReceived.Dot(xTurn)), 1.0f, 1e-4f);
}

// A quantised float is clamped into its range first; only a value at the minimum, or one clamped onto it,
// travels as 0, and anything else above it travels as at least 1.
struct QuantisedCase {
    const char* m_szName;
    uint32_t m_uBits;
    float m_fMinimum;
    float m_fMaximum;
    float m_fValue;
    // The raw code expected on the wire, from 0 to 2^bits - 1, not the value read back.
    uint32_t m_uExpected;
};

// Rows print as their names, so that test listings and failures say which case it is.
void PrintTo(const QuantisedCase& row, std::ostream* out) { *out << row.m_szName; }

class QuantisedFloat : public FieldFixture, public testing::WithParamInterface<QuantisedCase> {};

TEST_P(QuantisedFloat, ClampsThenKeepsValuesOffTheMinimum) {
    const QuantisedCase& xCase = GetParam();
    const Tavik_NetMsg_Field& xField = RegisterQuantised(xCase.m_uBits, xCase.m_fMinimum, xCase.m_fMaximum);
    BE::WriteFloat(m_aucSent, xCase.m_fValue);
    EXPECT_EQ(Transfer(xField), xCase.m_uBits);
    // Decodes the packed bytes a second time to see the code itself, since the received float
    // would not tell a wrong code from a wrong conversion back.
    Tavik_BitUnpacker xUnpacker(m_aucPacked.data(), static_cast<uint32_t>(m_aucPacked.size()));
    EXPECT_EQ(xUnpacker.Unpack(xCase.m_uBits), xCase.m_uExpected);

    // The ends of the range read back exactly; a value inside reads back within one step below it.
    const float fReceived = BE::ReadFloat(m_aucReceived);
    // The range is divided into 2^bits - 1 steps so that both ends have a code of their own: 12
    // bits give codes 0 to 4095.
    const uint32_t uSteps = (1u << xCase.m_uBits) - 1u;
    if (xCase.m_uExpected == 0) {
        EXPECT_EQ(fReceived, xCase.m_fMinimum);
    } else if (xCase.m_uExpected == uSteps) {
        EXPECT_EQ(fReceived, xCase.m_fMaximum);
    } else {
        const float fStep = (xCase.m_fMaximum - xCase.m_fMinimum) / static_cast<float>(uSteps);
        EXPECT_GT(fReceived, xCase.m_fMinimum);
        // A value inside the first step is raised to code 1 and reads back above itself: 1.0e-6 in
        // the range 0 to 1 with 8 bits returns as 1/255. The expected value is therefore at least
        // one step above the minimum.
        EXPECT_NEAR(fReceived, std::max(xCase.m_fValue, xCase.m_fMinimum + fStep), fStep);
    }
}

constexpr float INF = std::numeric_limits<float>::infinity();

// Codes between the ends are truncated, not rounded: 0.5 of 255 steps is 127.5 and travels as 127,
// and 12.5 in -100 to 50 is 0.75 of 65535, or 49151.25, sent as 49151. NaN is expected to travel
// as the minimum, and infinities as the nearer end.
INSTANTIATE_TEST_SUITE_P(
    Ranges, QuantisedFloat,
    testing::Values(
        QuantisedCase{"Angle12_FarBelow", 12, -PI, PI, -10.0f, 0},
        QuantisedCase{"Angle12_Below", 12, -PI, PI, -5.0f, 0},
        QuantisedCase{"Angle12_JustBelow", 12, -PI, PI, std::nextafter(-PI, -INF), 0},
        QuantisedCase{"Angle12_MinusInfinity", 12, -PI, PI, -INF, 0},
        QuantisedCase{"Angle12_NotANumber", 12, -PI, PI, std::nanf(""), 0},
        QuantisedCase{"Angle12_AtMinimum", 12, -PI, PI, -PI, 0},
        QuantisedCase{"Angle12_JustAboveMinimum", 12, -PI, PI, std::nextafter(-PI, 0.0f), 1},
        QuantisedCase{"Angle12_Middle", 12, -PI, PI, 0.0f, 2047},
        QuantisedCase{"Angle12_AtMaximum", 12, -PI, PI, PI, 4095},
        QuantisedCase{"Angle12_Above", 12, -PI, PI, 10.0f, 4095},
        QuantisedCase{"Angle12_PlusInfinity", 12, -PI, PI, INF, 4095},
        QuantisedCase{"Unit8_Below", 8, 0.0f, 1.0f, -0.5f, 0},
        QuantisedCase{"Unit8_AtMinimum", 8, 0.0f, 1.0f, 0.0f, 0},
        QuantisedCase{"Unit8_WithinTheFirstStep", 8, 0.0f, 1.0f, 1.0e-6f, 1},
        QuantisedCase{"Unit8_Inside", 8, 0.0f, 1.0f, 0.5f, 127},
        QuantisedCase{"Unit8_AtMaximum", 8, 0.0f, 1.0f, 1.0f, 255},
        QuantisedCase{"Unit8_Above", 8, 0.0f, 1.0f, 2.0f, 255},
        QuantisedCase{"Wide16_Below", 16, -100.0f, 50.0f, -1000.0f, 0},
        QuantisedCase{"Wide16_AtMinimum", 16, -100.0f, 50.0f, -100.0f, 0},
        QuantisedCase{"Wide16_Inside", 16, -100.0f, 50.0f, 12.5f, 49151},
        QuantisedCase{"Wide16_AtMaximum", 16, -100.0f, 50.0f, 50.0f, 65535},
        QuantisedCase{"Wide16_Above", 16, -100.0f, 50.0f, 1.0e9f, 65535}),
    [](const testing::TestParamInfo<QuantisedCase>& xInfo) { return std::string(xInfo.param.m_szName); });

TEST_F(FieldFixture, CompressedQuaternionSmallestThree) {
    const Tavik_NetMsg_Field& xField = Register(TAVIK_NETMSG_FIELD_COMPRESSED_QUAT, 128);
    SetQuat(m_aucSent, {0.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(Transfer(xField), 32u);
    Tavik_BitUnpacker xUnpacker(m_aucPacked.data(), 4);
    // The three smaller components take ten bits each, with zero at code 511. The last two bits
    // tell which component was left out, and 0 stands for w.
    EXPECT_EQ(xUnpacker.Unpack(10), 511u);
    EXPECT_EQ(xUnpacker.Unpack(10), 511u);
    EXPECT_EQ(xUnpacker.Unpack(10), 511u);
    EXPECT_EQ(xUnpacker.Unpack(2), 0u);
    const Tavik_Quat xIdentity = GetQuat(m_aucReceived);
    EXPECT_NEAR(xIdentity.x, 0.0f, 1e-6f);
    EXPECT_NEAR(xIdentity.y, 0.0f, 1e-6f);
    EXPECT_NEAR(xIdentity.z, 0.0f, 1e-6f);
    EXPECT_NEAR(xIdentity.w, 1.0f, 1e-6f);

    // Arbitrary unit rotations, some with a negative largest component: the same rotation comes back.
    uint32_t uSeed = 99;
    for (int iCase = 0; iCase < 50; ++iCase) {
        float afComponents[4];
        for (float& fComponent : afComponents) {
            // A fixed seed and unsigned wraparound give the same sequence in every run, so a
            // failing case number can be reproduced.
            uSeed = uSeed * 1664525u + 1013904223u;
            // The top 24 bits, divided by 2^23, lie from 0 up to just under 2, and subtracting one
            // centres them. A float holds 24 bits exactly, so nothing is rounded up to 1.0.
            fComponent = static_cast<float>(uSeed >> 8) / 8388608.0f - 1.0f;
        }
        Tavik_Quat xQuat(afComponents[0], afComponents[1], afComponents[2], afComponents[3]);
        xQuat.Normalise();
        SetQuat(m_aucSent, xQuat);
        Transfer(xField);
        // The encoder may turn the quaternion round to make its largest component positive, so
        // only the size of the dot product counts.
        EXPECT_GT(std::fabs(GetQuat(m_aucReceived).Dot(xQuat)), 0.99999f) << iCase;
    }

    // Ties go to the first of x, y, z, w; a negative largest component turns the quaternion round.
    Tavik_Comp_Quat_Fast xPacked;
    xPacked.FromQuat({-0.5f, 0.5f, 0.5f, 0.5f});
    // All four magnitudes are equal, so x is left out and its index is 1. As x is negative, every
    // sign flips, and (-0.5, 0.5, 0.5, 0.5) comes back as (0.5, -0.5, -0.5, -0.5).
    EXPECT_EQ(xPacked.GetValue() & 3u, 1u);
    Tavik_Quat xBack;
    xPacked.ToQuat(xBack);
    EXPECT_NEAR(xBack.x, 0.5f, 2e-3f);
    EXPECT_NEAR(xBack.y, -0.5f, 2e-3f);
    EXPECT_NEAR(xBack.w, -0.5f, 2e-3f);
}

TEST_F(FieldFixture, WideStringChoosesTheNarrowestCharacterWidth) {
    // For wide strings the size is given in bytes, unlike the bit widths of the other types: 32 is
    // room for 16 two-byte units, terminator included.
    const Tavik_NetMsg_Field& xField = Register(TAVIK_NETMSG_FIELD_WIDE_STRING, 32);
    struct Case {
        std::u16string m_xText;
        uint32_t m_uBits;
    };
    // Nine bits come first, a 7-bit count and a 2-bit width code, and the widest character then
    // sets the width for all. Five characters cost 9 + 5 * 7 = 44 bits, 9 + 5 * 8 = 49 with
    // U+00E9, and 9 + 5 * 16 = 89 with U+0416.
    for (const Case& xCase : {Case{u"Hello", 44}, Case{u"H\u00E9llo", 49}, Case{u"H\u0416llo", 89}, Case{u"", 9}}) {
        SetString(m_aucSent, xCase.m_xText);
        // Filled with 0xFF so that the terminator GetString stops at must come from the decoder
        // and not from a zeroed buffer.
        std::memset(m_aucReceived, 0xFF, sizeof(m_aucReceived));
        EXPECT_EQ(Transfer(xField), xCase.m_uBits);
        EXPECT_EQ(GetString(m_aucReceived), xCase.m_xText);
    }

    // A buffer without a terminator in it: at most room - 1 characters travel, and a terminator ends them.
    for (uint32_t uIndex = 0; uIndex < 16; ++uIndex) {
        // Sixteen units fill the whole 32 bytes, so the packer has to stop at the size of the
        // field rather than at a zero.
        BE::WriteU16(m_aucSent + uIndex * 2, 'a' + uIndex);
    }
    std::memset(m_aucReceived, 0xFF, sizeof(m_aucReceived));
    Transfer(xField);
    EXPECT_EQ(GetString(m_aucReceived), u"abcdefghijklmno");
}

TEST_F(FieldFixture, WideStringCountIsCappedOnReceipt) {
    // Count 100 arrives for a 16-byte buffer: only 7 characters are stored, then the terminator.
    const Tavik_NetMsg_Field& xField = Register(TAVIK_NETMSG_FIELD_WIDE_STRING, 16);
    Tavik_BitPacker xPacker(128);
    xPacker.Pack(100, 7);
    // Width code 0 selects 7-bit characters, which is why the loop below packs seven bits for each
    // one.
    xPacker.Pack(0, 2);
    for (int iIndex = 0; iIndex < 100; ++iIndex) {
        xPacker.Pack('x', 7);
    }
    const uint8_t* pData = nullptr;
    uint32_t uSize = 0;
    xPacker.GetResult(pData, uSize);
    std::memset(m_aucReceived, 0xFF, sizeof(m_aucReceived));
    Tavik_BitUnpacker xUnpacker(pData, uSize);
    xField.ExtractFieldData(m_aucReceived, xUnpacker);
    EXPECT_EQ(GetString(m_aucReceived), u"xxxxxxx");
    // Seven characters and the terminator fill bytes 0 to 15, so byte 16 must still hold the fill
    // value.
    EXPECT_EQ(m_aucReceived[16], 0xFF) << "wrote past the buffer";
}

// A sender whose string buffer is larger than the receiver's sends a count the receiver cannot keep:
// the receiver keeps what fits and reads past the rest, so the field behind the string still reads
// its own value. The package is made by the sender's own field encoding.
TEST(WideStringOverlongCount, TheFieldBehindTheStringReadsRight) {
    // The two layouts differ in the name buffer alone: 64 bytes (32 units) for the sender and 16
    // bytes (8 units) for the receiver, which moves the score from offset 64 to 16.
    Tavik_NetMsg xSender(0x8001, 0x8003, 2, 80);
    ASSERT_TRUE(xSender.RegisterField("name", TAVIK_NETMSG_FIELD_WIDE_STRING, 0, 64, 1, 1, 0.0f));
    ASSERT_TRUE(xSender.RegisterField("score", TAVIK_NETMSG_FIELD_UINT32, 64, 32, 1, 1, 0.0f));
    Tavik_NetMsg xReceiver(0x8001, 0x8004, 2, 24);
    ASSERT_TRUE(xReceiver.RegisterField("name", TAVIK_NETMSG_FIELD_WIDE_STRING, 0, 16, 1, 1, 0.0f));
    ASSERT_TRUE(xReceiver.RegisterField("score", TAVIK_NETMSG_FIELD_UINT32, 16, 32, 1, 1, 0.0f));

    struct Row {
        std::u16string text;
        std::u16string kept;
    };
    // The receiver has room for seven characters and a terminator. The rows cover a text below
    // that limit, one exactly at it, longer ones in narrow and 16-bit characters, and one of 31
    // characters, the most the sender's buffer can hold.
    const Row rows[] = {{u"short", u"short"},
                        {u"exactly", u"exactly"},
                        {u"one too many", u"one too"},
                        {u"\u0416ide characters, far too many", u"\u0416ide ch"},
                        {u"thirty-one characters of name!!", u"thirty-"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text.size());
        // The zeroed record supplies the terminator, as the loop copies the characters without
        // one.
        uint8_t aucSent[80] = {};
        for (size_t i = 0; i < row.text.size(); ++i) {
            BE::WriteU16(aucSent + 2 * i, row.text[i]);
        }
        BE::WriteU32(aucSent + 64, 0xC0FFEE42u);
        Tavik_BitPacker xPacker(128);
        xSender.GetField(0).PackValue(aucSent, xPacker);
        xSender.GetField(1).PackValue(aucSent, xPacker);
        const uint8_t* pData = nullptr;
        uint32_t uSize = 0;
        xPacker.GetResult(pData, uSize);

        uint8_t aucReceived[24];
        std::memset(aucReceived, 0xFF, sizeof aucReceived);
        Tavik_BitUnpacker xUnpacker(pData, uSize);
        // Both fields read from the same unpacker, so they must be extracted in the order they
        // were packed; the score begins wherever the name stopped reading.
        xReceiver.GetField(0).ExtractFieldData(aucReceived, xUnpacker);
        xReceiver.GetField(1).ExtractFieldData(aucReceived, xUnpacker);
        std::u16string xKept;
        // Limited to the eight units of the name, so a lost terminator gives a wrong text instead
        // of running on into the score.
        for (uint32_t i = 0; i < 8 && BE::ReadU16(aucReceived + 2 * i) != 0; ++i) {
            xKept.push_back(static_cast<char16_t>(BE::ReadU16(aucReceived + 2 * i)));
        }
        EXPECT_EQ(xKept, row.kept);
        EXPECT_EQ(BE::ReadU32(aucReceived + 16), 0xC0FFEE42u);
        EXPECT_EQ(xUnpacker.GetReadPosition(), xPacker.GetBitPosition()) << "the whole package was read";
        EXPECT_FALSE(xUnpacker.HasReadPastEnd());
    }
}

// ---- Change tests ---------------------------------------------------------------------------------

TEST_F(FieldFixture, VectorThresholdIsADistance) {
    const Tavik_NetMsg_Field& xField = Register(TAVIK_NETMSG_FIELD_VECTOR, 96, TAVIK_NETMSG_THRESHOLD_BEYOND, 0.5f);
    // Registration stores the square of the distance, 0.5 * 0.5, so it can be compared with a
    // squared length without taking a root.
    EXPECT_EQ(xField.m_fThreshold, 0.25f);
    uint8_t aucCurrent[64] = {};
    SetVector(m_aucSent, 10.0f, 0.0f, 0.0f);
    SetVector(aucCurrent, 10.49f, 0.0f, 0.0f);
    EXPECT_FALSE(xField.HasChanged(aucCurrent, m_aucSent));
    EXPECT_EQ(BE::ReadFloat(m_aucSent), 10.0f);
    // A distance of exactly 0.5 already counts as a change, whereas 0.49 above, with a square of
    // 0.2401, did not.
    SetVector(aucCurrent, 10.5f, 0.0f, 0.0f);
    EXPECT_TRUE(xField.HasChanged(aucCurrent, m_aucSent));
    EXPECT_EQ(BE::ReadFloat(m_aucSent), 10.5f) << "the change becomes the last sent value";
    // The previous call copied 10.5 into the last sent record, so the same input now differs by
    // nothing.
    EXPECT_FALSE(xField.HasChanged(aucCurrent, m_aucSent));
}

struct ChangeCase {
    const char* m_pszName;
    uint8_t m_ucType;
    uint32_t m_uDataBits;
    // Type 0 reports nothing in these rows, 1 any difference, 2 a float difference larger than the
    // threshold but nothing for integers, and 3 any current value that is not the threshold, even
    // one equal to the last sent.
    uint8_t m_ucThresholdType;
    float m_fThreshold;
    float m_fLastSent;
    float m_fCurrent;
    bool m_bChanged;
};

void PrintTo(const ChangeCase& row, std::ostream* out) { *out << row.m_pszName; }

class FieldChangeTest : public FieldFixture, public testing::WithParamInterface<ChangeCase> {};

// Integers are written as 32-bit words; floats as floats.
TEST_P(FieldChangeTest, ReportsAndCopies) {
    const ChangeCase& xCase = GetParam();
    const Tavik_NetMsg_Field& xField = Register(xCase.m_ucType, xCase.m_uDataBits, xCase.m_ucThresholdType,
                                                xCase.m_fThreshold);
    const bool bFloat = xCase.m_ucType == TAVIK_NETMSG_FIELD_FLOAT;
    uint8_t aucCurrent[64] = {};
    auto Write = [&](uint8_t* pucRecord, float fValue) {
        if (bFloat) {
            BE::WriteFloat(pucRecord, fValue);
        } else {
            // Integer rows share the float columns, so their values must be whole, not negative
            // and small enough for a float to hold exactly.
            BE::WriteU32(pucRecord, static_cast<uint32_t>(fValue));
        }
    };
    Write(m_aucSent, xCase.m_fLastSent);
    Write(aucCurrent, xCase.m_fCurrent);
    EXPECT_EQ(xField.HasChanged(aucCurrent, m_aucSent), xCase.m_bChanged);
    // The records may match afterwards for two reasons only: a reported change was copied, or they
    // were equal from the start. An unreported difference must leave the last sent value alone, or
    // small steps would add up unnoticed.
    EXPECT_EQ(std::memcmp(aucCurrent, m_aucSent, 4) == 0, xCase.m_bChanged || xCase.m_fCurrent == xCase.m_fLastSent);
}

// Type 3 ignores the last sent value: with threshold 2.0, an unchanged 1.0 is reported, while a
// move from 1.0 to 2.0 is not.
INSTANTIATE_TEST_SUITE_P(
    Rules, FieldChangeTest,
    testing::Values(ChangeCase{"IntegerAnyChange", TAVIK_NETMSG_FIELD_INT32, 32, 1, 0.0f, 5, 6, true},
                    ChangeCase{"IntegerSame", TAVIK_NETMSG_FIELD_INT32, 32, 1, 0.0f, 5, 5, false},
                    ChangeCase{"IntegerWhileSet", TAVIK_NETMSG_FIELD_INT32, 32, 3, 0.0f, 7, 7, true},
                    ChangeCase{"IntegerWhileSetZero", TAVIK_NETMSG_FIELD_INT32, 32, 3, 0.0f, 7, 0, false},
                    ChangeCase{"IntegerFullOnly", TAVIK_NETMSG_FIELD_INT32, 32, 0, 0.0f, 5, 6, false},
                    ChangeCase{"IntegerBeyondIsNoRule", TAVIK_NETMSG_FIELD_INT32, 32, 2, 0.0f, 5, 6, false},
                    ChangeCase{"FloatAnyChange", TAVIK_NETMSG_FIELD_FLOAT, 32, 1, 0.0f, 1.0f, 1.0001f, true},
                    ChangeCase{"FloatBeyond", TAVIK_NETMSG_FIELD_FLOAT, 32, 2, 0.1f, 1.0f, 1.25f, true},
                    ChangeCase{"FloatWithin", TAVIK_NETMSG_FIELD_FLOAT, 32, 2, 0.1f, 1.0f, 1.05f, false},
                    ChangeCase{"FloatWhileOffThreshold", TAVIK_NETMSG_FIELD_FLOAT, 32, 3, 2.0f, 1.0f, 1.0f, true},
                    ChangeCase{"FloatAtThreshold", TAVIK_NETMSG_FIELD_FLOAT, 32, 3, 2.0f, 1.0f, 2.0f, false}),
    [](const testing::TestParamInfo<ChangeCase>& xInfo) { return xInfo.param.m_pszName; });

TEST_F(FieldFixture, QuaternionThresholdIsAnAngle) {
    // The dot product of two unit quaternions is the cosine of half the angle between them. A turn
    // of 0.02 falls about 0.00005 short of one and a turn of 0.2 about 0.005, so 0.001 lies
    // between them.
    const Tavik_NetMsg_Field& xField = Register(TAVIK_NETMSG_FIELD_QUAT, 128, TAVIK_NETMSG_THRESHOLD_BEYOND, 0.001f);
    uint8_t aucCurrent[64] = {};
    Tavik_Quat xSmall;
    xSmall.FromAxisAngle({0.0f, 1.0f, 0.0f}, 0.02f);  // dot with the identity ~0.99995
    Tavik_Quat xLarge;
    xLarge.FromAxisAngle({0.0f, 1.0f, 0.0f}, 0.2f);  // ~0.995
    SetQuat(m_aucSent, Tavik_Quat());
    SetQuat(aucCurrent, xSmall);
    EXPECT_FALSE(xField.HasChanged(aucCurrent, m_aucSent));
    SetQuat(aucCurrent, xLarge);
    EXPECT_TRUE(xField.HasChanged(aucCurrent, m_aucSent));
    // The negative of the same rotation is no change.
    SetQuat(aucCurrent, {-xLarge.x, -xLarge.y, -xLarge.z, -xLarge.w});
    // The last sent record holds xLarge from the call before, so the dot product here is about -1
    // and its sign has to be ignored.
    EXPECT_FALSE(xField.HasChanged(aucCurrent, m_aucSent));
}

TEST_F(FieldFixture, BitFieldRemembersOnlyItsBits) {
    const Tavik_NetMsg_Field& xField = RegisterPacked(TAVIK_NETMSG_FIELD_BITFIELD, 32, 4);
    uint8_t aucCurrent[64] = {};
    BE::WriteU32(aucCurrent, 0xABCD0005u);
    EXPECT_TRUE(xField.HasChanged(aucCurrent, m_aucSent));
    // The field's four bits are stored, not the whole word 0xABCD0005; this lets the next
    // comparison ignore movement in the upper bits.
    EXPECT_EQ(BE::ReadU32(m_aucSent), 5u);
    BE::WriteU32(aucCurrent, 0x12340005u);  // other bits moved, the field's did not
    EXPECT_FALSE(xField.HasChanged(aucCurrent, m_aucSent));
}

TEST_F(FieldFixture, WideStringComparesUpToTheTerminator) {
    const Tavik_NetMsg_Field& xField = Register(TAVIK_NETMSG_FIELD_WIDE_STRING, 32);
    uint8_t aucCurrent[64] = {};
    SetString(m_aucSent, u"abc");
    SetString(aucCurrent, u"abc");
    // Byte 10 is the sixth unit, while the terminator of "abc" is the fourth, at byte 6. Leftovers
    // behind the end of a string must not cause a resend.
    BE::WriteU16(aucCurrent + 10, 'z');  // behind the terminator
    EXPECT_FALSE(xField.HasChanged(aucCurrent, m_aucSent));
    SetString(aucCurrent, u"abd");
    EXPECT_TRUE(xField.HasChanged(aucCurrent, m_aucSent));
    EXPECT_EQ(GetString(m_aucSent), u"abd");
}

TEST(Tavik_NetMsg_FieldTest, NearestWholeRoundsHalvesAwayFromZero) {
    EXPECT_EQ(Tavik_NetMsg_Field::NearestWhole(2.5f), 3);
    EXPECT_EQ(Tavik_NetMsg_Field::NearestWhole(2.49f), 2);
    EXPECT_EQ(Tavik_NetMsg_Field::NearestWhole(-2.5f), -3);
    EXPECT_EQ(Tavik_NetMsg_Field::NearestWhole(0.0f), 0);
    // Converting a float that is out of range or NaN to an integer is undefined in C++, so these
    // inputs need defined results: the largest int32_t and 0.
    EXPECT_EQ(Tavik_NetMsg_Field::NearestWhole(1e20f), INT32_MAX);
    EXPECT_EQ(Tavik_NetMsg_Field::NearestWhole(std::nanf("")), 0);
}

}  // namespace Tavik_NetMsg_Field_test_scope
}  // namespace
