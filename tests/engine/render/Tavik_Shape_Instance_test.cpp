// Shape instances: per-camera culling of a static shape (modules, camera sphere, owner and exclusive
// cameras, parents), the colour and lighting they are drawn with, placing a shape that has no collision
// mesh, and line of sight against a shape or an animated skin. Draws are watched through the shape draw
// replacement.
#include "engine/render/Tavik_Shape_Instance.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/physics/Tavik_Module_System.h"
#include "engine/render/Tavik_GI_Solution.h"
#include "engine/render/Tavik_Lighting_System.h"
#include "engine/render/Tavik_Material_System.h"
#include "tests/engine/animation/AnimationTestCharacter.h"
#include "tests/engine/physics/LevelWorldTestSupport.h"
#include "tests/engine/render/ShapeTestSupport.h"

namespace {
namespace Tavik_Shape_Instance_test_scope {

// What one call of the draw replacement was given. In cameraMask bit n stands for camera n: 0x1 is
// camera 0, 0x2 is camera 1 and 0x3 is both.
struct Draw {
    const Tavik_Shape_Instance* instance;
    uint32_t packedColour;
    uint32_t cameraMask;
};
// Global because the replacement is a plain function pointer and cannot carry a test object. Tests
// clear it just before the draw they want to look at.
std::vector<Draw> g_draws;

void RecordShape(const Tavik_Shape_Instance* instance, uint32_t packedColour, uint32_t cameraMask) {
    g_draws.push_back({instance, packedColour, cameraMask});
}

const uint32_t kCrate = Tavik_GetHashID("cull_crate");
const uint32_t kHidden = Tavik_GetHashID("hidden_crate");
const uint32_t kBare = Tavik_GetHashID("bare_crate");

// A hall (x -5..5, y -4..0, z -5..5) and, straight ahead along +z, a vault (z 15..25) that nothing links
// to: a camera in the hall looking along +z has the vault in its view but not among its modules.
tools::LevelWorld HallAndVault() {
    tools::LevelWorld world;
    world.environmentName = "levels\\Shape_Test";
    tools::LevelModule hall;
    hall.name = "hall";
    hall.mesh = tools::LevelWorldWriter::BoxRoom(10.0f, 10.0f, 4.0f, -1, 0);
    tools::LevelModule vault;
    vault.name = "vault";
    vault.position = {0.0f, 0.0f, 20.0f};
    vault.mesh = tools::LevelWorldWriter::BoxRoom(10.0f, 10.0f, 4.0f, -1, 0);
    // The order gives the module indices: the hall is 0 and the vault is 1, which the
    // GetVisibleByte checks rely on.
    world.modules = {hall, vault};
    return world;
}

class ShapeInstanceTest : public level_test::LevelWorldTest {
protected:
    // The base set-up runs first, and the draw replacement is in place before a test can draw. The
    // world is read next, then two unit crates are registered, alike except that one is marked as
    // not drawn, so a difference between them can only come from that mark.
    void SetUp() override {
        LevelWorldTest::SetUp();
        Tavik_Material_System::Initialise();
        Tavik_Animation_System::Initialise();
        Tavik_Shape::s_pfnRenderFunction = &RecordShape;
        g_draws.clear();
        for (const bool ok : level_test::ReadChunks(level_test::WorldChunks(HallAndVault()))) ASSERT_TRUE(ok);
        ASSERT_NE(shape_test::RegisterBoxShape(kCrate, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}), nullptr);
        ASSERT_NE(shape_test::RegisterBoxShape(kHidden, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}), nullptr);
        Tavik_Shape_System::s_xHandler.SetShapeData(kHidden, Tavik_Shape::DATA_NOT_DRAWN, nullptr);
    }
    // Undoes the set-up with the base class last. The draw hook and the current-camera switch are
    // statics, so leaving them set would carry over into later tests.
    void TearDown() override {
        Tavik_Shape::s_pfnRenderFunction = nullptr;
        Tavik_Hierarchy_System::s_bJustRenderForCurCam = false;
        Tavik_GX_ShapeRenderer::Reset();
        Tavik_Shape_System::Reset();
        Tavik_Animation_System::s_xHandler.ReleaseAll();
        Tavik_Material_System::Shutdown();
        LevelWorldTest::TearDown();
    }

