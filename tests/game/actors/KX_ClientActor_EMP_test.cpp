// The EMP soldier's client half: its zap message (whole or none), the quarter-second zap that a missing
// target leaves drawing nothing, the arc and crackle at a real target, a death taken once, an update that
// cannot make it crouch, the device charging with its rising hum and discharging, and a soldier destroyed
// mid-zap leaving nothing behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Tavik_AnimTable_System.h"
#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/fx/Tavik_PFX_Record.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "game/actors/KX_ClientActor_EMP.h"
#include "game/actors/KX_Message_Actor_ClientUpdate.h"
#include "game/actors/KX_Msg_ActorEvents.h"
#include "game/fx/KX_ElectricArc_System.h"
#include "tests/engine/sound/SoundSystemFixture.h"
#include "tests/game/actors/HumanWorldSupport.h"

namespace {
namespace KX_ClientActor_EMP_test_scope {

constexpr uint32_t kGuid = 6700;
const char* const kSkinName = "emp_test";

using sound_test::SS;

// An EMP soldier that stands still or moves as the test says.
class MovableEMP : public KX_ClientActor_EMP {
public:
    void GetCurrentVelocity(Tavik_Vector_3& velocity) const override { velocity = m_xVelocity; }
    void SetFlag(uint32_t flag, bool set) {
        if (set) {
            GetAnimFlags().AddFlag(flag);
        } else {
            GetAnimFlags().ClearFlag(flag);
        }
    }
    Tavik_Vector_3 m_xVelocity{0.0f, 0.0f, 0.0f};
};

std::string PrimaryClip(uint32_t anim) { return "emp_p" + std::to_string(anim); }

class EMPWorld : public human_world::HumanWorldTest {
protected:
    void SetUp() override {
        HumanWorldTest::SetUp();
        Tavik_FileAccess::Initialise();
        SS::Initialise();
        for (const Tavik_Sound_ID id : {KX_ClientActor_EMP::kChargeSound, KX_ClientActor_EMP::kZapSound}) {
            ASSERT_TRUE(sound_test::LoadSample(id, ("emp" + std::to_string(id) + ".wav").c_str()));
        }
        // The body with a right hand 0.5 out and the device 1.0 up, the device's model and its two clips,
        // and an anim table of the soldier's own few anims. The charge anim lasts a second and
        // discharges half-way.
        ASSERT_NE(actor_world::MakeOneBoneSkin(kSkinName, {{"hand_right", {0.5f, -1.0f, 0.0f}}, {"emp", {0.0f, -1.0f, -0.3f}}}),
                  nullptr);
        ASSERT_EQ(Tavik_GetHashID("emp"), KX_ClientActor_EMP::kDeviceMarker);
        ASSERT_NE(actor_world::MakeOneBoneSkin("emp"), nullptr);
        // Clips that leave the bone where the skin has it.
        const animation_play_test::ClipKeys atRest{0.0f, Tavik_Quat()};
        MakeClip("emp_rest", 1.0f, 0.0f, 1, atRest);
        MakeClip("emp_shoot", 1.0f, 0.0f, 1, atRest);
        Tavik_AnimTable* const table = Tavik_AnimTable_System::s_xHandler.AddNewTable(Tavik_GetHashID(kSkinName), 10, 10);
        ASSERT_NE(table, nullptr);
        ASSERT_TRUE(table->EnsureStateGrid(0));
        for (const uint32_t anim : {0u, 1u, 2u, 5u, 7u}) {
            Tavik_Hierarchy_Anim* const clip = MakeClip(PrimaryClip(anim).c_str(), 1.0f, 0.0f, 1, atRest);
            ASSERT_NE(clip, nullptr);
            if (anim == KX_ClientActor_EMP::kChargeAnim) {
                SetEventFlags(*clip, {{KX_ClientActor_EMP::kDischargeFrameFlag, 0.5f, 0.6f}});
            }
            table->SetEntry(0, anim, 0, Tavik_GetHashID(PrimaryClip(anim).c_str()));
        }
        table->m_uNumStates = 1;
        Tavik_Entity_System::NextClientGuid = kGuid;
        m_pxEMP = new MovableEMP();
        m_pxEMP->Initialise(Tavik_Vector_3(0.0f, 0.0f, 0.0f), 0.0f, 100.0f, Tavik_GetHashID(kSkinName));
        m_pxEMP->SetInvisibleFlag(false);
    }
    void TearDown() override {
        delete m_pxEMP;
        HumanWorldTest::TearDown();
        KX_ElectricArc_System::Shutdown();
        SS::Shutdown();
        Tavik_FileAccess::Shutdown();
    }
    void AfterWorldStopped() override { Tavik_AnimTable_System::s_xHandler.ReleaseAll(); }

    // Poses the body as the frame before drew it, so its markers can be found.
    void Pose() {
        m_pxEMP->GetPosableAnimation()->Update(m_pxEMP->GetCurrentPosition(), m_pxEMP->GetBodyOrientation(), -1.0f,
                                               0x03000000u);
    }

