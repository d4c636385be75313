// The EMP soldier's client half: its zap message (whole or none), the quarter-second zap that a missing
// target leaves drawing nothing, a death taken once, and an update that cannot make it crouch.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "game/actors/KX_ClientActor_EMP.h"
#include "game/actors/KX_Message_Actor_ClientUpdate.h"
#include "game/actors/KX_Msg_ActorEvents.h"
#include "tests/game/actors/HumanWorldSupport.h"

namespace {
namespace KX_ClientActor_EMP_test_scope {

constexpr uint32_t kGuid = 6700;
const char* const kSkinName = "emp_test";

class EMPWorld : public human_world::HumanWorldTest {
protected:
    void SetUp() override {
        HumanWorldTest::SetUp();
        ASSERT_NE(actor_world::MakeOneBoneSkin(kSkinName), nullptr);
        Tavik_Entity_System::NextClientGuid = kGuid;
        m_pxEMP = new KX_ClientActor_EMP();
        m_pxEMP->Initialise(Tavik_Vector_3(0.0f, 0.0f, 0.0f), 0.0f, 100.0f, Tavik_GetHashID(kSkinName));
    }
    void TearDown() override {
        delete m_pxEMP;
        HumanWorldTest::TearDown();
    }

    bool Deliver(uint16_t id, const std::vector<uint8_t>& data) {
        Tavik_Message* const message = Tavik_Network::CreateMessage(id, static_cast<uint32_t>(data.size()), 0, nullptr);
        EXPECT_NE(message, nullptr);
        for (size_t index = 0; index < data.size(); ++index) {
            message->m_pData[index] = data[index];
        }
        message->m_uSource = kGuid;
        message->m_fTime = 1.0f;
        const bool handled = m_pxEMP->HandleMessage(message);
        Tavik_Network::DestroyMessage(message);
        return handled;
    }

    template <class Payload>
    static std::vector<uint8_t> Encode(const Payload& payload) {
        std::vector<uint8_t> bytes(Payload::kDataSize, 0);
        Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        EXPECT_TRUE(payload.Write(writer));
        return bytes;
    }

    KX_ClientActor_EMP* m_pxEMP = nullptr;
};

TEST_F(EMPWorld, AZapAtAMissingTargetRunsItsQuarterSecondAndDrawsNothing) {
    // A zap message cut short is none.
    EXPECT_TRUE(Deliver(KX_ClientActor_EMP::kMessageZap, {0, 0, 0x1A}));
    EXPECT_EQ(m_pxEMP->GetZapTimer(), 0.0f);
    EXPECT_TRUE(Deliver(KX_ClientActor_EMP::kMessageZap, {0, 0, 0x1A, 0x2B}));
    EXPECT_EQ(m_pxEMP->GetZapTimer(), 0.25f);
    EXPECT_EQ(m_pxEMP->GetZapTarget(), 0x1A2Bu);
    Frame(*m_pxEMP, 0.1f);
    EXPECT_FLOAT_EQ(m_pxEMP->GetZapTimer(), 0.15f);
    EXPECT_EQ(m_pxEMP->GetZapSound(), -1);
    EXPECT_EQ(m_pxEMP->GetSparkEffect(), 0u);
    Frame(*m_pxEMP, 0.2f);
    Frame(*m_pxEMP, 0.1f);
    EXPECT_LE(m_pxEMP->GetZapTimer(), 0.0f);
    EXPECT_EQ(m_pxEMP->GetZapSound(), -1);
}

TEST_F(EMPWorld, NamedHostileAndNeverCrouched) {
    EXPECT_EQ(m_pxEMP->GetBlipColour(), 0xFFFF4040u);
    EXPECT_TRUE(m_pxEMP->IsHostile(1000));
    KX_Message_Actor_ClientUpdate update;
    update.m_fHealth = 100.0f;
    update.m_xAnimFlags.AddFlag(0);
    update.m_usFlags = 0x0080;
    Deliver(KX_Message_Actor_ClientUpdate::kMessageID, Encode(update));
    EXPECT_FALSE(m_pxEMP->IsCrouched());
    // Its position without the device marker is where it stands.
    Tavik_Vector_3 device{9.0f, 9.0f, 9.0f};
    m_pxEMP->GetEMPPosition(device);
    EXPECT_EQ(device.x, m_pxEMP->GetCurrentPosition().x);

    KX_Msg_Actor_Death death;
    death.m_uWeapon = 3;
    EXPECT_TRUE(Deliver(KX_Msg_Actor_Death::kMessageID, Encode(death)));
    EXPECT_TRUE(m_pxEMP->IsActorDead());
    // A second death changes nothing.
    EXPECT_TRUE(Deliver(KX_Msg_Actor_Death::kMessageID, Encode(death)));
    EXPECT_TRUE(m_pxEMP->IsActorDead());
}

}  // namespace KX_ClientActor_EMP_test_scope
}  // namespace
