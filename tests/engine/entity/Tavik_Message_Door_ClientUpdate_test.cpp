// The records that append one word to the physical-object update: the door's (message 84 with
// classification 19, the state in three bits) and the pickup's (message 111 with any classification),
// their registration by the entity system, and the door's create record with its nine sounds.
#include "engine/entity/Tavik_Message_Door_ClientUpdate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/entity/Tavik_Message_PickupObject_ClientUpdate.h"
#include "engine/net/Tavik_NetMsg.h"
#include "tests/engine/entity/Tavik_EntityTestSupport.h"

namespace entity_test {
namespace Tavik_Message_Door_ClientUpdate_test_scope {
namespace {

using Bytes = std::vector<uint8_t>;

// Shared base for the plain tests here and for the parameterised layout suite below, which adds
// its table row to the same world.
class AppendedUpdates : public UpdateLayoutWorld {};

// One message and classification pair, with the type and packed width expected for its appended
// word. What the records have in common, such as the size of 68 and the offset of 64, is written
// into the test itself.
struct LayoutCase {
    const char* name;
    uint16_t id;
    // The pickup's layout is accepted for unrelated classifications, so the table tries a small
    // one and one with the top bit set, 0x8031.
    uint16_t classification;
    uint8_t type;
    uint8_t packedBits;
};

const LayoutCase kLayoutCases[] = {
    {"DoorState", 84, 19, TAVIK_NETMSG_FIELD_UINT_BITS, 3},
    {"PickupWord", 111, 5, TAVIK_NETMSG_FIELD_INT32, 32},
    {"PickupWordOfAGameClass", 111, 0x8031, TAVIK_NETMSG_FIELD_INT32, 32},
};

class AppendedUpdateLayouts : public AppendedUpdates, public ::testing::WithParamInterface<LayoutCase> {};

// Runs once for each table row. The record is the 64 bytes of the physical object and one
// four-byte word, 68 bytes in all.
TEST_P(AppendedUpdateLayouts, AreThePhysicalFieldsThenOneWordSentOnAnyChange) {
    const LayoutCase& row = GetParam();
    ASSERT_TRUE(Tavik_Entity_System::RegisterUpdateMessage(row.id, row.classification));
    const Tavik_NetMsg* const layout = Tavik_NetMsg::Find(row.id, row.classification);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->GetDataSize(), 68);
    EXPECT_TRUE(layout->IsRegistrationEnded());
    // Eleven physical fields and the word, so the word is field 11. The check is fatal because
    // that index is used below.
    ASSERT_EQ(layout->GetNumFields(), 12u);
    EXPECT_EQ(layout->GetField(0).m_ucOffset, 0) << "the physical-object fields come first";
    EXPECT_EQ(layout->GetField(10).m_ucOffset, 62);
    const Tavik_NetMsg_Field& word = layout->GetField(11);
    EXPECT_EQ(word.m_ucOffset, 64);
    EXPECT_EQ(word.m_ucType, row.type);
    // The door's word takes 32 bits in the record but is packed into three, which can hold 0 to 7.
    // The closing state, 5, fits. The pickup's word keeps all 32 bits.
    EXPECT_EQ(word.m_ucPackedBits, row.packedBits);
    EXPECT_EQ(word.m_ucThresholdType, TAVIK_NETMSG_THRESHOLD_ANY_CHANGE);

