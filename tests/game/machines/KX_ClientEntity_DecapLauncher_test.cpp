// The drone launcher's client half: what its updates show and the sweep of its beam fan.
#include "game/machines/KX_ClientEntity_DecapLauncher.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "game/hud/KX_HUD_Radar.h"
#include "game/machines/KX_ServerEntity_DecapLauncher.h"
#include "tests/game/machines/DroneTestSupport.h"

namespace {
namespace KX_ClientEntity_DecapLauncher_test_scope {

class ClientLauncher : public drone_test::DroneWorld {
protected:
    static Tavik_Message* Update(uint32_t state, uint8_t disabled, float range = 10.0f) {
        KX_Msg_DecapLauncher_ClientUpdate update;
        update.m_uState = state;
        update.m_ucDisabled = disabled;
        update.m_fLaunchRange = range;
        update.m_xPhysical.m_fHealth = 120.0f;
        update.m_xPhysical.m_xOrientation.SetIdentity();
        Tavik_Message* const message = Tavik_Network::CreateMessage(84, update.kDataSize, 0x803D, nullptr);
        EXPECT_NE(message, nullptr);
        if (message != nullptr) {
            EXPECT_TRUE(Tavik_MessageData::Write(update, *message));
        }
        return message;
    }
    static KX_ClientEntity_DecapLauncher* Make(uint32_t state, uint8_t disabled) {
        Tavik_Message* const message = Update(state, disabled);
        KX_ClientEntity_DecapLauncher* const launcher = KX_ClientEntity_DecapLauncher::Create(message);
        Tavik_Network::DestroyMessage(message);
        return launcher;
    }
    static void Deliver(KX_ClientEntity_DecapLauncher* launcher, Tavik_Message* message) {
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(launcher->HandleMessage(message));
        Tavik_Network::DestroyMessage(message);
    }
};

TEST_F(ClientLauncher, AHiddenLauncherJoinsTheRadarOnlyOnceArmed) {
    const auto before = KX_HUD_Radar::s_xRadarList.GetEntryCount();
    KX_ClientEntity_DecapLauncher* const launcher = Make(0, 0);
    ASSERT_NE(launcher, nullptr);
    EXPECT_EQ(KX_HUD_Radar::s_xRadarList.GetEntryCount(), before);
    EXPECT_FALSE(launcher->ShouldRenderBlip());
    Deliver(launcher, Update(1, 0, 12.0f));
    EXPECT_EQ(launcher->GetState(), 1u);
    EXPECT_FLOAT_EQ(launcher->GetLaunchRange(), 12.0f);
    EXPECT_EQ(KX_HUD_Radar::s_xRadarList.GetEntryCount(), before + 1);
    EXPECT_TRUE(launcher->ShouldRenderBlip());
    delete launcher;
    EXPECT_EQ(KX_HUD_Radar::s_xRadarList.GetEntryCount(), before);
}

TEST_F(ClientLauncher, AStateOutsideTheThreeIsTakenAsHiddenAndDisablingIsShownOnce) {
    KX_ClientEntity_DecapLauncher* const launcher = Make(9, 0);
    ASSERT_NE(launcher, nullptr);
    EXPECT_EQ(launcher->GetState(), 0u);
    Deliver(launcher, Update(2, 1));
    EXPECT_TRUE(launcher->IsDisabledShown());
    EXPECT_FALSE(launcher->HaveBeams());
    EXPECT_GE(launcher->GetHeadPhase(), 0.0f);
    delete launcher;
}

TEST_F(ClientLauncher, OnlyAShownLauncherIsHitAndTheBoxAnswersABoxOnlyRequest) {
    KX_ClientEntity_DecapLauncher* const launcher = Make(0, 0);
    ASSERT_NE(launcher, nullptr);
    Tavik_LOS_InputData input({-10.0f, -1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 999, 100.0f, true);
    Tavik_LOS_OutputData output;
    output.m_fDistance = 100.0f;
    EXPECT_FALSE(launcher->LOSTest(&input, &output));
    Deliver(launcher, Update(1, 0));
    ASSERT_TRUE(launcher->LOSTest(&input, &output));
    EXPECT_NEAR(output.m_fDistance, 8.5f, 1.0e-4f);
    EXPECT_EQ(output.m_uEntityGUID, launcher->GetGuid());
    // Above the box the ray misses.
    Tavik_LOS_InputData above({-10.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 999, 100.0f, true);
    Tavik_LOS_OutputData missed;
    EXPECT_FALSE(launcher->LOSTest(&above, &missed));
    delete launcher;
}

TEST(LauncherSweep, TheFirstBeamSweepsBackAndForthWithinAnEighthOfARadian) {
    float angle = 0.0f;
    uint8_t towardsNegative = 1;
    float lowest = 0.0f;
    float highest = 0.0f;
    int turns = 0;
    uint8_t last = towardsNegative;
    for (int frame = 0; frame < 20000; ++frame) {
        angle = KX_ClientEntity_DecapLauncher::Sweep(angle, towardsNegative, 1.0f / 60.0f);
        lowest = std::fmin(lowest, angle);
        highest = std::fmax(highest, angle);
        turns += towardsNegative != last ? 1 : 0;
        last = towardsNegative;
    }
    EXPECT_GE(lowest, -0.1251f);
    EXPECT_LE(highest, 0.1251f);
    EXPECT_LT(lowest, -0.12f);
    EXPECT_GT(highest, 0.12f);
    EXPECT_GE(turns, 4);
}

}  // namespace KX_ClientEntity_DecapLauncher_test_scope
}  // namespace
