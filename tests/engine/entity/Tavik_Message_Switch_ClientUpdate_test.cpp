// The switch's replicated update layout: registered by the entity system for message 84 with
// classification 23 only, the physical object's eleven fields followed by the switch's two, and the
// change rules of those two.
#include "engine/entity/Tavik_Message_Switch_ClientUpdate.h"

#include <gtest/gtest.h>

#include <iterator>

#include "engine/core/Tavik_BigEndian.h"
#include "engine/net/Tavik_NetMsg.h"
#include "tests/engine/entity/Tavik_EntityTestSupport.h"

namespace entity_test {
namespace Tavik_Message_Switch_ClientUpdate_test_scope {
namespace {

// Unlike the checks on a light or a door, this table covers the physical object's eleven rows too,
// so a change to the shared fields shows up here with its exact row.
struct FieldRow {
    uint8_t offset;
    uint8_t type;
    uint8_t dataBits;
    // Differs from the data width only for health, which is a 32-bit float in the record and eight
    // bits when packed.
    uint8_t packedBits;
    // Says when a field counts as changed: on any difference, only beyond the threshold, or not on
    // changes at all but with full updates. The threshold value matters for the second kind alone.
    uint8_t thresholdType;
    float threshold;  // as the descriptor keeps it (squared for positions)
};

// The record's fields in registration order.
const FieldRow kFields[] = {
    {0, TAVIK_NETMSG_FIELD_COMPRESSED_QUAT, 128, 128, TAVIK_NETMSG_THRESHOLD_BEYOND, 0.01f},
    {16, TAVIK_NETMSG_FIELD_COMPRESSED_POSITION, 96, 96, TAVIK_NETMSG_THRESHOLD_BEYOND, 0.01f * 0.01f},
    {28, TAVIK_NETMSG_FIELD_QUANTISED_FLOAT, 32, 8, TAVIK_NETMSG_THRESHOLD_BEYOND, 1.0f},
    {32, TAVIK_NETMSG_FIELD_INT32, 32, 32, TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f},
    {36, TAVIK_NETMSG_FIELD_INT32, 32, 32, TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f},
    {40, TAVIK_NETMSG_FIELD_UINT32, 32, 32, TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f},
    {44, TAVIK_NETMSG_FIELD_FLOAT, 32, 32, TAVIK_NETMSG_THRESHOLD_FULL_UPDATES_ONLY, 0.0f},
    {48, TAVIK_NETMSG_FIELD_FLOAT, 32, 32, TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f},
    {52, TAVIK_NETMSG_FIELD_INT32, 32, 32, TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f},
    {60, TAVIK_NETMSG_FIELD_UINT16, 16, 16, TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f},
    {62, TAVIK_NETMSG_FIELD_INT8, 8, 8, TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f},
    {64, TAVIK_NETMSG_FIELD_FLOAT, 32, 32, TAVIK_NETMSG_THRESHOLD_BEYOND, 0.1f},
    {68, TAVIK_NETMSG_FIELD_INT32, 32, 32, TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f},
};

class SwitchUpdate : public UpdateLayoutWorld {};

TEST_F(SwitchUpdate, TheEntitySystemRegistersThePhysicalObjectFieldsThenTheSwitchsTwo) {
    ASSERT_TRUE(Tavik_Entity_System::RegisterUpdateMessage(84, 23));
    const Tavik_NetMsg* const layout = Tavik_NetMsg::Find(84, 23);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->GetClassification(), 23);
    EXPECT_EQ(layout->GetDataSize(), 72);
    EXPECT_TRUE(layout->IsRegistrationEnded());
    // Thirteen rows. The offsets have gaps: the word at 52 ends at 56 and the next field starts at
    // 60, so bytes 56 to 59 belong to no replicated field.
    ASSERT_EQ(layout->GetNumFields(), std::size(kFields));
    for (uint32_t index = 0; index < std::size(kFields); ++index) {
        const FieldRow& row = kFields[index];
        const Tavik_NetMsg_Field& field = layout->GetField(index);
        EXPECT_EQ(field.m_ucOffset, row.offset) << "field " << index;
        EXPECT_EQ(field.m_ucType, row.type) << "field " << index;
        EXPECT_EQ(field.m_ucDataBits, row.dataBits) << "field " << index;
        EXPECT_EQ(field.m_ucPackedBits, row.packedBits) << "field " << index;
        EXPECT_EQ(field.m_ucThresholdType, row.thresholdType) << "field " << index;
        // Compared with a tolerance of a few units in the last place because the position's
        // threshold is a product, 0.01 times 0.01, which need not round to the same float
        // everywhere.
        EXPECT_FLOAT_EQ(field.m_fThreshold, row.threshold) << "field " << index;
    }
    // Eight bits give 256 levels, so over 0 to 255 one level is one point of health, the same size
    // as the field's threshold of 1.0.
    EXPECT_EQ(layout->GetField(2).m_fMaximum, 255.0f) << "health is quantised over 0 to 255";
}

TEST_F(SwitchUpdate, OnlyClassification23TakesTheLayout) {
    EXPECT_FALSE(Tavik_Entity_System::RegisterUpdateMessage(84, 24));
    EXPECT_FALSE(Tavik_Entity_System::RegisterUpdateMessage(85, 23));
    // A refused registration must also leave no half-made layout behind for a later lookup.
    EXPECT_EQ(Tavik_NetMsg::Find(84, 24), nullptr);
}

TEST_F(SwitchUpdate, TheValueGoesOnChangesAboveATenthAndTheStateOnAnyChange) {
    // The record's own function is enough here, as only the change rules of its last two fields
    // are under test.
    ASSERT_TRUE(Tavik_Message_Switch_ClientUpdate::RegisterFields(84, 23));
    const Tavik_NetMsg* const layout = Tavik_NetMsg::Find(84, 23);
    ASSERT_NE(layout, nullptr);
    const Tavik_NetMsg_Field& value = layout->GetField(11);
    const Tavik_NetMsg_Field& state = layout->GetField(12);
    // Both buffers live through all the steps. A field that reports a change also stores the new
    // value in the last-sent record, so each step is measured from the last value sent and not
    // from zero.
    uint8_t lastSent[72] = {};
    uint8_t current[72] = {};
    // Traced from zero: 0.05 is too little, 0.1 is not above the threshold, and 0.11 is sent and
    // becomes the reference. Then 0.2 is only 0.09 away and stays, while -0.1 is 0.21 away and is
    // sent. Without the stored reference, 0.2 would have been sent.
    const struct {
        float value;
        bool sent;
    } steps[] = {{0.05f, false}, {0.1f, false}, {0.11f, true}, {0.2f, false}, {-0.1f, true}};
    for (const auto& step : steps) {
        Tavik_BigEndian::WriteFloat(current + 64, step.value);
        EXPECT_EQ(value.HasChanged(current, lastSent), step.sent) << step.value;
    }
    Tavik_BigEndian::WriteU32(current + 68, 1);
    // The first call reports the change and records it, so the same question asked again gets no.
    // A caller must therefore ask once per update and keep the answer.
    EXPECT_TRUE(state.HasChanged(current, lastSent));
    EXPECT_FALSE(state.HasChanged(current, lastSent));
}

}  // namespace
}  // namespace Tavik_Message_Switch_ClientUpdate_test_scope
}  // namespace entity_test
