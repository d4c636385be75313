/*
 * Checks the actor update record in its two forms: a fixed 52-byte big-endian layout, and the
 * field table that tells the network layer how to compare and pack those same bytes. The first
 * tests write a sample record, inspect single bytes and read it back, then try buffers that are
 * too short. The rest register the fields, either on a descriptor made from two ids or on one the
 * caller owns. The offsets in the table must agree with the byte layout, so a change to one side
 * needs the same change on the other.
 */
#include "game/actors/KX_Message_Actor_ClientUpdate.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/net/Tavik_NetMsg.h"
#include "engine/net/Tavik_NetMsg_System.h"

namespace {
namespace KX_Message_Actor_ClientUpdate_test_scope {

using Bytes = std::vector<uint8_t>;

// Values are mostly distinct per field, so that a swapped or shifted field shows up. Flag words 0
// and 3 are the first and last of four, which pins both ends of that block.
KX_Message_Actor_ClientUpdate SampleRecord() {
    KX_Message_Actor_ClientUpdate record;
    record.m_xPosition = Tavik_Vector_3(1.0f, -2.0f, 3.5f);
    record.m_fYaw = 0.5f;
    record.m_fPitch = -0.25f;
    record.m_fHealth = 42.0f;
    record.m_xAnimFlags.SetWord(0, 0x11111111u);
    record.m_xAnimFlags.SetWord(3, 0x44444444u);
    record.m_uSkin = 0xA1B2C3D4u;
    record.m_ucWeapon = 7;
    record.m_ucCharacterType = 9;
    record.m_usSalvage = 0x1234;
    record.m_ucSpecies = 0x55;
    record.m_usFlags = 0x8080;
    return record;
}

TEST(KX_Message_Actor_ClientUpdateRecord, WritesEveryFieldAtItsOffsetBigEndian) {
    // The 0xEE fill makes unwritten bytes visible: the padding at 49 must be written as 0, not
    // merely skipped.
    Bytes bytes(KX_Message_Actor_ClientUpdate::kDataSize, 0xEE);
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(SampleRecord().Write(writer));
    EXPECT_EQ(writer.GetPosition(), 52u);

    // x = 1.0f, health = 42.0f.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{0x3F, 0x80, 0x00, 0x00}));
    // 42 is 1.3125 times 2 to the 5th, which as a 32-bit float is 0x42280000, most significant
    // byte first.
    EXPECT_EQ(Bytes(bytes.begin() + 20, bytes.begin() + 24), (Bytes{0x42, 0x28, 0x00, 0x00}));
    EXPECT_EQ(bytes[24], 0x11);
    // Word 3 of the flags starts at 24 + 3 * 4 = 36.
    EXPECT_EQ(bytes[36], 0x44);
    EXPECT_EQ(Bytes(bytes.begin() + 40, bytes.begin() + 44), (Bytes{0xA1, 0xB2, 0xC3, 0xD4}));
    EXPECT_EQ(bytes[44], 7);
    EXPECT_EQ(bytes[45], 9);
    // Salvage 0x1234 gives 0x12 before 0x34, which proves the byte order; the flags 0x8080 could
    // not, as both of their bytes are equal.
    EXPECT_EQ(bytes[46], 0x12);
    EXPECT_EQ(bytes[47], 0x34);
    EXPECT_EQ(bytes[48], 0x55);
    EXPECT_EQ(bytes[49], 0x00) << "padding";
    EXPECT_EQ(bytes[50], 0x80);
    EXPECT_EQ(bytes[51], 0x80);

    KX_Message_Actor_ClientUpdate read;
    Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(read.Read(reader));
    const KX_Message_Actor_ClientUpdate expected = SampleRecord();
    // Exact equality is right here, because the record carries whole floats; quantising belongs to
    // the registered fields, not to this layout.
    EXPECT_EQ(read.m_xPosition, expected.m_xPosition);
    EXPECT_EQ(read.m_fYaw, expected.m_fYaw);
    EXPECT_EQ(read.m_fPitch, expected.m_fPitch);
    EXPECT_EQ(read.m_fHealth, expected.m_fHealth);
    EXPECT_EQ(read.m_xAnimFlags, expected.m_xAnimFlags);
    EXPECT_EQ(read.m_uSkin, expected.m_uSkin);
    EXPECT_EQ(read.m_ucWeapon, expected.m_ucWeapon);
    EXPECT_EQ(read.m_ucCharacterType, expected.m_ucCharacterType);
    EXPECT_EQ(read.m_usSalvage, expected.m_usSalvage);
    EXPECT_EQ(read.m_ucSpecies, expected.m_ucSpecies);
    EXPECT_EQ(read.m_usFlags, expected.m_usFlags);
}

TEST(KX_Message_Actor_ClientUpdateRecord, ShortDataIsNoRecord) {
    Bytes bytes(KX_Message_Actor_ClientUpdate::kDataSize, 0x11);
    // 51 is one byte short of a record. It already holds all of the health bytes, yet health must
    // stay 0, so the length has to be checked before anything is stored.
    for (uint32_t size : {0u, 1u, 51u}) {
        SCOPED_TRACE(size);
        KX_Message_Actor_ClientUpdate record;
        Tavik_DataReader reader(bytes.data(), size);
        EXPECT_FALSE(record.Read(reader));
        EXPECT_EQ(record.m_fHealth, 0.0f) << "fields left as they were";
        EXPECT_EQ(record.m_usFlags, 0u);
    }
    Bytes small(51);
    Tavik_DataWriter writer(small.data(), static_cast<uint32_t>(small.size()));
    // Writing follows the same rule: a buffer that lacks only the last byte is refused.
    EXPECT_FALSE(SampleRecord().Write(writer));
}

class KX_Message_Actor_ClientUpdateFields : public ::testing::Test {
protected:
    // Descriptors are kept in shared state that Tavik_NetMsg::Find searches, so the system is
    // reset to keep one test's registrations from reaching the next.
    void TearDown() override { Tavik_NetMsg_System::Reset(); }
};

TEST_F(KX_Message_Actor_ClientUpdateFields, FourteenFieldsInTableOrder) {
    // This form makes the descriptor itself and ends its registration, unlike the one that takes a
    // descriptor from the caller.
    ASSERT_TRUE(KX_Message_Actor_ClientUpdate::RegisterFields(0x8043, 0x8001));
    const Tavik_NetMsg* const descriptor = Tavik_NetMsg::Find(0x8043, 0x8001);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor->GetDataSize(), 52u);
    ASSERT_EQ(descriptor->GetNumFields(), 14u);
    EXPECT_TRUE(descriptor->IsRegistrationEnded());

