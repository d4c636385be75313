// Water: the wave cycles, texture scroll and brightness factor of the update, and the packets the camera
// sees (a module index from the file that names no module is never seen).
#include "engine/fx/Tavik_Water_System.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/Tavik_Module_System.h"
#include "engine/render/Tavik_Camera.h"
#include "tests/engine/physics/LevelWorldTestSupport.h"

namespace {
namespace Tavik_Water_System_test_scope {

TEST(WaterUpdate, CyclesWrapOnceTheScrollKeepsItsFractionAndTheBrightnessFactorIsCapped) {
    Tavik_Water_System::Initialise();
    Tavik_Water_System::Env_Water_Controls& controls = Tavik_Water_System::s_xEnvController;
    controls.SetFloat(0, 0.5f);
    controls.SetFloat(42, 0.75f);
    controls.SetFloat(43, -0.75f);
    Tavik_Water_System::s_fWaterCycleTime1 = 0.0f;
    Tavik_Water_System::Update(1.0f);
    Tavik_Water_System::Update(1.0f);
    Tavik_Water_System::Update(1.0f);
    EXPECT_FLOAT_EQ(Tavik_Water_System::s_fWaterCycleTime1, 0.5f);
    EXPECT_FLOAT_EQ(Tavik_Water_System::s_afBasePassUVOffset[0], 0.25f);
    EXPECT_FLOAT_EQ(Tavik_Water_System::s_afBasePassUVOffset[1], -0.25f) << "toward zero";
    // The defaults give more than 1: capped.
    EXPECT_FLOAT_EQ(controls.GetFloat(Tavik_Water_System::Env_Water_Controls::WORD_BRIGHTNESS), 1.0f);
    controls.SetFloat(16, 2.0f);
    Tavik_Water_System::Update(0.0f);
    EXPECT_NEAR(controls.GetFloat(Tavik_Water_System::Env_Water_Controls::WORD_BRIGHTNESS),
                1.0f / (2.0f + 0.04811f * 12.0f * 0.3f), 1e-6f);
    Tavik_Water_System::Shutdown();
}

class WaterVisibilityTest : public level_test::LevelWorldTest {
protected:
    void SetUp() override {
        LevelWorldTest::SetUp();
        Tavik_Water_System::Initialise();
        for (const bool result : level_test::ReadChunks(level_test::WorldChunks(level_test::ThreeModuleWorld()))) {
            ASSERT_TRUE(result);
        }
        // In the hall looking along +z: the hall (module 0) is seen, the corridor (module 1) is not.
        Look({0.0f, -2.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
        Tavik_Module_System::Update(nullptr, nullptr);
    }
    void TearDown() override {
        Tavik_Water_System::Shutdown();
        LevelWorldTest::TearDown();
    }
    static void AddPacket(uint32_t module, float height) {
        Tavik_Water_Packet* const packet = Tavik_Water_System::AllocateWaterPacket();
        ASSERT_NE(packet, nullptr);
        packet->m_uModuleIndex = module;
        packet->m_fSurfaceHeight = height;
    }
};

TEST_F(WaterVisibilityTest, TheHeightIsThatOfTheLastReadSeenPacketAndZeroWithNone) {
    EXPECT_FALSE(Tavik_Water_System::IsAnyWaterVisible());
    EXPECT_EQ(Tavik_Water_System::GetVisibleWaterYPosition(), 0.0f);
    ASSERT_TRUE(Handler().IsModuleVisibleForCurrentCamera(0));
    ASSERT_FALSE(Handler().IsModuleVisibleForCurrentCamera(1));
    AddPacket(1, -7.0f);
    EXPECT_FALSE(Tavik_Water_System::IsAnyWaterVisible());
    EXPECT_EQ(Tavik_Water_System::GetVisibleWaterYPosition(), 0.0f);
    AddPacket(0, -3.0f);
    EXPECT_TRUE(Tavik_Water_System::IsAnyWaterVisible());
    EXPECT_EQ(Tavik_Water_System::GetVisibleWaterYPosition(), -3.0f);
    // Of two seen surfaces the one read later is taken: packets are walked as the water pass draws them.
    AddPacket(0, -4.0f);
    EXPECT_EQ(Tavik_Water_System::GetVisibleWaterYPosition(), -4.0f);
    AddPacket(1, -9.0f);
    EXPECT_EQ(Tavik_Water_System::GetVisibleWaterYPosition(), -4.0f) << "an unseen packet read later changes nothing";
}

TEST_F(WaterVisibilityTest, AModuleIndexPastTheLevelsModulesIsNeverSeen) {
    for (const uint32_t module : {3u, 1000000u, 0xFFFFFFFFu}) {
        AddPacket(module, -1.0f);
    }
    EXPECT_FALSE(Tavik_Water_System::IsAnyWaterVisible());
    EXPECT_EQ(Tavik_Water_System::GetVisibleWaterYPosition(), 0.0f);
    Tavik_Water_System::Render();
}

}  // namespace Tavik_Water_System_test_scope
}  // namespace
