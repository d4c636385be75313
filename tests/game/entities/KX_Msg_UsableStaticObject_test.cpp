/*
 * Pins down the wire form of the two usable static object messages. The layout tests register the
 * client update's fields with the network message registry and check count, size and the place of
 * the usable flags, both for the message alone and as the front part of a larger one. The payload
 * tests read and write plain byte buffers without the registry: a buffer that is too short must be
 * refused with the fields untouched, and a full one must read back as written.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/net/Tavik_NetMsg.h"
#include "engine/net/Tavik_NetMsg_Field.h"
#include "game/entities/KX_Msg_UsableStaticObject_ClientUpdate.h"
#include "game/entities/KX_Msg_UsableStaticObject_Create.h"

namespace {
namespace KX_Msg_UsableStaticObject_test_scope {

using Bytes = std::vector<uint8_t>;

class UsableStaticObjectLayout : public testing::Test {
protected:
    // The registry of descriptors is static, so it is emptied before and after each test; a
    // descriptor left behind by one test could otherwise be found by the next.
    void SetUp() override { Tavik_NetMsg::DestroyAll(); }
    void TearDown() override { Tavik_NetMsg::DestroyAll(); }
};

void ExpectUsableFlagsField(const Tavik_NetMsg& descriptor, uint32_t index) {
    const Tavik_NetMsg_Field& flags = descriptor.GetField(index);
    // The flags are the last four bytes of the update: offset 64 plus 4 gives the data size of 68
    // checked below.
    EXPECT_EQ(flags.m_ucOffset, 64);
    EXPECT_EQ(flags.m_ucType, TAVIK_NETMSG_FIELD_INT32);
    EXPECT_EQ(flags.m_ucDataBits, 32);
    // Any change goes out at once: a refusal lives for one update only.
    EXPECT_EQ(flags.m_ucThresholdType, TAVIK_NETMSG_THRESHOLD_ANY_CHANGE);
}

TEST_F(UsableStaticObjectLayout, TheUpdateRegistersTheEngineRecordAndTheUsableFlags) {
    ASSERT_TRUE(KX_Msg_UsableStaticObject_ClientUpdate::RegisterFields(84, 0x8008));
    const Tavik_NetMsg* const descriptor = Tavik_NetMsg::Find(84, 0x8008);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor->GetDataSize(), 68);
    EXPECT_EQ(descriptor->GetNumFields(), 12);
    EXPECT_EQ(descriptor->GetMaxFields(), 12);
    // Index 11 is the last of twelve, so the eleven fields of the engine's record come first and
    // keep their indices.
    ExpectUsableFlagsField(*descriptor, 11);
}

TEST_F(UsableStaticObjectLayout, ALargerUpdateOfASubclassTakesTheSameTwelveFieldsFirst) {
    // Room for one field and four bytes more than the base update: 13 against 12, and 72 against
    // 68. Registering the shared part must leave that last field free for the subclass.
    Tavik_NetMsg* const descriptor = new Tavik_NetMsg(84, 0x8021, 13, 72);
    ASSERT_TRUE(KX_Msg_UsableStaticObject_ClientUpdate::RegisterFields(descriptor));
    EXPECT_EQ(descriptor->GetNumFields(), 12);
    ExpectUsableFlagsField(*descriptor, 11);
    descriptor->EndRegistration();
}

TEST(UsableStaticObjectPayloads, AShortPayloadIsNoneAndLeavesTheFieldsAlone) {
    KX_Msg_UsableStaticObject_ClientUpdate update;
    update.m_uUsableFlags = 0x12345678u;
    // One byte less than the 68 the update needs. The 0xFF filling would show in the flags if Read
    // stored anything before it checked the length.
    const Bytes updateData(67, 0xFF);
    Tavik_DataReader updateReader(updateData.data(), static_cast<uint32_t>(updateData.size()));
    EXPECT_FALSE(update.Read(updateReader));
    EXPECT_EQ(update.m_uUsableFlags, 0x12345678u);

    KX_Msg_UsableStaticObject_Create create;
    create.m_uRefusedAnim = 93;
    const Bytes createData(147, 0xFF);
    Tavik_DataReader createReader(createData.data(), static_cast<uint32_t>(createData.size()));
    EXPECT_FALSE(create.Read(createReader));
    EXPECT_EQ(create.m_uRefusedAnim, 93u);
    EXPECT_EQ(create.m_uUsableFlags, 0u);

    Bytes small(147, 0);
    Tavik_DataWriter writer(small.data(), static_cast<uint32_t>(small.size()));
    // Writing is bounded in the same way as reading: a buffer of 147 bytes is refused.
    EXPECT_FALSE(create.Write(writer));
}

TEST(UsableStaticObjectPayloads, TheCreateMessageReadsBackWhatWasWritten) {
    KX_Msg_UsableStaticObject_Create create;
    create.m_xPhysical.m_fHealth = 42.0f;
    create.m_xPhysical.m_uParentGuid = 777;
    create.m_uUsableFlags = 0x90000000u;
    // Every component differs, so swapped fields would show. The quaternion is not of unit length
    // (its squares add up to 0.95), so w coming back as 0.9 also shows that it is stored as given,
    // not normalised.
    create.m_xUseVolume = Tavik_OrientedVolume(Tavik_Bounding_Box(1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f),
                                               Tavik_Quat(0.1f, 0.2f, 0.3f, 0.9f));
    create.m_xUsePosition = Tavik_Vector_3(7.0f, 8.0f, 9.0f);
    create.m_xVolumeCentre = Tavik_Vector_3(-1.0f, -2.0f, -3.0f);
    create.m_fUseYaw = 0.5f;
    create.m_uUseAnim = 91;
    create.m_uSwitchOffAnim = 131;
    create.m_uRefusedAnim = 93;
    Bytes data(KX_Msg_UsableStaticObject_Create::kDataSize, 0);
    Tavik_DataWriter writer(data.data(), static_cast<uint32_t>(data.size()));
    ASSERT_TRUE(create.Write(writer));
    // Nothing left over means that kDataSize is exactly what Write fills.
    EXPECT_EQ(writer.BytesLeft(), 0u);

    KX_Msg_UsableStaticObject_Create read;
    Tavik_DataReader reader(data.data(), static_cast<uint32_t>(data.size()));
    ASSERT_TRUE(read.Read(reader));
    EXPECT_FLOAT_EQ(read.m_xPhysical.m_fHealth, 42.0f);
    EXPECT_EQ(read.m_xPhysical.m_uParentGuid, 777u);
    EXPECT_EQ(read.m_uUsableFlags, 0x90000000u);
    // The box was built from 1 to 6 as a minimum and maximum per axis, so minY is the third number
    // and maxZ the sixth.
    EXPECT_FLOAT_EQ(read.m_xUseVolume.m_xBox.minY, 3.0f);
    EXPECT_FLOAT_EQ(read.m_xUseVolume.m_xBox.maxZ, 6.0f);
    EXPECT_FLOAT_EQ(read.m_xUseVolume.m_xOrientation.w, 0.9f);
    EXPECT_FLOAT_EQ(read.m_xUsePosition.y, 8.0f);
    EXPECT_FLOAT_EQ(read.m_xVolumeCentre.z, -3.0f);
    EXPECT_FLOAT_EQ(read.m_fUseYaw, 0.5f);
    EXPECT_EQ(read.m_uUseAnim, 91u);
    EXPECT_EQ(read.m_uSwitchOffAnim, 131u);
    EXPECT_EQ(read.m_uRefusedAnim, 93u);
}

}  // namespace KX_Msg_UsableStaticObject_test_scope
}  // namespace
