// Queries of an instance against the level it stands in: the ground under it (a probe straight down,
// cached until it moves, answered for the root of a linked chain) and whether it stands in a module the
// current camera sees (a module list cached for eight frames).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/physics/Tavik_LOS.h"
#include "engine/physics/Tavik_Module_System.h"
#include "engine/sound/Tavik_ModuleReverb_System.h"
#include "tests/engine/animation/PosedCharacterTestSupport.h"
#include "tests/engine/physics/LevelWorldTestSupport.h"

namespace {
namespace Tavik_Animation_World_test_scope {

constexpr unsigned int kEvaluateOnly =
    Tavik_Hierarchy_System::RENDERFLAG_BONES_ONLY | Tavik_Hierarchy_System::RENDERFLAG_ALWAYS_UPDATE_BONES;
constexpr uint16_t kEnd = Tavik_Animation::MODULE_CACHE_END;

class AnimationWorldTest : public PosedCharacterTest {
protected:
    void SetUp() override {
        PosedCharacterTest::SetUp();
        Tavik_Module_System::Initialise();
        Tavik_ModuleReverb_System::Initialise();
        ResetWorld();
    }
    void TearDown() override {
        ResetWorld();
        PosedCharacterTest::TearDown();
    }
    static void ResetWorld() {
        Tavik_Environment_System::Reset();
        Tavik_Module_System::Reset();
        Tavik_ModuleReverb_System::Reset();
        Tavik_Environment_System::s_xEnvironmentTree.SetReadOnly(false);
        level_test::ResetCameras();
    }
    static void LoadWorld(const tools::LevelWorld& world) {
        const std::vector<bool> results = level_test::ReadChunks(level_test::WorldChunks(world));
        for (size_t chunk = 0; chunk < results.size(); ++chunk) {
            ASSERT_TRUE(results[chunk]) << "chunk " << chunk;
        }
    }
    // Camera 0 placed and its modules linked and culled, as the frame does.
    static void Look(const Tavik_Vector_3& position, const Tavik_Vector_3& forward) {
        Tavik_Camera::SetCurrentCamera(0);
        const Tavik_Vector_3 down(0.0f, 1.0f, 0.0f);
        Tavik_Matrix_3x3 orientation;
        orientation.SetColumn(0, down.Cross(forward));
        orientation.SetColumn(1, down);
        orientation.SetColumn(2, forward);
        Tavik_Camera::SetPosition(position);
        Tavik_Camera::SetOrientation(orientation);
        Tavik_Module_System::Update(nullptr, nullptr);
    }
    // The cached modules up to the end mark (or all eight).
    static std::vector<uint16_t> Cache(const Tavik_Animation& instance) {
        std::vector<uint16_t> modules;
        for (uint32_t entry = 0; entry < Tavik_Animation::MODULE_CACHE_SIZE; ++entry) {
            if (instance.m_ausModuleCache[entry] == kEnd) {
                break;
            }
            modules.push_back(instance.m_ausModuleCache[entry]);
        }
        return modules;
    }
    static tools::LevelModule Room(const char* name, float x, uint32_t flags = 0) {
        tools::LevelModule module;
        module.name = name;
        module.position = {x, 0.0f, 0.0f};
        module.mesh = tools::LevelWorldWriter::BoxRoom(10.0f, 10.0f, 4.0f);
        module.moduleFlags = flags;
        return module;
    }
};

// ---- Ground ------------------------------------------------------------------------------------------------------

// The hall of the three-module world has its floor at y 0 (y grows downwards) over x and z -5..5.
TEST_F(AnimationWorldTest, GroundHeightIsProbedOnceUntilTheInstanceMovesAndLinkedInstancesReportTheRoots) {
    LoadWorld(level_test::ThreeModuleWorld());
    Tavik_Animation& character = MakeCharacter();
    Tavik_Animation& rifle = MakeRifle();
    ASSERT_TRUE(character.LinkAnimation(&rifle, "marker_hand", false, 1));
    character.Render(Tavik_Vector_3(1.0f, -1.0f, 1.0f), Tavik_Matrix_3x3(), kEvaluateOnly);
    // The rifle stands elsewhere, but a linked instance reports its root's ground.
    Place(rifle, Tavik_Vector_3(3.0f, -3.5f, -2.0f));

    const uint32_t probesBefore = Tavik_LOS::s_uLOSTestCount;
    float offset = 0.0f;
    EXPECT_NEAR(character.GetGroundYPosition(&offset, 0.0f), 0.0f, 1e-4f);
    EXPECT_NEAR(offset, 1.0f, 1e-4f);
    EXPECT_NEAR(rifle.GetGroundYPosition(&offset, 0.0f), 0.0f, 1e-4f);
    EXPECT_NEAR(offset, 1.0f, 1e-4f);
    EXPECT_EQ(character.GetGroundMaterialID(), -1);
    EXPECT_EQ(Tavik_LOS::s_uLOSTestCount, probesBefore + 1) << "one probe serves until the instance moves";

    // A move of less than 0.01 keeps the cache; a real move drops it.
    character.Render(Tavik_Vector_3(1.005f, -1.0f, 1.0f), Tavik_Matrix_3x3(), kEvaluateOnly);
    character.GetGroundYPosition(nullptr, 0.0f);
    EXPECT_EQ(Tavik_LOS::s_uLOSTestCount, probesBefore + 1);
    character.Render(Tavik_Vector_3(1.0f, -2.5f, 1.0f), Tavik_Matrix_3x3(), kEvaluateOnly);
    EXPECT_NEAR(rifle.GetGroundYPosition(&offset, 0.0f), 0.0f, 1e-4f);
    EXPECT_NEAR(offset, 2.5f, 1e-4f);
    EXPECT_EQ(Tavik_LOS::s_uLOSTestCount, probesBefore + 2);
}

TEST_F(AnimationWorldTest, AGroundProbeReachesTenThousandUnitsUnlessGivenADistance) {
    LoadWorld(level_test::ThreeModuleWorld());
    // 3000 above the hall: the floor is 3000.1 below the probe's start.
    const struct {
        const char* name;
        float maxDistance;
        float groundY;
    } cases[] = {
        {"no distance: 10000 units", 0.0f, 0.0f},
        {"far enough", 4000.0f, 0.0f},
        // Nothing within 100: the answer is where the probe ended.
        {"too short", 100.0f, -3000.1f + 100.0f},
    };
    for (const auto& row : cases) {
        Tavik_Animation& instance = MakeCharacter();
        Place(instance, Tavik_Vector_3(0.0f, -3000.0f, 0.0f));
        EXPECT_NEAR(instance.GetGroundYPosition(nullptr, row.maxDistance), row.groundY, 1e-2f) << row.name;
    }
}

// ---- Module visibility -------------------------------------------------------------------------------------------

// Camera 0 in the hall looking along +z sees the hall (module 0) but not the corridor (module 1, x 15..25).
TEST_F(AnimationWorldTest, TheModuleListIsBuiltFromTheBoxAndKeptForEightFrames) {
    LoadWorld(level_test::ThreeModuleWorld());
    Look(Tavik_Vector_3(0.0f, -2.0f, 0.0f), Tavik_Vector_3(0.0f, 0.0f, 1.0f));
    Tavik_Animation& inHall = MakeCharacter();
    Tavik_Animation& inCorridor = MakeCharacter();
    const Tavik_Vector_3 hall(0.0f, -3.0f, 0.0f);
    const Tavik_Vector_3 corridor(20.0f, -3.0f, 0.0f);
    const Tavik_Matrix_3x3 identity;

    EXPECT_TRUE(inHall.IsInModuleVisibleToCurCam(hall, identity));
    EXPECT_EQ(Cache(inHall), (std::vector<uint16_t>{0}));
    EXPECT_EQ(inHall.m_uModuleCacheExpiry, Tavik_Timers::s_uFrameNumber + 8);
    EXPECT_FALSE(inCorridor.IsInModuleVisibleToCurCam(corridor, identity));
    EXPECT_EQ(Cache(inCorridor), (std::vector<uint16_t>{1}));

    // Moved into the corridor before the list expires: the hall's list still answers.
    Tavik_Timers::s_uFrameNumber += 7;
    EXPECT_TRUE(inHall.IsInModuleVisibleToCurCam(corridor, identity));
    Tavik_Timers::s_uFrameNumber += 1;
    EXPECT_FALSE(inHall.IsInModuleVisibleToCurCam(corridor, identity));
    EXPECT_EQ(Cache(inHall), (std::vector<uint16_t>{1}));

    // The cached list is checked against what the camera sees now.
    Look(Tavik_Vector_3(20.0f, -2.0f, 0.0f), Tavik_Vector_3(0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(inCorridor.IsInModuleVisibleToCurCam(corridor, identity));

    Tavik_Animation skinless(0u);
    EXPECT_FALSE(skinless.IsInModuleVisibleToCurCam(hall, identity));
}

TEST_F(AnimationWorldTest, NineOverlappingModulesLeaveTheListEmptySoEveryCallCollectsAgain) {
    tools::LevelWorld world;
    world.environmentName = "stacked";
    for (int module = 0; module < 9; ++module) {
        world.modules.push_back(Room(("room" + std::to_string(module)).c_str(), 0.0f));
    }
    LoadWorld(world);
    Look(Tavik_Vector_3(0.0f, -2.0f, -3.0f), Tavik_Vector_3(0.0f, 0.0f, 1.0f));
    Tavik_Animation& character = MakeCharacter();
    const uint32_t expiry = character.m_uModuleCacheExpiry;
    for (int call = 0; call < 2; ++call) {
        EXPECT_TRUE(character.IsInModuleVisibleToCurCam(Tavik_Vector_3(0.0f, -3.0f, 0.0f), Tavik_Matrix_3x3()));
        EXPECT_EQ(character.m_ausModuleCache[0], kEnd) << "call " << call;
        EXPECT_EQ(character.m_uModuleCacheExpiry, expiry) << "call " << call;
    }
}

TEST_F(AnimationWorldTest, ModulesMarkedForNoAnimationTestsAreLeftOutOfTheList) {
    tools::LevelWorld world;
    world.environmentName = "scenery";
    world.modules = {Room("scenery", 0.0f, tools::LevelModule::kScenery), Room("floor", 2.0f)};
    LoadWorld(world);
    Look(Tavik_Vector_3(1.0f, -2.0f, -3.0f), Tavik_Vector_3(0.0f, 0.0f, 1.0f));
    Tavik_Animation& character = MakeCharacter();
    character.IsInModuleVisibleToCurCam(Tavik_Vector_3(0.0f, -3.0f, 0.0f), Tavik_Matrix_3x3());
    EXPECT_EQ(Cache(character), (std::vector<uint16_t>{1}));
}

}  // namespace Tavik_Animation_World_test_scope
}  // namespace
