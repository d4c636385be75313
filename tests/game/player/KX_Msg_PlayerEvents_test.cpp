// The local player's message payloads: each writes its whole stated size, reads back what it wrote, and
// fails (fields back at their defaults) when the bytes it needs are cut by one; the player-only
// update's health packing at its edges.
#include "game/player/KX_Msg_PlayerEvents.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
namespace KX_Msg_PlayerEvents_test_scope {

// The buffer starts as 0xEE rather than zero, so a byte that Write steps over without setting
// shows up in an exact comparison. The position check catches a payload that writes less than
// kDataSize.
template <class Payload>
std::vector<uint8_t> Encode(const Payload& payload) {
    std::vector<uint8_t> bytes(Payload::kDataSize, 0xEE);
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_TRUE(payload.Write(writer));
    EXPECT_EQ(writer.GetPosition(), Payload::kDataSize) << "writes the whole stated size";
    return bytes;
}

// The size is passed apart from the vector, so a caller can offer the reader fewer bytes than the
// vector holds without copying it. It must not exceed bytes.size().
template <class Payload>
bool Decode(const std::vector<uint8_t>& bytes, uint32_t size, Payload& payload) {
    Tavik_DataReader reader(bytes.data(), size);
    return payload.Read(reader);
}

// Round trip, then the read cut one byte short of what it needs.
template <class Payload, class Same>
void CheckPayload(const Payload& sample, uint32_t bytesNeeded, Same same) {
    // bytesNeeded may be smaller than kDataSize, since trailing padding is written but not needed
    // by Read. It must be at least 1, because the short read uses bytesNeeded - 1 unsigned.
    const std::vector<uint8_t> bytes = Encode(sample);
    Payload back;
    ASSERT_TRUE(Decode(bytes, bytesNeeded, back));
    EXPECT_TRUE(same(sample, back));
    Payload shortOne;
    EXPECT_FALSE(Decode(bytes, bytesNeeded - 1, shortOne));
    // Read must not keep the part it managed to decode: with 19 of 20 bytes the first four words
    // are complete, yet the fields compared must equal those of a fresh payload.
    EXPECT_TRUE(same(Payload{}, shortOne)) << "a short read leaves the defaults";
}

bool SameVector(const Tavik_Vector_3& a, const Tavik_Vector_3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

TEST(PlayerMessagePayloads, WordMessagesReadTheirWordAndPad) {
    KX_Msg_PlayerHUDText text;
    text.m_xValue = 0x01020304u;
    const std::vector<uint8_t> bytes = Encode(text);
    // The word goes out high byte first, and the four zeros show that the padding is really
    // written, as the buffer held 0xEE there.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3, 4, 0, 0, 0, 0}));
    CheckPayload(text, 4, [](const auto& a, const auto& b) { return a.m_xValue == b.m_xValue; });

    KX_Msg_PlayerTimer timer;
    timer.m_xValue = 12.5f;
    CheckPayload(timer, 4, [](const auto& a, const auto& b) { return a.m_xValue == b.m_xValue; });
}

TEST(PlayerMessagePayloads, FixedLayoutsRoundTripAndFailShort) {
    KX_Msg_FallingDamage fall;
    fall.m_fAmplitude = 1.0f;
    fall.m_fFrequency = 2.0f;
    fall.m_fDuration = 3.0f;
    fall.m_fRadius = 4.0f;
    fall.m_uShakeID = 5;
    // Five words of four bytes make 20: four floats and the shake ID.
    CheckPayload(fall, 20, [](const auto& a, const auto& b) {
        return a.m_fAmplitude == b.m_fAmplitude && a.m_fRadius == b.m_fRadius && a.m_uShakeID == b.m_uShakeID;
    });

    KX_Msg_CompanionDialogue line;
    line.m_ucSpeaker = 2;
    line.m_iDialogue = -7;
    line.m_ucFlags = KX_Msg_CompanionDialogue::kFlagPositioned;
    line.m_xPosition = Tavik_Vector_3(1.0f, 2.0f, 3.0f);
    line.m_fRange = 9.0f;
    const std::vector<uint8_t> lineBytes = Encode(line);
    EXPECT_EQ(lineBytes[0], 2);
    EXPECT_EQ(lineBytes[8], 0x80) << "flags at byte 8";
    CheckPayload(line, 28, [](const auto& a, const auto& b) {
        return a.m_ucSpeaker == b.m_ucSpeaker && a.m_iDialogue == b.m_iDialogue && a.m_ucFlags == b.m_ucFlags &&
               SameVector(a.m_xPosition, b.m_xPosition) && a.m_fRange == b.m_fRange;
    });

    KX_Msg_RideParent ride;
    ride.m_uParentGuid = 4321;
    ride.m_xOrientation.m[0][2] = 0.5f;
    ride.m_xPosition = Tavik_Vector_3(0.0f, -1.0f, 2.0f);
    // 52 bytes are the GUID (4), the 3x3 matrix (36) and the position (12). The off-diagonal 0.5
    // set above keeps the matrix from matching one that only has its diagonal filled.
    CheckPayload(ride, 52, [](const auto& a, const auto& b) {
        return a.m_uParentGuid == b.m_uParentGuid && a.m_xOrientation == b.m_xOrientation &&
               SameVector(a.m_xPosition, b.m_xPosition);
    });

    KX_Msg_BeginRespawn begin;
    begin.m_xPosition = Tavik_Vector_3(1.0f, 0.0f, 0.0f);
    begin.m_xStartPosition = Tavik_Vector_3(4.0f, 5.0f, 6.0f);
    begin.m_xFocus = Tavik_Vector_3(7.0f, 8.0f, 9.0f);
    begin.m_fStartTime = 0.25f;
    const std::vector<uint8_t> beginBytes = Encode(begin);
    // Floats travel high byte first, so the first byte of each holds the sign and the upper
    // exponent bits. The offsets step by one vector: 48 + 12 = 60, 60 + 12 = 72, and the last word
    // ends at 76.
    EXPECT_EQ(beginBytes[48], 0x40) << "the start point's position starts at byte 48 (4.0f is 0x40800000)";
    EXPECT_EQ(beginBytes[60], 0x40) << "the focus starts at byte 60 (7.0f is 0x40E00000)";
    EXPECT_EQ(beginBytes[72], 0x3E) << "the start time is the last word (0.25f is 0x3E800000)";
    CheckPayload(begin, 76, [](const auto& a, const auto& b) {
        return SameVector(a.m_xPosition, b.m_xPosition) && SameVector(a.m_xStartPosition, b.m_xStartPosition) &&
               SameVector(a.m_xFocus, b.m_xFocus) && a.m_fStartTime == b.m_fStartTime;
    });

    KX_Msg_RemoveHint remove;
    remove.m_uHint = 12;
    remove.m_uA = 1;
    remove.m_uB = 2;
    const std::vector<uint8_t> removeBytes = Encode(remove);
    // The second word covers bytes 4 to 7 and a value as small as 12 sits in its lowest byte,
    // which comes last.
    EXPECT_EQ(removeBytes[7], 12) << "the hint id is the second word";
    CheckPayload(remove, 16, [](const auto& a, const auto& b) {
        return a.m_uHint == b.m_uHint && a.m_uA == b.m_uA && a.m_uB == b.m_uB;
    });

    KX_Msg_HoloDecoyRequest request;
    request.m_uCode = KX_Msg_HoloDecoyRequest::CODE_HOLOGRAM_DESTROYED;
    request.m_fRange = 30.0f;
    request.m_xFirstPosition = Tavik_Vector_3(1.0f, 2.0f, 3.0f);
    request.m_xSecondEuler = Tavik_Vector_3(0.0f, 1.5f, 0.0f);
    CheckPayload(request, 56, [](const auto& a, const auto& b) {
        return a.m_uCode == b.m_uCode && a.m_fRange == b.m_fRange && SameVector(a.m_xFirstPosition, b.m_xFirstPosition) &&
               SameVector(a.m_xSecondEuler, b.m_xSecondEuler);
    });

    KX_Msg_HitDirection hit;
    hit.m_usDirection = 0x1234;
    CheckPayload(hit, 2, [](const auto& a, const auto& b) { return a.m_usDirection == b.m_usDirection; });
}

struct HealthCase {
    const char* name;
    float health;
    uint32_t packed;
};

// Nine bits hold 0 to 511. A fraction above zero rounds up to 1 so that a living player does not
// read as dead, while larger values truncate. Without the clamp, 4000 cut to nine bits would read
// as 416.
const HealthCase kHealthCases[] = {
    {"Dead", 0.0f, 0},
    {"BelowZeroIsDead", -5.0f, 0},
    {"AnySliverOfHealthIsOne", 0.01f, 1},
    {"WholeValuesTruncate", 99.9f, 99},
    {"TopOfTheNineBits", 511.0f, 511},
    {"AboveTheNineBitsClamps", 4000.0f, 511},
};

class PlayerOnlyUpdateHealth : public ::testing::TestWithParam<HealthCase> {};

TEST_P(PlayerOnlyUpdateHealth, PacksIntoNineBitsBesideTheMinesFlag) {
    const HealthCase& row = GetParam();
    // Both flag values are tried with each health, so a health that spills into the flag, or a
    // flag that disturbs the health, fails one of the two passes.
    for (const bool mines : {false, true}) {
        KX_Msg_PlayerOnlyUpdate update;
        update.m_uWord = KX_Msg_PlayerOnlyUpdate::PackWord(row.health, mines);
        EXPECT_EQ(update.GetHealth(), row.packed);
        EXPECT_EQ(update.AreMicroMinesPlaced(), mines);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerOnlyUpdateHealth, ::testing::ValuesIn(kHealthCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace KX_Msg_PlayerEvents_test_scope
}  // namespace
