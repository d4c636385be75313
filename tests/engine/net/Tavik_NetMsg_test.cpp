#include "engine/net/Tavik_NetMsg.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Tavik_BigEndian.h"
#include "engine/net/Tavik_BitUnpacker.h"
#include "engine/net/Tavik_NetMsg_System.h"
#include "tools/lib/UpdatePackageWriter.h"

namespace {
namespace Tavik_NetMsg_test_scope {

using tools::Byte;

using BE = Tavik_BigEndian;

class Tavik_NetMsgTest : public testing::Test {
protected:
    void TearDown() override { Tavik_NetMsg::DestroyAll(); }
};

TEST_F(Tavik_NetMsgTest, RepeatedFieldsFollowEachOther) {
    Tavik_NetMsg* pxNetMsg = new Tavik_NetMsg(84, 7, 8, 64);
    ASSERT_TRUE(pxNetMsg->RegisterField("pos", TAVIK_NETMSG_FIELD_VECTOR, 0, 96, 1, 2, 0.5f));
    ASSERT_TRUE(pxNetMsg->RegisterField("words", TAVIK_NETMSG_FIELD_INT32, 24, 32, 4, 1, 0.0f));
    pxNetMsg->EndRegistration();
    ASSERT_EQ(pxNetMsg->GetNumFields(), 5u);
    for (uint32_t uIndex = 0; uIndex < 4; ++uIndex) {
        EXPECT_EQ(pxNetMsg->GetField(1 + uIndex).m_ucOffset, 24 + 4 * uIndex);
        EXPECT_EQ(pxNetMsg->GetField(1 + uIndex).m_ucType, TAVIK_NETMSG_FIELD_INT32);
        EXPECT_EQ(pxNetMsg->GetField(1 + uIndex).m_ucPackedBits, 32);
    }
    EXPECT_EQ(pxNetMsg->GetField(0).m_fThreshold, 0.25f);
    EXPECT_TRUE(pxNetMsg->IsRegistrationEnded());
}

TEST_F(Tavik_NetMsgTest, RegistrationStaysInsideItsArrayAndRecord) {
    Tavik_NetMsg* pxNetMsg = new Tavik_NetMsg(84, 7, 3, 16);
    // Four fields into room for three: refused whole.
    EXPECT_FALSE(pxNetMsg->RegisterField("a", TAVIK_NETMSG_FIELD_UINT8, 0, 8, 4, 1, 0.0f));
    EXPECT_EQ(pxNetMsg->GetNumFields(), 0u);
    // A vector at offset 8 would end at 20, past the 16-byte record.
    EXPECT_FALSE(pxNetMsg->RegisterField("v", TAVIK_NETMSG_FIELD_VECTOR, 8, 96, 1, 1, 0.0f));
    EXPECT_FALSE(pxNetMsg->RegisterField("t", 19, 0, 8, 1, 1, 0.0f));
    EXPECT_FALSE(pxNetMsg->RegisterIntFieldBits("b", TAVIK_NETMSG_FIELD_UINT_BITS, 0, 32, 33, 1, 1));
    EXPECT_FALSE(pxNetMsg->RegisterField("s", TAVIK_NETMSG_FIELD_WIDE_STRING, 0, 1, 1, 1, 0.0f));
    EXPECT_TRUE(pxNetMsg->RegisterField("v", TAVIK_NETMSG_FIELD_VECTOR, 4, 96, 1, 1, 0.0f));
    EXPECT_TRUE(pxNetMsg->RegisterField("a", TAVIK_NETMSG_FIELD_UINT8, 0, 8, 2, 1, 0.0f));
    EXPECT_FALSE(pxNetMsg->RegisterField("a", TAVIK_NETMSG_FIELD_UINT8, 2, 8, 1, 1, 0.0f));
    EXPECT_EQ(pxNetMsg->GetNumFields(), 3u);

    // Never more than 30 fields, whatever room was asked for: ids 30 and 31 are markers.
    Tavik_NetMsg* pxWide = new Tavik_NetMsg(84, 8, 40, 64);
    EXPECT_TRUE(pxWide->RegisterField("a", TAVIK_NETMSG_FIELD_UINT8, 0, 8, 30, 1, 0.0f));
    EXPECT_FALSE(pxWide->RegisterField("b", TAVIK_NETMSG_FIELD_UINT8, 30, 8, 1, 1, 0.0f));
}

TEST_F(Tavik_NetMsgTest, LookupTriesTheExactPairThenTheWildcard) {
    Tavik_NetMsg* pxExact = new Tavik_NetMsg(111, 9, 1, 4);
    Tavik_NetMsg* pxAny = new Tavik_NetMsg(111, 0, 1, 4);
    EXPECT_EQ(Tavik_NetMsg::Find(111, 9), pxExact);
    EXPECT_EQ(Tavik_NetMsg::Find(111, 10), pxAny);
    EXPECT_EQ(Tavik_NetMsg::Find(111, 0), pxAny);
    EXPECT_EQ(Tavik_NetMsg::Find(112, 9), nullptr);
    delete pxExact;
    EXPECT_EQ(Tavik_NetMsg::Find(111, 9), pxAny);

    // The engine's reset destroys them all.
    Tavik_NetMsg_System::Reset();
    EXPECT_EQ(Tavik_NetMsg::Find(111, 9), nullptr);
}

// A descriptor of three one-byte fields and field lists written from descriptions.
class Tavik_NetMsgUnpackTest : public Tavik_NetMsgTest {
protected:
    void SetUp() override {
        m_pxNetMsg = new Tavik_NetMsg(84, 7, 3, 3);
        m_pxNetMsg->RegisterField("a", TAVIK_NETMSG_FIELD_UINT8, 0, 8, 3, 1, 0.0f);
    }
    uint32_t Unpack(bool& malformed, bool& idle, uint32_t cutBytes = 0) {
        m_aucBytes = m_xList.Entries();
        Tavik_BitUnpacker unpacker(m_aucBytes.data(), static_cast<uint32_t>(m_aucBytes.size()) - cutBytes);
        bool refused = false;
        const uint32_t read = m_pxNetMsg->UnpackToInstance(m_aucRecord, idle, unpacker, malformed, refused);
        EXPECT_FALSE(refused) << "one-byte fields are never refused";
        return read;
    }