    // Camera 0 at z -2 looking along +z, camera 1 at z 2 looking back along -z, both in the hall at eye
    // height; the frame's module pass has run for both.
    static void PlaceTwoCameras() {
        // Look and the module update work on the current camera, so each camera is selected, aimed
        // and then updated before the next one. Aiming after the update would leave its visible
        // modules worked out for the old view.
        Tavik_Camera::SetNumberOfCameras(2);
        Tavik_Camera::SetCurrentCamera(0);
        Look({0.0f, -2.0f, -2.0f}, {0, 0, 1});
        Tavik_Module_System::Update(nullptr, nullptr);
        Tavik_Camera::SetCurrentCamera(1);
        Look({0.0f, -2.0f, 2.0f}, {0, 0, -1});
        Tavik_Module_System::Update(nullptr, nullptr);
        // Clears the ignored GUID that an earlier case may have given a camera. The loop ends with
        // camera 1 current, so a case that needs a particular camera must select it.
        for (uint32_t camera = 0; camera < 2; ++camera) {
            Tavik_Camera::SetCurrentCamera(camera);
            Tavik_Camera::SetEntityToIgnore(0);
        }
    }

    // The mask the instance was drawn with; nothing when it was not drawn.
    static std::optional<uint32_t> DrawnMask() {
        if (g_draws.empty()) {
            return std::nullopt;
        }
        // One render should give one draw with the cameras combined in its mask, not one draw for
        // each camera.
        EXPECT_EQ(g_draws.size(), 1u);
        return g_draws.back().cameraMask;
    }
};