    // The four INT32 rows from 24 to 36 are the animation flag words, and 40 is the skin. Offset
    // 49 is missing because it is padding. The position's amount is 0.01 squared, or 0.0001, while
    // the angles use 0.01 as it is.
    const struct {
        uint8_t type;
        uint8_t offset;
        uint8_t threshold;
        float amount;
    } expected[] = {
        {TAVIK_NETMSG_FIELD_COMPRESSED_POSITION, 0, TAVIK_NETMSG_THRESHOLD_BEYOND, 0.01f * 0.01f},
        {TAVIK_NETMSG_FIELD_QUANTISED_FLOAT, 12, TAVIK_NETMSG_THRESHOLD_BEYOND, 0.01f},
        {TAVIK_NETMSG_FIELD_QUANTISED_FLOAT, 16, TAVIK_NETMSG_THRESHOLD_BEYOND, 0.01f},
        {TAVIK_NETMSG_FIELD_FLOAT, 20, TAVIK_NETMSG_THRESHOLD_BEYOND, 1.0f},
        {TAVIK_NETMSG_FIELD_INT32, 24, TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f},
        {TAVIK_NETMSG_FIELD_INT32, 28, TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f},
        {TAVIK_NETMSG_FIELD_INT32, 32, TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f},
        {TAVIK_NETMSG_FIELD_INT32, 36, TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f},
        {TAVIK_NETMSG_FIELD_INT32, 40, TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f},
        {TAVIK_NETMSG_FIELD_INT8, 44, TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f},
        {TAVIK_NETMSG_FIELD_INT8, 45, TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f},
        {TAVIK_NETMSG_FIELD_INT16, 46, TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f},
        {TAVIK_NETMSG_FIELD_INT8, 48, TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f},
        {TAVIK_NETMSG_FIELD_INT16, 50, TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f},
    };
    for (uint32_t field = 0; field < 14; ++field) {
        SCOPED_TRACE(field);
        const Tavik_NetMsg_Field& registered = descriptor->GetField(field);
        EXPECT_EQ(registered.m_ucType, expected[field].type);
        EXPECT_EQ(registered.m_ucOffset, expected[field].offset);
        EXPECT_EQ(registered.m_ucThresholdType, expected[field].threshold);
        // The tolerance has to be far below the smallest amount, 0.0001, or a wrong position
        // threshold would pass.
        EXPECT_NEAR(registered.m_fThreshold, expected[field].amount, 1e-7f);
    }
    // The angles are quantised to 12 bits over a full turn.
    for (uint32_t field : {1u, 2u}) {
        // Twelve bits give 4096 values over a full turn, a step of about 0.0015 radians, which is
        // finer than the 0.01 change that triggers sending.
        EXPECT_EQ(descriptor->GetField(field).m_ucPackedBits, 12u);
        EXPECT_NEAR(descriptor->GetField(field).m_fMinimum, -3.14159265f, 1e-5f);
        EXPECT_NEAR(descriptor->GetField(field).m_fMaximum, 3.14159265f, 1e-5f);
    }
}

TEST_F(KX_Message_Actor_ClientUpdateFields, ALongerRecordBeginsWithTheSameFields) {
    // The player's record owns a larger descriptor and adds its own fields after these.
    auto* const longer = new Tavik_NetMsg(0x8043, 0x8000, 16, 60);
    ASSERT_TRUE(KX_Message_Actor_ClientUpdate::RegisterFields(longer));
    ASSERT_EQ(longer->GetNumFields(), 14u);
    // Field 13 is the last shared one; its offset of 50 shows that the layout is the same as in
    // the shorter record.
    EXPECT_EQ(longer->GetField(13).m_ucOffset, 50u);
    EXPECT_FALSE(longer->IsRegistrationEnded()) << "the owner ends it";

    // A descriptor with too little room takes none of them.
    auto* const cramped = new Tavik_NetMsg(0x8043, 0x8002, 10, 52);
    // Its 52 bytes would be enough, but 10 fields cannot hold 14, so the call fails.
    EXPECT_FALSE(KX_Message_Actor_ClientUpdate::RegisterFields(cramped));
    // A null descriptor is reported as a failure rather than dereferenced.
    EXPECT_FALSE(KX_Message_Actor_ClientUpdate::RegisterFields(static_cast<Tavik_NetMsg*>(nullptr)));
}

}  // namespace KX_Message_Actor_ClientUpdate_test_scope
}  // namespace
