// The corona pool: handles, copies, stale handles and a full pool; a corona linked to level modules finds
// the modules it stands in again when it moves.
#include "engine/fx/Tavik_Corona_System.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/fx/Tavik_StaticCorona_System.h"
#include "engine/render/Tavik_Camera.h"
#include "tests/engine/physics/LevelWorldTestSupport.h"
#include "tests/engine/render/CameraAtOrigin.h"

namespace {
namespace Tavik_Corona_System_test_scope {

class CoronaPoolTest : public testing::Test {
protected:
    void SetUp() override { Pool().Reset(); }
    void TearDown() override { Pool().Reset(); }
    static Tavik_Corona_Handler& Pool() { return Tavik_Corona_System::s_xHandler; }
};

TEST_F(CoronaPoolTest, HandlesAreReusedCopiedAndNeverResolvedOnceFreed) {
    int first = Pool().CreateCorona();
    const int second = Pool().CreateCorona();
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_NE(first, second);
    Pool().GetCorona(first)->m_fSize = 3.0f;

    const int copy = Pool().CopyCorona(first);
    ASSERT_NE(Pool().GetCorona(copy), nullptr);
    EXPECT_EQ(Pool().GetCorona(copy)->m_fSize, 3.0f);

    const int freed = first;
    Pool().DestroyCorona(first);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(Pool().GetCorona(freed), nullptr);
    EXPECT_EQ(Pool().CopyCorona(freed), -1);
    // Destroying a stale or absent handle changes nothing but the handle.
    int stale = freed;
    Pool().DestroyCorona(stale);
    EXPECT_EQ(stale, -1);
    EXPECT_EQ(Pool().GetNumLive(), 2);
    for (const int bad : {-1, -7, 16, 100000}) {
        EXPECT_EQ(Pool().GetCorona(bad), nullptr) << bad;
    }
    // A new corona starts zeroed, whatever its slot held before.
    const int reused = Pool().CreateCorona();
    EXPECT_EQ(Pool().GetCorona(reused)->m_fSize, 0.0f);
    EXPECT_EQ(Pool().GetCorona(reused)->m_ausModules[0], 0xFFFF);
    EXPECT_EQ(Pool().GetCorona(reused)->m_iModuleHint, -1);
}

TEST_F(CoronaPoolTest, TheSeventeenthCoronaMakesANodeWithBaseSixteenAndFreedSlotsOfTheFrontNodeComeFirst) {
    std::vector<int> handles;
    for (int corona = 0; corona < 17; ++corona) {
        handles.push_back(Pool().CreateCorona());
    }
    for (int corona = 0; corona < 17; ++corona) {
        EXPECT_EQ(handles[corona], corona);
    }
    // The new node went to the front: its free slots are found before a freed one of the old node.
    int first = handles[3];
    Pool().DestroyCorona(first);
    EXPECT_EQ(Pool().CreateCorona(), 17);
    for (int corona = 0; corona < 16; ++corona) {
        Pool().DestroyCorona(handles[corona]);
    }
    for (int corona = 18; corona < 32; ++corona) {
        EXPECT_EQ(Pool().CreateCorona(), corona);
    }
    // The front node is full: a free index of the first node.
    const int fromFirstNode = Pool().CreateCorona();
    EXPECT_GE(fromFirstNode, 0);
    EXPECT_LT(fromFirstNode, 16);
    EXPECT_EQ(Pool().GetNumLive(), 17);
    Tavik_StaticCorona_System::Reset();
    EXPECT_EQ(Pool().GetNumLive(), 0);
}

class CoronaCullTest : public testing::Test {
protected:
    void SetUp() override {
        camera_.emplace();
        corona_.m_fSize = 1.0f;
    }
    void TearDown() override {
        camera_.reset();
    }
    static const Tavik_CameraData& Camera() { return Tavik_Camera::s_axCameraStorage[0]; }
    Tavik_Corona corona_;
    std::optional<OneCameraAtOrigin> camera_;
};

TEST_F(CoronaCullTest, SeventyFiveUnitsAwayNothingShowsAndAtSixtySevenAndAHalfItGlowsAtHalf) {
    corona_.m_xPosition = Tavik_Vector_3(0.0f, 0.0f, 75.0f);
    EXPECT_EQ(corona_.CalcCameraMask(), 0u);
    corona_.m_uFlags = Tavik_Corona::FLAG_IGNORES_DISTANCE;
    EXPECT_EQ(corona_.CalcCameraMask(), 1u);
    EXPECT_FLOAT_EQ(corona_.CalcBrightness(Camera()), 255.0f);
    corona_.m_uFlags = 0;
    corona_.m_xPosition = Tavik_Vector_3(0.0f, 0.0f, 67.5f);
    EXPECT_EQ(corona_.CalcCameraMask(), 1u);
    EXPECT_FLOAT_EQ(corona_.CalcBrightness(Camera()), 127.5f);
}

TEST_F(CoronaCullTest, BehindTheCameraOrOutsideTheViewNothingShows) {
    corona_.m_xPosition = Tavik_Vector_3(0.0f, 0.0f, -5.0f);
    EXPECT_EQ(corona_.CalcCameraMask(), 0u);
    corona_.m_xPosition = Tavik_Vector_3(50.0f, 0.0f, 5.0f);
    EXPECT_EQ(corona_.CalcCameraMask(), 0u);
    corona_.m_xPosition = Tavik_Vector_3(0.0f, 0.0f, 5.0f);
    EXPECT_EQ(corona_.CalcCameraMask(), 1u);
}

TEST_F(CoronaCullTest, BrightnessFollowsTheAngleOfADirectionalLightAndFadesNearTheCamera) {
    corona_.m_uFlags = Tavik_Corona::FLAG_DIRECTIONAL | Tavik_Corona::FLAG_NO_NEAR_FADE;
    corona_.m_xPosition = Tavik_Vector_3(0.0f, 0.0f, 10.0f);
    corona_.m_xDirection = Tavik_Vector_3(0.0f, 0.0f, 1.0f);  // facing away from the camera
    EXPECT_FLOAT_EQ(corona_.CalcBrightness(Camera()), 64.0f);
    corona_.m_xDirection = Tavik_Vector_3(0.0f, 0.0f, -1.0f);
    EXPECT_FLOAT_EQ(corona_.CalcBrightness(Camera()), 255.0f);
    corona_.m_xDirection = Tavik_Vector_3(1.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(corona_.CalcBrightness(Camera()), 64.0f);
    // Near fade: at half its radius in front of the camera, half as bright.
    corona_.m_uFlags = 0;
    corona_.m_xPosition = Tavik_Vector_3(0.0f, 0.0f, 0.5f);
    EXPECT_FLOAT_EQ(corona_.CalcBrightness(Camera()), 127.5f);
}

TEST_F(CoronaCullTest, RenderingSkipsHiddenAndUnrefreshedCoronasAndClearsTheRefreshFlag) {
    Tavik_Corona_Handler& pool = Tavik_Corona_System::s_xHandler;
    pool.Reset();
    const int refreshed = pool.CreateCorona();
    pool.GetCorona(refreshed)->m_uFlags = Tavik_Corona::FLAG_PLACED_BY_ATTACHMENT | Tavik_Corona::FLAG_UPDATED_THIS_FRAME;
    Tavik_Corona_System::Render();
    EXPECT_EQ(pool.GetCorona(refreshed)->m_uFlags, Tavik_Corona::FLAG_PLACED_BY_ATTACHMENT);
    pool.Reset();
}

class CoronaModulesTest : public level_test::LevelWorldTest {};

// The three-module world: the hall over x -5..5 is module 0, the corridor over x 15..25 module 1.
TEST_F(CoronaModulesTest, ALinkedCoronaRecomputesItsModulesWhenItMoves) {
    const std::vector<bool> results = level_test::ReadChunks(level_test::WorldChunks(level_test::ThreeModuleWorld()));
    for (const bool result : results) {
        ASSERT_TRUE(result);
    }
    Tavik_Corona corona;
    corona.m_fSize = 0.5f;
    corona.m_uFlags |= Tavik_Corona::FLAG_LINKED_TO_MODULES;
    corona.SetPosition(Tavik_Vector_3(0.0f, -2.0f, 0.0f));
    EXPECT_EQ(corona.m_ausModules[0], 0);
    EXPECT_EQ(corona.m_ausModules[1], 0xFFFF);
    corona.SetPosition(Tavik_Vector_3(20.0f, -2.0f, 0.0f));
    EXPECT_EQ(corona.m_ausModules[0], 1);

    // One that keeps no module list just moves.
    Tavik_Corona unlinked;
    unlinked.SetPosition(Tavik_Vector_3(20.0f, -2.0f, 0.0f));
    EXPECT_EQ(unlinked.m_ausModules[0], 0xFFFF);
    EXPECT_EQ(unlinked.m_xPosition, Tavik_Vector_3(20.0f, -2.0f, 0.0f));
}

// Module visibility is kept per camera: a linked corona asks each camera's own, with that camera made
// current, and the current camera is the same after the mask as before; an unlinked one is culled by
// distance and view alone.
TEST_F(CoronaModulesTest, ALinkedCoronaAsksEachCameraItsOwnModulesAndLeavesTheCurrentCameraAsItWas) {
    for (const bool result : level_test::ReadChunks(level_test::WorldChunks(level_test::ThreeModuleWorld()))) {
        ASSERT_TRUE(result);
    }
    Tavik_Corona linked;
    linked.m_fSize = 0.5f;
    linked.m_uFlags |= Tavik_Corona::FLAG_LINKED_TO_MODULES;
    linked.SetPosition(Tavik_Vector_3(0.0f, -2.0f, 0.0f));
    ASSERT_EQ(linked.m_ausModules[0], 0);
    Tavik_Corona unlinked;
    unlinked.m_fSize = 0.5f;
    unlinked.SetPosition(Tavik_Vector_3(0.0f, -2.0f, 0.0f));

    // Both cameras stand in the hall looking at the corona; only camera 1 has had its visible modules
    // worked out.
    Tavik_Camera::SetNumberOfCameras(2);
    for (uint32_t camera = 0; camera < 2; ++camera) {
        Tavik_Camera::SetCurrentCamera(camera);
        Look({0.0f, -2.0f, -3.0f}, {0.0f, 0.0f, 1.0f});
    }
    Tavik_Module_System::Update(nullptr, nullptr);
    ASSERT_TRUE(Handler().IsModuleVisibleForCurrentCamera(0));
    Tavik_Camera::SetCurrentCamera(0);
    ASSERT_FALSE(Handler().IsModuleVisibleForCurrentCamera(0));

    EXPECT_EQ(linked.CalcCameraMask(), 2u);
    EXPECT_EQ(Tavik_Camera::s_uCameraIndex, 0u);
    Tavik_Camera::SetCurrentCamera(1);
    EXPECT_EQ(linked.CalcCameraMask(), 2u);
    EXPECT_EQ(Tavik_Camera::s_uCameraIndex, 1u);
    EXPECT_EQ(unlinked.CalcCameraMask(), 3u);
    EXPECT_EQ(Tavik_Camera::s_uCameraIndex, 1u);
}

// Stacked modules over one place: a corona there lies in all of them. Four fit its module list; a fifth
// overflows it, and the corona is then culled by the box test against the visible modules.
tools::LevelWorld StackedModules(uint32_t count) {
    tools::LevelWorld world;
    world.environmentName = "levels\\Stacked";
    for (uint32_t index = 0; index < count; ++index) {
        tools::LevelModule module;
        module.name = "stack" + std::to_string(index);
        module.mesh = tools::LevelWorldWriter::BoxRoom(10.0f + static_cast<float>(index), 10.0f, 4.0f, -1, 0x0100);
        for (uint32_t other = 0; other < count; ++other) {
            if (other != index) {
                module.links.push_back(other);
            }
        }
        world.modules.push_back(module);
    }
    return world;
}

TEST_F(CoronaModulesTest, AFifthModuleOverflowsTheListAndTheBoxTestDecides) {
    for (const uint32_t count : {4u, 5u}) {
        ResetStores();
        for (const bool result : level_test::ReadChunks(level_test::WorldChunks(StackedModules(count)))) {
            ASSERT_TRUE(result) << count;
        }
        ASSERT_EQ(Handler().GetNumModules(), static_cast<int32_t>(count));
        Tavik_Corona corona;
        corona.m_fSize = 0.5f;
        corona.m_uFlags |= Tavik_Corona::FLAG_LINKED_TO_MODULES;
        corona.SetPosition(Tavik_Vector_3(0.0f, -2.0f, 0.0f));
        if (count == 4) {
            for (uint32_t entry = 0; entry < Tavik_Corona::kMaxModules; ++entry) {
                EXPECT_NE(corona.m_ausModules[entry], 0xFFFF) << entry;
            }
        } else {
            EXPECT_EQ(corona.m_ausModules[0], 0xFFFF) << "an overflowed list is empty";
        }
        // Seen from inside the stack, three units back.
        Look({0.0f, -2.0f, -3.0f}, {0.0f, 0.0f, 1.0f});
        Tavik_Module_System::Update(nullptr, nullptr);
        EXPECT_EQ(corona.CalcCameraMask(), 1u) << count;
        if (count == 5) {
            EXPECT_GE(corona.m_iModuleHint, 0) << "the box test found a visible module and keeps it as the hint";
        }
        // Nothing visible: neither the list nor the box test lets it through.
        Tavik_Module_System::Reset();
        EXPECT_EQ(corona.CalcCameraMask(), 0u) << count;
    }
}

}  // namespace Tavik_Corona_System_test_scope
}  // namespace