    Tavik_NetMsg* m_pxNetMsg = nullptr;
    tools::UpdatePackageWriter m_xList;
    std::vector<uint8_t> m_aucBytes;
    uint8_t m_aucRecord[3] = {0x11, 0x22, 0x33};
};

TEST_F(Tavik_NetMsgUnpackTest, PartialListEndsWithThirty) {
    m_xList.Field(2, {Byte(0xC2)}).Field(0, {Byte(0xC0)}).EndOfFields().PreviousIdle(true);
    bool malformed = true;
    bool idle = false;
    EXPECT_EQ(Unpack(malformed, idle), 3u);
    EXPECT_FALSE(malformed);
    EXPECT_TRUE(idle);
    EXPECT_EQ(m_aucRecord[0], 0xC0);
    EXPECT_EQ(m_aucRecord[1], 0x22);
    EXPECT_EQ(m_aucRecord[2], 0xC2);
}

TEST_F(Tavik_NetMsgUnpackTest, FullListCarriesEveryField) {
    m_xList.AllFields({Byte(0xA0), Byte(0xA1), Byte(0xA2)}).PreviousIdle(false);
    bool malformed = true;
    bool idle = true;
    EXPECT_EQ(Unpack(malformed, idle), 1u);
    EXPECT_FALSE(malformed);
    EXPECT_FALSE(idle);
    EXPECT_EQ(m_aucRecord[0], 0xA0);
    EXPECT_EQ(m_aucRecord[2], 0xA2);
}

TEST_F(Tavik_NetMsgUnpackTest, FieldIdPastTheFieldsIsMalformed) {
    m_xList.Field(3, {Byte(0xFF)}).EndOfFields().PreviousIdle(false);  // the descriptor has fields 0 to 2
    bool malformed = false;
    bool idle = false;
    Unpack(malformed, idle);
    EXPECT_TRUE(malformed);
    EXPECT_EQ(m_aucRecord[0], 0x11);
}

TEST_F(Tavik_NetMsgUnpackTest, ListCutShortIsMalformed) {
    m_xList.Field(1, {Byte(0xB1)}).Field(2, {Byte(0xB2)}).EndOfFields().PreviousIdle(false);
    bool malformed = false;
    bool idle = false;
    Unpack(malformed, idle, 2);  // the last two bytes are gone
    EXPECT_TRUE(malformed);
}

}  // namespace Tavik_NetMsg_test_scope
}  // namespace