    uint8_t lastSent[68] = {};
    uint8_t current[68] = {};
    // Two zeroed records are equal, so even the any-change rule reports nothing to send.
    EXPECT_FALSE(word.HasChanged(current, lastSent));
    // The records hold big-endian words, so the 5 lands in byte 67. It also fits the door's three
    // bits, which lets one value serve all the rows.
    Tavik_BigEndian::WriteU32(current + 64, 5);
    EXPECT_TRUE(word.HasChanged(current, lastSent));
}

INSTANTIATE_TEST_SUITE_P(Records, AppendedUpdateLayouts, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each call changes one half of the door's pair, so a match on the message alone or on the
// classification alone would be caught.
TEST_F(AppendedUpdates, OnlyTheDoorsClassificationTakesTheDoorLayout) {
    EXPECT_FALSE(Tavik_Entity_System::RegisterUpdateMessage(84, 18));
    EXPECT_FALSE(Tavik_Entity_System::RegisterUpdateMessage(85, 19));
}

// Each record written and read back through the bounded views, and refused one byte short.
template <class Record>
void ExpectRoundTripAndShortRefusal(const Record& record, uint32_t size) {
    // The fatal checks return from this helper only, not from the test that called it, so the
    // caller goes on to its next record after a failure.
    Bytes bytes(size);
    Tavik_DataWriter writer(bytes.data(), size);
    ASSERT_TRUE(record.Write(writer));
    EXPECT_EQ(writer.BytesLeft(), 0u);
    Tavik_DataWriter tooSmall(bytes.data(), size - 1);
    EXPECT_FALSE(record.Write(tooSmall));

    Record copy;
    Tavik_DataReader reader(bytes.data(), size);
    ASSERT_TRUE(copy.Read(reader));
    // The copy is compared by writing it out again, so the record type needs no equality operator.
    // Any field that the reader drops or misplaces changes the second set of bytes.
    Bytes again(size);
    Tavik_DataWriter rewriter(again.data(), size);
    ASSERT_TRUE(copy.Write(rewriter));
    EXPECT_EQ(again, bytes);

    Tavik_DataReader shortReader(bytes.data(), size - 1);
    // The defaults are checked in the same way: a fresh record and the refused one are both
    // written out, and their bytes must match. A reader that kept the fields it had already filled
    // would differ here.
    Record refused;
    EXPECT_FALSE(refused.Read(shortReader));
    Bytes defaults(size);
    Tavik_DataWriter defaultWriter(defaults.data(), size);
    ASSERT_TRUE(Record().Write(defaultWriter));
    Bytes left(size);
    Tavik_DataWriter leftWriter(left.data(), size);
    ASSERT_TRUE(refused.Write(leftWriter));
    EXPECT_EQ(left, defaults) << "a refused read leaves the defaults";
}

TEST_F(AppendedUpdates, RecordsAreWrittenAndReadFieldByField) {
    Tavik_Message_Door_ClientUpdate update;
    update.m_xPhysical.m_fHealth = 12.0f;
    update.m_xPhysical.m_uModelHash = 0xABCD;
    update.m_uState = TAVIK_DOOR_CLOSING;
    // The round trip alone would accept a field that is written and read at the same wrong offset,
    // so fixed offsets are checked separately afterwards.
    ExpectRoundTripAndShortRefusal(update, Tavik_Message_Door_ClientUpdate::kDataSize);

    Bytes bytes(68);
    Tavik_DataWriter writer(bytes.data(), 68);
    ASSERT_TRUE(update.Write(writer));
    EXPECT_EQ(Tavik_BigEndian::ReadU32(bytes.data() + 64), 5u) << "the state is the word at 64";

    Tavik_Msg_DoorCreate create;
    create.m_xUpdate = update;
    // The sounds get 100 to 108, one value per slot, so swapped slots would show. Nine words after
    // the 68 bytes of update make 104 bytes, with the last sound at 68 + 8 * 4 = 100.
    for (uint32_t index = 0; index < Tavik_Msg_DoorCreate::kSoundCount; ++index) {
        create.m_auSounds[index] = 100 + index;
    }
    ExpectRoundTripAndShortRefusal(create, Tavik_Msg_DoorCreate::kDataSize);
    Bytes created(104);
    Tavik_DataWriter createWriter(created.data(), 104);
    ASSERT_TRUE(create.Write(createWriter));
    EXPECT_EQ(Tavik_BigEndian::ReadU32(created.data() + 64), 5u);
    EXPECT_EQ(Tavik_BigEndian::ReadU32(created.data() + 68), 100u);
    EXPECT_EQ(Tavik_BigEndian::ReadU32(created.data() + 100), 108u);

    Tavik_Message_PickupObject_ClientUpdate pickup;
    pickup.m_xPhysical.m_fHealth = 3.0f;
    // The four bytes all differ and the top bit is set, so a lost byte or a narrowed value would
    // alter the rewritten record.
    pickup.m_uValue = 0xDEADBEEF;
    ExpectRoundTripAndShortRefusal(pickup, Tavik_Message_PickupObject_ClientUpdate::kDataSize);
}

}  // namespace
}  // namespace Tavik_Message_Door_ClientUpdate_test_scope
}  // namespace entity_test
