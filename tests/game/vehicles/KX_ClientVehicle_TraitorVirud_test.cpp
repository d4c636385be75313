// The traitor dropship's client half: the turret's turn towards its target's bearing, its engines, the
// update that carries the gun target and places it by its own position, and a short update.
#include "game/vehicles/KX_ClientVehicle_TraitorVirud.h"

#include <gtest/gtest.h>

#include "engine/animation/Tavik_Animation.h"
#include "game/actors/KX_Animation_Posable.h"

#include <cmath>
#include <vector>

#include "engine/core/Tavik_DataWriter.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "game/core/KX_Settings.h"
#include "game/vehicles/KX_Msg_Virud.h"
#include "tests/engine/sound/SoundSystemFixture.h"
#include "tests/game/actors/ActorWorldSupport.h"

namespace {
namespace KX_ClientVehicle_TraitorVirud_test_scope {

using Traitor = KX_ClientVehicle_TraitorVirud;
using sound_test::SS;

// Make hands this to the entity system as the next client GUID before it creates the dropship.
constexpr uint32_t kGuid = 7410;
constexpr float kPi = 3.14159265f;

// SetUp loads both engine samples and starts the entity world, Make creates a dropship the test
// must delete, and ActiveUpdate with Deliver stands in for the server by writing an update into
// bytes and passing it straight to HandleMessage.
class ClientTraitor : public sound_test::SoundSystemTest {
protected:
    void SetUp() override {
        SoundSystemTest::SetUp();
        actor_world::StartEntityWorld();
        // Both engine ids play the same recording; the tests tell them apart by id, so both must
        // be loaded before an update starts them.
        for (Tavik_Sound_ID id : {1750u, 1751u}) {
            ASSERT_TRUE(sound_test::LoadSample(id, "engine.wav"));
        }
        m_fSavedStep = Tavik_Timers::s_fGameTime;
        Tavik_Timers::s_fGameTime = 0.1f;
    }
    void TearDown() override {
        Tavik_Timers::s_fGameTime = m_fSavedStep;
        actor_world::StopEntityWorld();
        SoundSystemTest::TearDown();
    }
    static Traitor* Make() {
        Tavik_Entity_System::NextClientGuid = kGuid;
        return Traitor::Create(Tavik_Vector_3(0.0f, -20.0f, 0.0f), 0.0f, 100.0f, 0x8D76F2ACu, 0);
    }
    // The server's update of an active dropship standing at the position, yawed, with the gun target.
    static std::vector<uint8_t> ActiveUpdate(const Tavik_Vector_3& position = {0.0f, -20.0f, 0.0f}, float yaw = 0.0f,
                                             uint32_t gunTarget = 999) {
        KX_Msg_Virud_ClientUpdate update;
        update.m_xVehicle.m_xActor.m_fHealth = 100.0f;
        update.m_xVehicle.m_xActor.m_fYaw = yaw;
        update.m_xVehicle.m_xActor.m_usFlags = KX_Message_Actor_ClientUpdate::FLAG_ACTIVE;
        update.m_uGunTarget = gunTarget;
        update.m_xPosition = position;
        // Sized to the whole message, since a buffer cut short counts as no update.
        std::vector<uint8_t> data(KX_Msg_Virud_ClientUpdate::kDataSize);
        Tavik_DataWriter writer(data.data(), static_cast<uint32_t>(data.size()));
        EXPECT_TRUE(update.Write(writer));
        return data;
    }
    // The bytes are taken by value because the message only points at them; this copy lives until
    // HandleMessage returns.
    static bool Deliver(Traitor& traitor, std::vector<uint8_t> data, float time) {
        Tavik_Message message;
        message.m_usID = 0x8043;
        message.m_fTime = time;
        message.m_uSize = static_cast<uint32_t>(data.size());
        message.m_pData = data.data();
        return traitor.HandleMessage(&message);
    }
    float m_fSavedStep = 0.0f;
};

TEST_F(ClientTraitor, NeitherTheHullNorItsPartsCastAProjectedShadow) {
    Traitor* const traitor = Make();
    ASSERT_NE(traitor, nullptr);
    ASSERT_NE(traitor->GetPosableAnimation(), nullptr);
    // The flag is one bit among others, so it is masked out instead of comparing the whole field.
    EXPECT_NE(traitor->GetPosableAnimation()->m_usInstanceFlags & Tavik_Animation::INSTANCE_NO_PROJECTED_SHADOW, 0);
    delete traitor;
}

TEST_F(ClientTraitor, TheTurretSwingsAtTwoRadiansASecondAndStopsWithinATenth) {
    // The target 90 degrees to the right of the turret: 0.2 a step of 0.1 s, until within 0.1.
    float yaw = 0.0f;
    int32_t steps = 0;
    // The limit of 100 ends the loop if the turret never settles.
    while (steps < 100) {
        const float next = Traitor::TurnTurret(yaw, kPi / 2.0f, 0.2f);
        // Exact equality is right here: once within 0.1 of the target, TurnTurret returns the yaw
        // it was given.
        if (next == yaw) {
            break;
        }
        yaw = next;
        ++steps;
    }
    // The target is at about 1.571. Seven steps reach 1.4, still 0.171 short, so an eighth goes to
    // 1.6, which is 0.029 past it and close enough to stop.
    EXPECT_EQ(steps, 8);
    EXPECT_LE(std::fabs(yaw - kPi / 2.0f), 0.1f);
    // The shorter way across the wrap, and the result kept in [-pi, pi].
    EXPECT_NEAR(Traitor::TurnTurret(3.0f, -3.0f, 0.2f), 3.2f - 2.0f * kPi, 1e-5f);
    // Going up from -3.0 to 3.0 would take 6.0 radians, going down only about 0.28, so it steps to
    // -3.2 and wraps to about 3.083.
    EXPECT_NEAR(Traitor::TurnTurret(-3.0f, 3.0f, 0.2f), -3.2f + 2.0f * kPi, 1e-5f);
    EXPECT_EQ(Traitor::TurnTurret(1.0f, 1.05f, 0.2f), 1.0f) << "within a tenth";
    // At exactly half a turn neither way is shorter, and the turret stays where it is.
    EXPECT_EQ(Traitor::TurnTurret(0.0f, kPi, 0.2f), 0.0f) << "exactly opposite";
}

TEST_F(ClientTraitor, EngineSoundsAndPitch) {
    EXPECT_NEAR(Traitor::DopplerPitch(-150.5f), 0.5f, 1e-6f) << "flying away faster than 75";
    // Beyond the fast end the pitch is held at 2.0, as it is held at 0.5 on the other side.
    EXPECT_NEAR(Traitor::DopplerPitch(160.0f), 2.0f, 1e-6f);
    Traitor* const traitor = Make();
    ASSERT_NE(traitor, nullptr);
    EXPECT_NE(traitor->GetWeapon(), nullptr);
    // This update comes before any message has made the dropship active, so it must start no
    // engine sound; the same call after the active update does.
    traitor->Update();
    EXPECT_EQ(traitor->GetEngineSound(0), -1) << "not yet active: not drawn, not heard";
    ASSERT_TRUE(Deliver(*traitor, ActiveUpdate(), 1.0f));
    traitor->Update();
    ASSERT_NE(traitor->GetEngineSound(0), -1);
    EXPECT_EQ(SS::GetSoundID(traitor->GetEngineSound(0)), 1750u);
    EXPECT_EQ(SS::GetSoundID(traitor->GetEngineSound(1)), 1751u);
    EXPECT_TRUE(SS::SoundIsLooping(traitor->GetEngineSound(1)));
    // The handle is copied out because the dropship cannot be asked for it once deleted.
    int32_t first = traitor->GetEngineSound(0);
    delete traitor;
    EXPECT_FALSE(SS::SoundHandleIsInUse(first)) << "its sounds go with it";
}

TEST_F(ClientTraitor, TheUpdateCarriesTheTargetAndPositionAndAShortOneIsNone) {
    Traitor* const traitor = Make();
    ASSERT_NE(traitor, nullptr);
    // Without the interpolator, an update's position is applied at once and can be compared
    // exactly below.
    traitor->DeleteInterpolator();
    KX_Msg_Virud_ClientUpdate update;
    update.m_xVehicle.m_xActor.m_fHealth = 100.0f;
    update.m_uGunTarget = 1000;
    update.m_xPosition = Tavik_Vector_3(5.0f, -30.0f, 7.0f);
    std::vector<uint8_t> data(72);
    Tavik_DataWriter writer(data.data(), 72);
    ASSERT_TRUE(update.Write(writer));
    // These are the first 68 of the 72 bytes written, so the update is four bytes short.
    // HandleMessage still returns true, but the target stays at 999 and the position where Make
    // put it.
    EXPECT_TRUE(Deliver(*traitor, std::vector<uint8_t>(data.begin(), data.begin() + 68), 1.0f));
    EXPECT_EQ(traitor->GetGunTarget(), 999u) << "a short update carries nothing";
    EXPECT_EQ(traitor->GetCurrentPosition(), (Tavik_Vector_3{0.0f, -20.0f, 0.0f}));
    // The same bytes in full, at a later time, now set both the target and the position.
    EXPECT_TRUE(Deliver(*traitor, data, 2.0f));
    EXPECT_EQ(traitor->GetGunTarget(), 1000u);
    EXPECT_EQ(traitor->GetCurrentPosition(), (Tavik_Vector_3{5.0f, -30.0f, 7.0f}));
    // A null message is the one case here that reports false; the short update was still accepted
    // as handled.
    EXPECT_FALSE(traitor->HandleMessage(nullptr));
    delete traitor;
}

}  // namespace KX_ClientVehicle_TraitorVirud_test_scope
}  // namespace
