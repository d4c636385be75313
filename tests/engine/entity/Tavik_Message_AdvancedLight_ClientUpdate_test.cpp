// The light records: the advanced light's replicated layout (registered by the entity system for
// message 84 with classification 17: the physical object's eleven fields, the light's fourteen and the
// active byte), the bytes of the 120-byte update and of the 256-byte create record at their offsets,
// and records cut short, which are refused whole.
#include "engine/entity/Tavik_Message_AdvancedLight_ClientUpdate.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/net/Tavik_NetMsg.h"
#include "tests/engine/entity/Tavik_EntityTestSupport.h"

namespace entity_test {
namespace Tavik_Message_AdvancedLight_ClientUpdate_test_scope {
namespace {

using Update = Tavik_Message_DestructibleLight_ClientUpdate;
using Bytes = std::vector<uint8_t>;

// Expected descriptor of one light field. The threshold has no column because all the rows share
// the same rule, any change with a zero threshold, which the loop over the table checks directly.
struct FieldRow {
    // Byte offset from the start of the 120-byte record, not from the start of the light's part,
    // so the first light field stands at 64.
    uint8_t offset;
    uint8_t type;
    uint8_t dataBits;
};

// The fields after the physical object's eleven, in registration order; each is sent on any change.
const FieldRow kLightFields[] = {
    {64, TAVIK_NETMSG_FIELD_FLOAT, 32},   {68, TAVIK_NETMSG_FIELD_FLOAT, 32},  {72, TAVIK_NETMSG_FIELD_FLOAT, 32},
    {76, TAVIK_NETMSG_FIELD_FLOAT, 32},   {80, TAVIK_NETMSG_FIELD_FLOAT, 32},  {84, TAVIK_NETMSG_FIELD_FLOAT, 32},
    {88, TAVIK_NETMSG_FIELD_FLOAT, 32},   {92, TAVIK_NETMSG_FIELD_FLOAT, 32},  {96, TAVIK_NETMSG_FIELD_FLOAT, 32},
    {100, TAVIK_NETMSG_FIELD_FLOAT, 32},  {104, TAVIK_NETMSG_FIELD_FLOAT, 32}, {108, TAVIK_NETMSG_FIELD_FLOAT, 32},
    {112, TAVIK_NETMSG_FIELD_INT32, 32},  {116, TAVIK_NETMSG_FIELD_INT8, 8},   {117, TAVIK_NETMSG_FIELD_INT8, 8},
};

// Adds nothing to the base and only gives the suite its name. The tests rely on registrations not
// outliving a test: one registers the pair 84 and 9 while another expects that pair to be absent,
// and they may run in either order.
class LightRecords : public UpdateLayoutWorld {};

TEST_F(LightRecords, TheEntitySystemRegistersTheAdvancedLightsTwentySixFields) {
    ASSERT_TRUE(Tavik_Entity_System::RegisterUpdateMessage(84, 17));
    // A layout is looked up by message and classification together, so the same message number can
    // carry different records for different classifications.
    const Tavik_NetMsg* const layout = Tavik_NetMsg::Find(84, 17);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->GetDataSize(), 120);
    EXPECT_TRUE(layout->IsRegistrationEnded());
    // Eleven physical fields plus the fifteen rows of the table make 26. A fatal check is needed
    // here because the loop below indexes up to field 25.
    ASSERT_EQ(layout->GetNumFields(), 26);
    // Index 10 is the last physical field. Its offset of 62 lies just under the light's first at
    // 64, so this one check catches a light field registered too early.
    EXPECT_EQ(layout->GetField(10).m_ucOffset, 62) << "the physical object's fields come first";
    for (uint32_t index = 0; index < std::size(kLightFields); ++index) {
        const FieldRow& row = kLightFields[index];
        // Row 0 is compared with field 11 and row 14 with field 25, so registration order is
        // checked as well as content. Two fields registered in swapped order would fail here even
        // if both offsets were right.
        const Tavik_NetMsg_Field& field = layout->GetField(11 + index);
        EXPECT_EQ(field.m_ucOffset, row.offset) << "light field " << index;
        EXPECT_EQ(field.m_ucType, row.type) << "light field " << index;
        EXPECT_EQ(field.m_ucDataBits, row.dataBits) << "light field " << index;
        EXPECT_EQ(field.m_ucThresholdType, TAVIK_NETMSG_THRESHOLD_ANY_CHANGE) << "light field " << index;
        EXPECT_EQ(field.m_fThreshold, 0.0f) << "light field " << index;
    }
    EXPECT_EQ(Tavik_NetMsg::Find(84, 9), nullptr) << "no other classification takes the layout";
}

// The plain destructible light has no engine layout: every machine must agree on the pairs that
// packages carry, and its updates travel whole. Its record's layout is still there for a caller that
// asks for it by name.
TEST_F(LightRecords, ThePlainDestructibleLightHasNoEngineLayoutButItsRecordCanBeRegistered) {
    EXPECT_FALSE(Tavik_Entity_System::RegisterUpdateMessage(84, 9));
    EXPECT_EQ(Tavik_NetMsg::Find(84, 9), nullptr);
    // Calling the record's own function goes round the entity system's choice of pairs. That it
    // succeeds shows the refusal above comes from the entity system and not from the record.
    ASSERT_TRUE(Tavik_Message_DestructibleLight_ClientUpdate::RegisterFields(84, 9));
    const Tavik_NetMsg* const layout = Tavik_NetMsg::Find(84, 9);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->GetDataSize(), 120);
    EXPECT_TRUE(layout->IsRegistrationEnded());
    EXPECT_EQ(Tavik_NetMsg::Find(84, 17), nullptr) << "the advanced light's pair is registered on its own";
}

// The chosen floats are all exact in binary, so plain equality is enough after the trip through
// bytes. Each differs from the others, so a value written at a neighbour's offset would be
// noticed.
TEST_F(LightRecords, TheUpdateLaysItsFieldsOutAtTheirOffsets) {
    Update update;
    update.m_xPhysical.m_fHealth = 12.0f;
    update.m_fRange = 2.5f;
    // The middle colour component is expected at 72, which places the three components at 68, 72
    // and 76, between the range at 64 and the brightness at 80.
    update.m_afColour[1] = 64.0f;
    update.m_fBrightness = 3.0f;
    update.m_xPhotonBox.maxZ = -7.0f;
    update.m_fCoronaSize = 0.125f;
    update.m_uCoronaTextureHash = 0x0BADCAFEu;
    update.m_ucLightFlags = Update::kLightHasCorona | Update::kLightNotOnLevelGeometry;
    update.m_ucAdvancedFlags = Update::kAdvancedActive;
    // Four guard bytes follow the record, and the writer is told only of the first 120. The 0xEE
    // filling also shows which bytes the writer really stores, since an untouched byte keeps that
    // value.
    Bytes data(Update::kDataSize + 4, 0xEE);
    Tavik_DataWriter writer(data.data(), Update::kDataSize);
    ASSERT_TRUE(update.Write(writer));
    EXPECT_EQ(writer.BytesLeft(), 0u);
    EXPECT_EQ(Tavik_BigEndian::ReadFloat(data.data() + 28), 12.0f);
    EXPECT_EQ(Tavik_BigEndian::ReadFloat(data.data() + 64), 2.5f);
    EXPECT_EQ(Tavik_BigEndian::ReadFloat(data.data() + 72), 64.0f);
    EXPECT_EQ(Tavik_BigEndian::ReadFloat(data.data() + 80), 3.0f);
    EXPECT_EQ(Tavik_BigEndian::ReadFloat(data.data() + 104), -7.0f);
    EXPECT_EQ(Tavik_BigEndian::ReadFloat(data.data() + 108), 0.125f);
    EXPECT_EQ(Tavik_BigEndian::ReadU32(data.data() + 112), 0x0BADCAFEu);
    // The two light flags combine to 0x90 in a single byte, and the advanced flags follow in a
    // byte of their own at 117.
    EXPECT_EQ(data[116], 0x90);
    EXPECT_EQ(data[117], 0x80);
    // The last two bytes are no replicated fields, yet the writer must store zeros in them: the
    // buffer held 0xEE beforehand, so skipped bytes would show up here.
    EXPECT_EQ(data[118], 0x00);
    EXPECT_EQ(data[119], 0x00);
    EXPECT_EQ(data[120], 0xEE) << "nothing past the record";

    Update read;
    Tavik_DataReader reader(data.data(), Update::kDataSize);
    ASSERT_TRUE(read.Read(reader));
    // The whole box is compared, although only one of its sides was set, so sides read in the
    // wrong order would also fail.
    EXPECT_EQ(read.m_xPhotonBox, update.m_xPhotonBox);
    EXPECT_EQ(read.m_uCoronaTextureHash, update.m_uCoronaTextureHash);
    EXPECT_EQ(read.m_ucAdvancedFlags, update.m_ucAdvancedFlags);
}

// The offsets add up in sequence: 120 bytes of update, 18 floats up to 192, 10 more up to 232, the
// parent GUID, three offset floats from 236, the marker hash at 248 and the flags at 252, which
// ends the record at 256.
TEST_F(LightRecords, TheCreateRecordFollowsTheUpdateWithTheAdvancedFields) {
    Tavik_Msg_AdvancedLightCreate record;
    record.m_xUpdate.m_fRange = 4.0f;
    record.m_xSettings.m_fOffTimeMin = 0.5f;
    record.m_xSettings.m_afSecondColour[2] = 17.0f;
    record.m_xSettings.m_fColourHoldAtFirstB = 6.0f;
    record.m_xSettings.m_fFirstRange = 3.0f;
    record.m_xSettings.m_fRangeHoldAtSecondB = 9.0f;
    record.m_uParentGuid = 4242;
    record.m_xOffset = {1.0f, 2.0f, 3.0f};
    record.m_uParentMarkerHash = 0x11223344u;
    record.m_uAdvancedFlags = 0xA0000000u;
    Bytes data(Tavik_Msg_AdvancedLightCreate::kDataSize);
    Tavik_DataWriter writer(data.data(), static_cast<uint32_t>(data.size()));
    ASSERT_TRUE(record.Write(writer));
    EXPECT_EQ(writer.BytesLeft(), 0u);
    // The update is embedded at the very start, so the range keeps the offset of 64 that it has in
    // a record sent alone.
    EXPECT_EQ(Tavik_BigEndian::ReadFloat(data.data() + 64), 4.0f);
    EXPECT_EQ(Tavik_BigEndian::ReadFloat(data.data() + 120), 0.5f);
    // Component 2 of the second colour sits at 156, so that colour begins at 148.
    EXPECT_EQ(Tavik_BigEndian::ReadFloat(data.data() + 156), 17.0f);
    EXPECT_EQ(Tavik_BigEndian::ReadFloat(data.data() + 188), 6.0f) << "the last of the first 18 floats";
    EXPECT_EQ(Tavik_BigEndian::ReadFloat(data.data() + 192), 3.0f);
    EXPECT_EQ(Tavik_BigEndian::ReadFloat(data.data() + 228), 9.0f);
    EXPECT_EQ(Tavik_BigEndian::ReadU32(data.data() + 232), 4242u);
    // The third component of the parent offset: 236 plus two floats of four bytes.
    EXPECT_EQ(Tavik_BigEndian::ReadFloat(data.data() + 244), 3.0f);
    EXPECT_EQ(Tavik_BigEndian::ReadU32(data.data() + 248), 0x11223344u);
    EXPECT_EQ(Tavik_BigEndian::ReadU32(data.data() + 252), 0xA0000000u);

    Tavik_Msg_AdvancedLightCreate read;
    Tavik_DataReader reader(data.data(), static_cast<uint32_t>(data.size()));
    ASSERT_TRUE(read.Read(reader));
    EXPECT_EQ(read.m_xSettings.m_fRangeHoldAtSecondB, 9.0f);
    EXPECT_EQ(read.m_uAdvancedFlags, 0xA0000000u);
}

TEST_F(LightRecords, RecordsCutShortAreRefusedAndLeftAtTheirDefaults) {
    Update update;
    update.m_fRange = 99.0f;
    Bytes updateData(Update::kDataSize);
    Tavik_DataWriter updateWriter(updateData.data(), static_cast<uint32_t>(updateData.size()));
    ASSERT_TRUE(update.Write(updateWriter));
    Update shortUpdate;
    // The preset 5 differs both from the 99 in the data and from the default of 8. Reading back 8
    // therefore proves two things at once: nothing was taken from the data, and the old value was
    // reset, not kept.
    shortUpdate.m_fRange = 5.0f;
    // Only the last byte is withheld, and it is one of the two zero bytes after the fields. Every
    // field is present, yet the record must still be refused.
    Tavik_DataReader updateReader(updateData.data(), Update::kDataSize - 1);
    EXPECT_FALSE(shortUpdate.Read(updateReader));
    EXPECT_EQ(shortUpdate.m_fRange, 8.0f);
    EXPECT_EQ(shortUpdate.m_xPhysical.m_fHealth, 0.0f);

    Tavik_Msg_AdvancedLightCreate record;
    record.m_uParentGuid = 77;
    Bytes createData(Tavik_Msg_AdvancedLightCreate::kDataSize);
    Tavik_DataWriter createWriter(createData.data(), static_cast<uint32_t>(createData.size()));
    ASSERT_TRUE(record.Write(createWriter));
    Tavik_Msg_AdvancedLightCreate shortRecord;
    Tavik_DataReader createReader(createData.data(), Tavik_Msg_AdvancedLightCreate::kDataSize - 1);
    EXPECT_FALSE(shortRecord.Read(createReader));
    // 999 is the default parent GUID. The 77 stored in the bytes must not come through, even
    // though the missing byte lies far behind it.
    EXPECT_EQ(shortRecord.m_uParentGuid, 999u);

    // A writer without room fails rather than writing past its end.
    Bytes small(Update::kDataSize - 1);
    // The buffer really is one byte smaller, so a writer that ignored its limit would run off the
    // end of the vector.
    Tavik_DataWriter smallWriter(small.data(), static_cast<uint32_t>(small.size()));
    EXPECT_FALSE(update.Write(smallWriter));
}

}  // namespace
}  // namespace Tavik_Message_AdvancedLight_ClientUpdate_test_scope
}  // namespace entity_test