TEST_F(ShapeInstanceTest, EachCameraSeesTheShapeByItsModulesItsViewAndItsGuids) {
    PlaceTwoCameras();
    // These two masks are the ground for the table below: without them, a row could be culled for
    // a reason other than the one it names.
    ASSERT_EQ(Handler().GetVisibleByte(0), 0x3) << "both cameras see the hall";
    ASSERT_EQ(Handler().GetVisibleByte(1), 0x0) << "the vault is linked to nothing";
    // At z 0 the crate is 2 ahead of both cameras. At z -4 it is 2 behind camera 0 and 6 ahead of
    // camera 1; its bounding sphere, of radius about 0.87, stays clear of camera 0. At z 20 it is
    // 22 ahead of camera 0 and 18 behind camera 1.
    const Tavik_Vector_3 betweenCameras(0.0f, -2.0f, 0.0f);
    const Tavik_Vector_3 behindCamera0(0.0f, -2.0f, -4.0f);
    const Tavik_Vector_3 inTheVault(0.0f, -2.0f, 20.0f);
    // Only its owner GUID matters here: an instance hanging from it is treated as belonging to
    // owner 57.
    Tavik_Animation ignoredParent(0u);
    ignoredParent.m_uOwnerGUID = 57;

    // A cameraMask of 0 asks Render to cull for itself; any other value is taken as the answer. An
    // empty expected value means no draw at all.
    struct Case {
        const char* name;
        std::function<void(Tavik_Shape_Instance&)> setUp;
        std::optional<uint32_t> expected;
        uint32_t cameraMask = 0;
        uint32_t shape = kCrate;
    };
    // The position is captured by value because the returned function runs long after the argument
    // has gone.
    const auto At = [](const Tavik_Vector_3& position) {
        return [position](Tavik_Shape_Instance& instance) { instance.SetNewPosAndOri(position, Tavik_Matrix_3x3()); };
    };
    // Runs first and then second. The order counts: a module list has to be calculated after the
    // instance has been placed, or it would describe the wrong spot.
    const auto Then = [](std::function<void(Tavik_Shape_Instance&)> first, std::function<void(Tavik_Shape_Instance&)> second) {
        return [first, second](Tavik_Shape_Instance& instance) {
            first(instance);
            second(instance);
        };
    };
    const auto Flags = [](uint32_t flags) { return [flags](Tavik_Shape_Instance& instance) { instance.AddFlags(flags); }; };
    const auto ComputeModules = [](Tavik_Shape_Instance& instance) { instance.CalculateModuleList(); };
    // Changes the camera rather than the instance, and leaves that camera current.
    const auto CameraIgnores = [](uint32_t camera, uint32_t guid) {
        return [camera, guid](Tavik_Shape_Instance&) {
            Tavik_Camera::SetCurrentCamera(camera);
            Tavik_Camera::SetEntityToIgnore(guid);
        };
    };
    using SI = Tavik_Shape_Instance;
    // Modules and view are separate tests. Behind camera 0 the hall is still visible to both, so
    // dropping the sphere test turns 0x2 into 0x3. In the vault, ignoring modules gives only 0x1,
    // because camera 1 faces away. GUID 57 works in opposite ways: as owner it removes the camera
    // that ignores it (0x1), as exclusive GUID it leaves only that camera (0x2). An explicit mask
    // passes through unchanged, even bit 2 for a third camera, but does not get an unplaced
    // instance drawn.
    const Case cases[] = {
        {"between the cameras", At(betweenCameras), 0x3},
        {"never placed", [](SI&) {}, std::nullopt},
        {"never placed, with an explicit mask", [](SI&) {}, std::nullopt, 0x1},
        {"a shape marked not drawn", At(betweenCameras), std::nullopt, 0, kHidden},
        {"behind camera 0", At(behindCamera0), 0x2},
        {"behind camera 0 without the sphere test", Then(At(behindCamera0), Flags(SI::FLAG_NO_SPHERE_TEST)), 0x3},
        {"in view of camera 0 but in an unseen module", At(inTheVault), std::nullopt},
        {"in an unseen module, modules ignored", Then(At(inTheVault), Flags(SI::FLAG_IGNORE_MODULES)), 0x1},
        {"module list: the vault", Then(At(inTheVault), ComputeModules), std::nullopt},
        {"module list: the vault, modules ignored", Then(Then(At(inTheVault), ComputeModules), Flags(SI::FLAG_IGNORE_MODULES)),
         0x1},
        {"module list: the hall, behind camera 0", Then(At(behindCamera0), ComputeModules), 0x2},
        {"module list: the hall, no sphere test",
         Then(Then(At(behindCamera0), ComputeModules), Flags(SI::FLAG_NO_SPHERE_TEST)), 0x3},
        {"owned by what camera 1 ignores",
         Then(Then(At(betweenCameras), CameraIgnores(1, 57)), [](SI& instance) { instance.SetOwnerGUID(57); }), 0x1},
        {"shown only to the camera that ignores its GUID",
         Then(Then(At(betweenCameras), CameraIgnores(1, 57)), [](SI& instance) { instance.SetExclusiveCameraGUID(57); }),
         0x2},
        {"hanging from a model whose owner camera 0 ignores",
         Then(Then(At(betweenCameras), CameraIgnores(0, 57)),
              [&](SI& instance) { instance.SetParentAnimation(&ignoredParent); }),
         0x2},
        {"camera 1 switched off",
         Then(At(betweenCameras), [](SI&) { Tavik_Camera::s_axCameraStorage[1].m_bActive = false; }), 0x1},
        {"a parent and only the current camera",
         Then(At(betweenCameras),
              [&](SI& instance) {
                  // The parent's owner 57 does not cull here, since no camera ignores it in this
                  // row. What narrows the mask to 0x2 is the switch together with the parent, with
                  // camera 1 current.
                  instance.SetParentAnimation(&ignoredParent);
                  Tavik_Hierarchy_System::s_bJustRenderForCurCam = true;
                  Tavik_Camera::SetCurrentCamera(1);
              }),
         0x2},
        {"an explicit mask skips the culling", At(inTheVault), 0x5, 0x5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes what the previous row did to the cameras. The active flag and the current-camera
        // switch are not covered by PlaceTwoCameras, so the next two lines put them back
        // separately.
        PlaceTwoCameras();
        Tavik_Camera::s_axCameraStorage[1].m_bActive = true;
        Tavik_Hierarchy_System::s_bJustRenderForCurCam = false;
        Tavik_Shape_Instance instance(c.shape);
        ASSERT_TRUE(instance.IsShape());
        c.setUp(instance);
        // Cleared after setUp, so that only the draw from the Render call below is counted.
        g_draws.clear();
        instance.Render(c.cameraMask);
        // Comparing optionals keeps "not drawn" apart from "drawn with a mask of 0".
        EXPECT_EQ(DrawnMask(), c.expected);
    }
}

TEST_F(ShapeInstanceTest, TheDrawColourCarriesTheAlphaAndTheChosenAmbient) {
    Tavik_Lighting_System::s_uEntityAmbientRGB = 0x00102030;
    struct Case {
        const char* name;
        uint32_t flags;
        float alpha;
        uint32_t expected;
    };
    // The packed colour is alpha, red, green and blue from the top byte down. Alpha 0.5 becomes
    // 0x80 and the instance's 0x44, 0x55, 0x66 follow, giving 0x80445566. An alpha of 0 is still
    // drawn, with a top byte of 0.
    const Case cases[] = {
        {"the lighting system's ambient by default", Tavik_Shape_Instance::FLAG_DEFAULT_AMBIENT, 1.0f, 0xFF102030},
        {"the instance's own ambient", 0, 0.5f, 0x80445566},
        {"mid grey wins over both", Tavik_Shape_Instance::FLAG_FLAT_GREY | Tavik_Shape_Instance::FLAG_DEFAULT_AMBIENT,
         0.0f, 0x00808080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tavik_Shape_Instance instance(kCrate);
        // The fourth value, 0x77, turns up in none of the expected colours: the top byte comes
        // from SetAlpha.
        instance.Platform_SetAmbientRGB(0x44, 0x55, 0x66, 0x77);
        instance.SetFlags(c.flags);
        instance.SetAlpha(c.alpha);
        // Needed even with an explicit mask, because an instance that was never placed is not
        // drawn.
        instance.SetNewPosAndOri({0.0f, -2.0f, 3.0f}, Tavik_Matrix_3x3());
        g_draws.clear();
        // The explicit mask skips the culling, so this test needs no cameras or module pass.
        instance.Render(1);
        ASSERT_EQ(g_draws.size(), 1u);
        EXPECT_EQ(g_draws[0].packedColour, c.expected);
    }
    // A static shared with other tests, so the value it is given above must not outlive this one.
    Tavik_Lighting_System::s_uEntityAmbientRGB = 0;
}

TEST_F(ShapeInstanceTest, FlatLightingWritesOnlyTheConstantTerms) {
    struct Case {
        const char* name;
        uint32_t flags;
        std::array<float, 3> expected;
    };
    // The ambient set below is 51, 102, 255, which over 255 gives 0.2, 0.4 and 1. Grey is 128/255,
    // slightly above one half.
    const Case cases[] = {
        // The default-ambient flag is not consulted by the lighting.
        {"from the ambient colour", Tavik_Shape_Instance::FLAG_FLAT_AMBIENT | Tavik_Shape_Instance::FLAG_DEFAULT_AMBIENT,
         {51.0f / 255.0f, 102.0f / 255.0f, 1.0f}},
        {"mid grey", Tavik_Shape_Instance::FLAG_FLAT_GREY, {128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Dirties one directional term, the second of the green channel's four, so the zero check
        // fails if the lighting writes the constants and leaves old values in the rest.
        Tavik_GI_Solution::s_xSHForCurrentRender.m_afCoefficients[5] = 9.0f;
        Tavik_Shape_Instance instance(kCrate);
        instance.Platform_SetAmbientRGB(51, 102, 255, 0);
        instance.SetFlags(c.flags);
        instance.UpdateLighting();
        const float* terms = Tavik_GI_Solution::s_xSHForCurrentRender.m_afCoefficients;
        // Each channel has four terms in a row with the constant one first: red at 0, green at 4,
        // blue at 8. The other three must be zero, or the light would vary with direction.
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_FLOAT_EQ(terms[4 * channel], c.expected[channel]) << "channel " << channel;
            for (int term = 1; term < 4; ++term) EXPECT_EQ(terms[4 * channel + term], 0.0f);
        }
    }
}

TEST_F(ShapeInstanceTest, AShapeWithoutACollisionMeshIsPlacedAndCulledByItsRenderMeshBox) {
    // Payload flags 0x6: render data passed over and a fragment type, but no collision mesh.
    tools::ShapePayload payload;
    payload.renderData = true;
    payload.fragmentType = 0x1234;
    // Deliberately lopsided: 2 wide, 3 high and 4 deep, and not centred in y, so swapped axes or a
    // lost offset would show in the world box.
    const tools::ShapeMesh mesh = tools::ShapeMeshWriter::Box(kBare, {-1, -3, -2}, {1, 0, 2}, -1);
    struct Case {
        const char* name;
        bool meshFirst;
    };
    // Shape and mesh arrive separately and either may come first, so the bounds have to be found
    // in both orders.
    for (const Case& c : {Case{"mesh before the shape", true}, Case{"shape before the mesh", false}}) {
        SCOPED_TRACE(c.name);
        if (c.meshFirst) {
            ASSERT_TRUE(shape_test::LoadMesh(mesh));
        }
        Tavik_Shape* shape = shape_test::RegisterShape(kBare, payload);
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->m_pxCollisionMesh, nullptr);
        EXPECT_EQ(shape->m_uFragmentType, 0x1234u);
        if (!c.meshFirst) {
            ASSERT_TRUE(shape_test::LoadMesh(mesh));
        }
        // Checked only once both parts are loaded, which is the first point at which the two
        // orders should agree.
        ASSERT_NE(shape->GetBounds(), nullptr);

        // A quarter turn about y (local z along world x): the box's x and z extents swap, then it moves to
        // the position.
        Tavik_Matrix_3x3 quarterTurn;
        // The columns are where the local axes go: x to world -z, z to world +x. World x is
        // therefore local z plus 10, so -2..2 becomes 8..12; world z is minus local x, so -1..1
        // stays -1..1; y keeps -3..0.
        quarterTurn.SetColumn(0, {0, 0, -1});
        quarterTurn.SetColumn(1, {0, 1, 0});
        quarterTurn.SetColumn(2, {1, 0, 0});
        Tavik_Shape_Instance instance(kBare);
        instance.SetNewPosAndOri({10.0f, 0.0f, 0.0f}, quarterTurn);
        const Tavik_Bounding_Box box = instance.GetWorldBox();
        EXPECT_NEAR(box.minX, 8.0f, 1e-5f);
        EXPECT_NEAR(box.maxX, 12.0f, 1e-5f);
        EXPECT_NEAR(box.minY, -3.0f, 1e-5f);
        EXPECT_NEAR(box.maxY, 0.0f, 1e-5f);
        EXPECT_NEAR(box.minZ, -1.0f, 1e-5f);
        EXPECT_NEAR(box.maxZ, 1.0f, 1e-5f);

        // Culled by the mesh box's sphere: seen ahead of camera 0, not from behind.
        Tavik_Camera::SetCurrentCamera(0);
        // The box's sphere is centred at (10, -1.5, 0) with a radius of about 2.7. From z -5
        // looking along +z it lies wholly ahead; from z 5, looking the same way, it lies wholly
        // behind.
        Look({10.0f, -1.0f, -5.0f}, {0, 0, 1});
        g_draws.clear();
        // No module pass has run for this camera in this test, so the module check is left out and
        // the sphere alone decides.
        instance.AddFlags(Tavik_Shape_Instance::FLAG_IGNORE_MODULES);
        instance.Render(0);
        EXPECT_EQ(DrawnMask(), std::optional<uint32_t>(0x1));
        Look({10.0f, -1.0f, 5.0f}, {0, 0, 1});
        g_draws.clear();
        instance.Render(0);
        EXPECT_EQ(DrawnMask(), std::nullopt);

        // It has no collision: rays pass through it.
        Tavik_LOS_InputData input({10.0f, -1.0f, -5.0f}, {0, 0, 1}, Tavik_LOS_InputData::NO_GUID, 100.0f, false);
        Tavik_LOS_OutputData output;
        output.Reset(100.0f);
        EXPECT_FALSE(instance.LOSTest(instance.GetPosition(), quarterTurn, &input, &output));

        // Both stores are emptied between the rounds. With the mesh still registered from the
        // first, the second would no longer be testing a shape that arrives before its mesh.
        Tavik_GX_ShapeRenderer::Reset();
        Tavik_Shape_System::Reset();
    }
}

TEST_F(ShapeInstanceTest, AShapeWithNeitherMeshIsAPointAndNeverReadsAMissingMesh) {
    // Neither render data nor a collision mesh is set, so the instance has no source of bounds.
    tools::ShapePayload payload;
    payload.fragmentType = 7;
    ASSERT_NE(shape_test::RegisterShape(kBare, payload), nullptr);
    Tavik_Shape_Instance instance(kBare);
    instance.SetNewPosAndOri({0.5f, 0.5f, 3.0f}, Tavik_Matrix_3x3());
    // With nothing to measure, the box shrinks to the position: minimum and maximum are equal on
    // each axis. The instance still counts as placed and can be culled as a sphere without size.
    EXPECT_EQ(instance.GetWorldBox(), Tavik_Bounding_Box(0.5f, 0.5f, 0.5f, 0.5f, 3, 3));
    instance.AddFlags(Tavik_Shape_Instance::FLAG_IGNORE_MODULES);
    instance.Render(0);
    EXPECT_EQ(DrawnMask(), std::optional<uint32_t>(0x1)) << "a point ahead of the camera";
}

TEST_F(ShapeInstanceTest, LineOfSightHitsTheShapeMeshOrTheSkinsSphere) {
    Tavik_Hierarchy_Skin* skin = shape_test::MakeSkin("los_skin", true, 1.0f);
    ASSERT_NE(skin, nullptr);
    struct Case {
        const char* name;
        std::function<void(Tavik_Shape_Instance&)> make;
        Tavik_Vector_3 origin;
        // Empty means the ray must miss; the output distance is then not looked at.
        std::optional<float> distance;
    };
    // Rays run along +z from z 0 towards an instance at z 10. The crate's near face is at 10 - 0.5
    // = 9.5. The skin's sphere, centre y -1 and radius 1, spans y -2..0: a ray at y -1 meets it at
    // 10 - 1 = 9, and one at y 1.5 passes above.
    const Case cases[] = {
        // The crate's mesh is a box of half-size 0.5 at z 10.
        {"the crate's near face", [](Tavik_Shape_Instance& i) { i.SetShape(kCrate); }, {0, 0, 0}, 9.5f},
        {"beside the crate", [](Tavik_Shape_Instance& i) { i.SetShape(kCrate); }, {2, 0, 0}, std::nullopt},
        // Never posed: a sphere of the skin's radius 1 standing on the position, its centre at y -1.
        {"an unposed skin's sphere", [&](Tavik_Shape_Instance& i) { i.SetSkinAndAnimID(skin->m_uNameHash, 0, 0, 0.0f); },
         {0, -1, 0}, 9.0f},
        {"past the unposed skin's sphere",
         [&](Tavik_Shape_Instance& i) { i.SetSkinAndAnimID(skin->m_uNameHash, 0, 0, 0.0f); }, {0, 1.5f, 0}, std::nullopt},
        {"an empty instance", [](Tavik_Shape_Instance&) {}, {0, 0, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tavik_Shape_Instance instance;
        c.make(instance);
        Tavik_LOS_InputData input(c.origin, {0, 0, 1}, Tavik_LOS_InputData::NO_GUID, 100.0f, false);
        Tavik_LOS_OutputData output;
        // Starts the result at the ray's full length, the same 100 that the input was given.
        output.Reset(100.0f);
        // Place and turn are passed in and the instance itself is never positioned, so the test
        // must use these arguments and not a stored transform.
        const bool hit = instance.LOSTest({0, 0, 10}, Tavik_Matrix_3x3(), &input, &output);
        EXPECT_EQ(hit, c.distance.has_value());
        if (c.distance) {
            EXPECT_NEAR(output.m_fDistance, *c.distance, 1e-3f);
        }
    }
}

TEST_F(ShapeInstanceTest, SwitchingBetweenAShapeAndASkinKeepsOneOfThem) {
    Tavik_Hierarchy_Skin* skin = shape_test::MakeSkin("switch_skin", false);
    ASSERT_NE(skin, nullptr);
    // Declared before the instance so that it is destroyed after it; the instance's animation
    // points to this parent.
    Tavik_Animation parent(0u);
    Tavik_Shape_Instance instance(kCrate);
    EXPECT_EQ(instance.GetShapeOrSkinHashID(), kCrate);
    // Set while the instance is still a shape and has no animation to attach. The instance must
    // remember the parent and hand it to the animation it makes for the skin below.
    instance.SetParentAnimation(&parent);
    instance.SetSkinAndAnimID(skin->m_uNameHash, 0, 0, 0.0f);
    EXPECT_FALSE(instance.IsShape());
    ASSERT_NE(instance.GetAnimation(), nullptr);
    EXPECT_EQ(instance.GetAnimation()->m_pxParent, &parent) << "a new skin hangs from the parent";
    EXPECT_EQ(instance.GetShapeOrSkinHashID(), skin->m_uNameHash);
    Tavik_Animation* const animation = instance.GetAnimation();
    // Asking again for the current skin must not rebuild the animation, or its playing state would
    // be lost and pointers held to it would dangle.
    instance.SetSkinAndAnimID(skin->m_uNameHash, 0, 0, 0.0f);
    EXPECT_EQ(instance.GetAnimation(), animation) << "the same skin keeps its animation";

    // Switching back to a shape gives up the animation, so the pointer saved above must not be
    // used from here on.
    instance.SetShape(kCrate);
    EXPECT_EQ(instance.GetAnimation(), nullptr);
    EXPECT_TRUE(instance.IsShape());
    EXPECT_EQ(instance.GetShapeOrSkinHashID(), kCrate);
    // An unknown shape does not leave the old one in place: the instance ends with neither shape
    // nor skin, and its hash reads 0.
    instance.SetShape(Tavik_GetHashID("no_such_shape"));
    EXPECT_FALSE(instance.IsShape());
    EXPECT_EQ(instance.GetShapeOrSkinHashID(), 0u);
}

namespace animated {

// Keeps a count and the last flags. The count is what shows that the flags came from exactly one
// draw.
struct Seen {
    int draws = 0;
    uint32_t flags = 0;
};
Seen g_seen;
void RecordSkin(const Tavik_Animation* /*instance*/, uint32_t /*cameraMask*/, uint32_t flags,
                const Tavik_Vector_3& /*centre*/, float /*radius*/) {
    ++g_seen.draws;
    g_seen.flags = flags;
}

}  // namespace animated

TEST_F(ShapeInstanceTest, AnAnimatedInstanceHandsItsFlagsTintAndAlphaToItsAnimation) {
    Tavik_Hierarchy_Skin* skin = shape_test::MakeSkin("tinted_skin", true);
    ASSERT_NE(skin, nullptr);
    // Skins are drawn through a hook of their own, separate from the shape hook the fixture
    // installs, so this test sets it and clears it again at the end.
    Tavik_Hierarchy_System::s_pfnSkinRenderFunction = &animated::RecordSkin;
    Tavik_Lighting_System::s_uEntityAmbientRGB = 0x00336699;
    using SI = Tavik_Shape_Instance;
    struct Case {
        const char* name;
        uint32_t flags;
        uint32_t renderFlags;  // those the instance's flags add
        std::array<float, 3> tint;
    };
    // Read across the rows, the flags add one bit each: either flat flag 0x04000000, world-space
    // bones 0x08000000, no sphere test 0x10000000, modules ignored 0x20000000, no shadow
    // 0x40000000. Flat grey without a shadow is thus 0x44000000. The entity ambient 0x336699 is
    // 51, 102, 153, which over 255 gives the tint 0.2, 0.4, 0.6. Unlike the shape lighting above,
    // the skin's tint does follow the default-ambient flag, and its grey is exactly 0.5.
    const Case cases[] = {
        {"flat grey, no shadow", SI::FLAG_FLAT_GREY | SI::FLAG_NO_SHADOW, 0x44000000u, {0.5f, 0.5f, 0.5f}},
        {"flat from the entity ambient, no culling",
         SI::FLAG_FLAT_AMBIENT | SI::FLAG_DEFAULT_AMBIENT | SI::FLAG_IGNORE_MODULES | SI::FLAG_NO_SPHERE_TEST,
         0x34000000u, {0.2f, 0.4f, 0.6f}},
        {"flat from its own ambient, world-space bones", SI::FLAG_FLAT_AMBIENT | SI::FLAG_WORLDSPACE_TWEEN, 0x0C000000u,
         {1.0f, 0.0f, 0.2f}},
        {"lit normally", SI::FLAG_IGNORE_MODULES, 0x20000000u, {1.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SI instance;
        instance.SetSkinAndAnimID(skin->m_uNameHash, 0, 0, 0.0f);
        ASSERT_NE(instance.GetAnimation(), nullptr);
        instance.SetFlags(c.flags | SI::FLAG_IGNORE_MODULES);  // no module world under this camera
        // Gives the tint 1, 0, 0.2, which should appear only in the row that takes the instance's
        // own ambient; the lit row keeps a white tint.
        instance.Platform_SetAmbientRGB(255, 0, 51, 0);
        instance.SetAlpha(0.25f);
        instance.SetNewPosAndOri({0.0f, 0.0f, 5.0f}, Tavik_Matrix_3x3());
        // Reset for each row, so the single draw expected below belongs to this instance.
        animated::g_seen = {};
        instance.Render(0);
        ASSERT_EQ(animated::g_seen.draws, 1);
        // The five bits of the table together. Masking with them leaves out other flags the draw
        // may carry, and 0x20000000 is added to the expected value because the flag was forced on
        // for all rows above.
        const uint32_t added = 0x7C000000u;
        EXPECT_EQ(animated::g_seen.flags & added, c.renderFlags | 0x20000000u);
        const Tavik_Animation& animation = *instance.GetAnimation();
        EXPECT_FLOAT_EQ(animation.GetAlpha(), 0.25f);
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_FLOAT_EQ(animation.m_afRGB[channel], c.tint[channel]) << "channel " << channel;
        }
    }
    // TearDown here clears only the shape hook, so the skin hook is taken out by the test that set
    // it.
    Tavik_Hierarchy_System::s_pfnSkinRenderFunction = nullptr;
    Tavik_Lighting_System::s_uEntityAmbientRGB = 0;
}

// ---- Playing clips on an animated instance -----------------------------------------------------------------------

class ShapeInstanceClipTest : public AnimationCharacterTest {};

// Identity is checked by pointer: the same animation object has to survive both calls, and the
// same status object the first of them. A new clip must replace the clip without replacing the
// animation.
TEST_F(ShapeInstanceClipTest, TheSameSkinAndClipChangeNothingAndANewClipTweensIn) {
    ASSERT_TRUE(LoadCharacter());
    const uint32_t skin = Skin()->m_uNameHash;
    const uint32_t walk = Tavik_GetHashID(character_.walk.name.c_str());
    const uint32_t wave = Tavik_GetHashID(character_.wave.name.c_str());
    Tavik_Shape_Instance instance;
    instance.SetSkinAndAnimID(skin, walk, 0, 0.0f);
    Tavik_Animation* animation = instance.GetAnimation();
    ASSERT_NE(animation, nullptr);
    ASSERT_NE(animation->GetPrimaryStatus(), nullptr);
    EXPECT_EQ(animation->GetPrimaryAnimHashID(), walk);
    // Kept to compare addresses: a restarted clip could have the same hash and still be a new
    // status.
    const Tavik_AnimationStatus* const walking = animation->GetPrimaryStatus();

    instance.SetSkinAndAnimID(skin, walk, 0, 0.0f);
    EXPECT_EQ(instance.GetAnimation(), animation);
    EXPECT_EQ(animation->GetPrimaryStatus(), walking) << "the same clip is not started again";

    instance.SetSkinAndAnimID(skin, wave, 0, 0.0f);
    EXPECT_EQ(instance.GetAnimation(), animation);
    EXPECT_EQ(animation->GetPrimaryAnimHashID(), wave);
    // A changed clip is blended in over 0.2 rather than cut to; SetSkinAndAnimID brings in this
    // length itself when the clip differs.
    EXPECT_FLOAT_EQ(animation->GetPrimaryStatus()->GetTweenDuration(), 0.2f);
}

TEST_F(ShapeInstanceClipTest, PlayingReversedToTheEndStopsAtTheStart) {
    ASSERT_TRUE(LoadCharacter());
    const uint32_t wave = Tavik_GetHashID(character_.wave.name.c_str());
    struct Case {
        const char* name;
        int mode;
        float end;
        float expectedEnd;
    };
    // Mode 0x4 plays backwards, where an end of 1.0 would lie behind the starting point, so it is
    // turned into 0. The change applies to that pair alone: a reversed end of 0.25 and a forward
    // end of 1.0 are both kept.
    const Case cases[] = {
        {"reversed to 1.0 means back to the start", 0x4, 1.0f, 0.0f},
        {"reversed to another point keeps it", 0x4, 0.25f, 0.25f},
        {"forwards to 1.0 keeps it", 0x0, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tavik_Shape_Instance instance;
        // Gives the instance its skin with no clip, so that the status examined below comes from
        // ChangeAnimation alone.
        instance.SetSkinAndAnimID(Skin()->m_uNameHash, 0, 0, 0.0f);
        ASSERT_NE(instance.GetAnimation(), nullptr);
        instance.ChangeAnimation(wave, c.mode, 0.0f, 0.5f, c.end);
        const Tavik_AnimationStatus* primary = instance.GetAnimation()->GetPrimaryStatus();
        ASSERT_NE(primary, nullptr);
        EXPECT_EQ(instance.GetAnimation()->GetPrimaryAnimHashID(), wave);
        // The start of 0.5 must come through untouched in all three rows; only the end is ever
        // rewritten.
        EXPECT_FLOAT_EQ(primary->GetTime(), 0.5f);
        EXPECT_FLOAT_EQ(primary->GetEndTime(), c.expectedEnd);
    }
}

}  // namespace Tavik_Shape_Instance_test_scope
}  // namespace