    static float Pitch(int32_t handle) { return SS::GetActiveSound(handle)->m_fPitch; }
    static float Volume(int32_t handle) { return SS::GetActiveSound(handle)->m_fVolume; }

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

    MovableEMP* m_pxEMP = nullptr;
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
    // Without a pose to find the device's marker in, its discharge point is where the soldier stands.
    Tavik_Vector_3 device{9.0f, 9.0f, 9.0f};
    m_pxEMP->GetEMPPosition(device);
    EXPECT_EQ(device.y, m_pxEMP->GetCurrentPosition().y);

    KX_Msg_Actor_Death death;
    death.m_uWeapon = 3;
    EXPECT_TRUE(Deliver(KX_Msg_Actor_Death::kMessageID, Encode(death)));
    EXPECT_TRUE(m_pxEMP->IsActorDead());
    // A second death changes nothing.
    EXPECT_TRUE(Deliver(KX_Msg_Actor_Death::kMessageID, Encode(death)));
    EXPECT_TRUE(m_pxEMP->IsActorDead());
}

TEST_F(EMPWorld, TheDeviceChargesWithARisingHumAndDischarges) {
    Tavik_Animation* const device = m_pxEMP->GetDeviceAnimation();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetPrimaryAnimHashID(), KX_ClientActor_EMP::kDeviceRestAnim);

    m_pxEMP->SetFlag(KX_ClientActor_EMP::kFlagDefend, true);
    Tavik_PFX_Record::Reset();
    Frame(*m_pxEMP, 0.0f);
    EXPECT_EQ(m_pxEMP->GetPrimaryAnim(), KX_ClientActor_EMP::kChargeAnim);
    EXPECT_EQ(device->GetPrimaryAnimHashID(), KX_ClientActor_EMP::kDeviceShootAnim);
    // The glow is asked for at the device, pointing down.
    ASSERT_EQ(Tavik_PFX_Record::CountHeld(Tavik_PFX_Record::Kind::Effect, KX_ClientActor_EMP::kChargeTemplate), 1u);
    const Tavik_PFX_Record::Entry* const glow = Tavik_PFX_Record::GetRecent(0);
    EXPECT_EQ(glow->xDirection.y, -1.0f);
    EXPECT_EQ(glow->uFlags, 0x8F);
    const int32_t hum = m_pxEMP->GetChargeSound();
    ASSERT_NE(hum, -1);
    EXPECT_EQ(SS::GetSoundID(hum), KX_ClientActor_EMP::kChargeSound);
    // At the start of the charge anim the hum is low and quiet ...
    EXPECT_NEAR(Pitch(hum), 0.9f, 1e-5f);
    EXPECT_NEAR(Volume(hum), 0.6f, 1e-5f);
    // ... and it rises with the anim's progress toward 2.5 and 0.9 at its end.
    Frame(*m_pxEMP, 0.4f);
    Frame(*m_pxEMP, 0.0f);
    const float progress = m_pxEMP->GetPosableAnimation()->GetPrimaryStatus()->GetTime();
    EXPECT_NEAR(progress, 0.4f, 1e-4f);
    EXPECT_NEAR(Pitch(hum), 0.9f + 1.6f * progress, 1e-4f);
    EXPECT_NEAR(Volume(hum), 0.6f + 0.3f * progress, 1e-4f);
    EXPECT_EQ(m_pxEMP->GetChargeSound(), hum);

    // Half-way the anim discharges the device: the hum stops; the anim plays on.
    Frame(*m_pxEMP, 0.15f);
    Frame(*m_pxEMP, 0.0f);
    EXPECT_EQ(m_pxEMP->GetChargeSound(), -1);
    EXPECT_EQ(SS::GetActiveSound(hum), nullptr);
    EXPECT_EQ(m_pxEMP->GetPrimaryAnim(), KX_ClientActor_EMP::kChargeAnim);

    // With the flag gone it stands at rest with the device at rest.
    m_pxEMP->SetFlag(KX_ClientActor_EMP::kFlagDefend, false);
    Frame(*m_pxEMP, 0.0f);
    EXPECT_EQ(m_pxEMP->GetPrimaryAnim(), 0u);
    EXPECT_EQ(device->GetPrimaryAnimHashID(), KX_ClientActor_EMP::kDeviceRestAnim);
}

TEST_F(EMPWorld, MovingWhileChargingEndsTheHum) {
    m_pxEMP->SetFlag(KX_ClientActor_EMP::kFlagDefend, true);
    Frame(*m_pxEMP, 0.0f);
    const int32_t hum = m_pxEMP->GetChargeSound();
    ASSERT_NE(hum, -1);
    m_pxEMP->m_xVelocity = Tavik_Vector_3{3.0f, 0.0f, 0.0f};
    Frame(*m_pxEMP, 0.1f);
    EXPECT_NE(m_pxEMP->GetPrimaryAnim(), KX_ClientActor_EMP::kChargeAnim);
    EXPECT_EQ(m_pxEMP->GetChargeSound(), -1);
    EXPECT_EQ(SS::GetActiveSound(hum), nullptr);
}

TEST_F(EMPWorld, AZapDrawsAnArcFromTheHandToTheTargetForAQuarterSecond) {
    Tavik_Entity_System::NextClientGuid = kGuid + 1;
    auto* const target = new KX_ClientActor_EMP();
    target->Initialise(Tavik_Vector_3(5.0f, 0.0f, 0.0f), 0.0f, 100.0f, Tavik_GetHashID(kSkinName));
    EXPECT_TRUE(Deliver(KX_ClientActor_EMP::kMessageZap, {0, 0, 0x1A, 0x2D}));
    Pose();
    // The device discharges 0.7 below its marker.
    Tavik_Vector_3 device;
    m_pxEMP->GetEMPPosition(device);
    EXPECT_NEAR(device.y, -1.7f, 1e-5f);
    EXPECT_NEAR(device.z, -0.3f, 1e-5f);
    Frame(*m_pxEMP, 0.1f);
    ASSERT_NE(m_pxEMP->GetArc(), -1);
    const KX_SFX_ElectricArc* const arc = KX_ElectricArc_System::GetArc(m_pxEMP->GetArc());
    ASSERT_NE(arc, nullptr);
    // From 0.3 beyond the right hand along its own x axis, to the target's aim point.
    EXPECT_NEAR(arc->m_xStart.x, 0.8f, 1e-5f);
    EXPECT_NEAR(arc->m_xStart.y, -1.0f, 1e-5f);
    Tavik_Vector_3 aim;
    target->GetAutoTargetPosition(aim, 0);
    EXPECT_NEAR(arc->m_xEnd.x, aim.x, 1e-5f);
    const int32_t crackle = m_pxEMP->GetZapSound();
    ASSERT_NE(crackle, -1);
    EXPECT_EQ(SS::GetSoundID(crackle), KX_ClientActor_EMP::kZapSound);
    EXPECT_NEAR(SS::GetActiveSound(crackle)->m_xPosition.x, (0.8f + aim.x) * 0.5f, 1e-4f);

    // The same arc follows the target; once the time is up the arc and the crackle are gone.
    Frame(*m_pxEMP, 0.1f);
    EXPECT_EQ(KX_ElectricArc_System::GetNumberOfArcs(), 1u);
    Frame(*m_pxEMP, 0.1f);
    Frame(*m_pxEMP, 0.1f);
    EXPECT_EQ(m_pxEMP->GetArc(), -1);
    EXPECT_EQ(KX_ElectricArc_System::GetNumberOfArcs(), 0u);
    EXPECT_EQ(m_pxEMP->GetZapSound(), -1);
    EXPECT_EQ(SS::GetActiveSound(crackle), nullptr);
    delete target;
}

TEST_F(EMPWorld, DestroyedMidZapAndMidChargeItLeavesNothingLive) {
    Tavik_Entity_System::NextClientGuid = kGuid + 1;
    auto* const target = new KX_ClientActor_EMP();
    target->Initialise(Tavik_Vector_3(5.0f, 0.0f, 0.0f), 0.0f, 100.0f, Tavik_GetHashID(kSkinName));
    m_pxEMP->SetFlag(KX_ClientActor_EMP::kFlagDefend, true);
    EXPECT_TRUE(Deliver(KX_ClientActor_EMP::kMessageZap, {0, 0, 0x1A, 0x2D}));
    Frame(*m_pxEMP, 0.1f);
    const int32_t hum = m_pxEMP->GetChargeSound();
    const int32_t crackle = m_pxEMP->GetZapSound();
    ASSERT_NE(hum, -1);
    ASSERT_NE(crackle, -1);
    ASSERT_EQ(KX_ElectricArc_System::GetNumberOfArcs(), 1u);
    delete m_pxEMP;
    m_pxEMP = nullptr;
    EXPECT_EQ(KX_ElectricArc_System::GetNumberOfArcs(), 0u);
    EXPECT_EQ(SS::GetActiveSound(hum), nullptr);
    EXPECT_EQ(SS::GetActiveSound(crackle), nullptr);
    delete target;
}

TEST_F(EMPWorld, ItsOwnHitAndMeleeLayers) {
    EXPECT_EQ(m_pxEMP->GetNumSecondaryHitAnims(), 2);
    EXPECT_EQ(m_pxEMP->GetSecondaryHitAnim(0), 1u);
    EXPECT_EQ(m_pxEMP->GetSecondaryHitAnim(1), 2u);
    EXPECT_EQ(m_pxEMP->GetSecondaryHitAnim(2), 3u);
    EXPECT_EQ(m_pxEMP->GetNumSecondaryMeleeAnims(), 1);
    EXPECT_EQ(m_pxEMP->GetSecondaryMeleeAnim(1), 4u);
}

}  // namespace KX_ClientActor_EMP_test_scope
}  // namespace
