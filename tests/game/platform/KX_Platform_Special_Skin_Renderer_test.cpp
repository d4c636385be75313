// The console half of the holograms: depth first, then the additive unlit colour pass with a constant
// alpha of trunc(255 x alpha), cameras from the last to the first; a skin or hierarchy without its console
// mesh draws nothing; a flicker stretches the model about its centre, and without one the usual matrices
// stay.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "console/graphics_recorder.h"
#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/platform/Tavik_GX_HierarchyRenderer.h"
#include "engine/platform/Tavik_GX_SmoothSkinRenderer.h"
#include "engine/render/Tavik_Material_System.h"
#include "engine/render/Tavik_Render.h"
#include "game/fx/KX_Special_Skin_Renderer.h"
#include "tests/engine/platform/SkinnedMeshTestSupport.h"
#include "tests/engine/render/BackEndFixture.h"
#include "tools/lib/SkinnedMeshWriter.h"

namespace gfx = console::gfx;

namespace {
namespace KX_Platform_Special_Skin_Renderer_test_scope {

using Skin = KX_Special_Skin_Renderer;
using tools::SkinnedMeshWriter;

// Sets up the material system and both mesh renderers for tests that load a small mesh, make an
// instance of a skin with the same name, draw it and read the recorded graphics commands back.
// Mesh and skin are tied together by that name alone, so a test that skips the load gets an
// instance without a console mesh.
class HologramDraw : public BackEndTest {
protected:
    void SetUp() override {
        BackEndTest::SetUp();
        Tavik_Material_System::Initialise();
        Tavik_GX_SmoothSkinRenderer::Initialise();
        Tavik_GX_HierarchyRenderer::Initialise();
        skinned_mesh_test::ResetCameras();
        Skin::Initialise();
        Tavik_Random::Initialise();
        // The flicker test sets the game step to 0, so the value is kept here and put back in
        // TearDown.
        savedStep_ = Tavik_Timers::s_fGameTime;
    }
    void TearDown() override {
        // The instances go first, before the skins they were made from are released.
        instances_.clear();
        Tavik_Animation_System::s_xHandler.ReleaseAll();
        // Initialised a second time so that a flicker started by one test does not carry over to
        // the next.
        Skin::Initialise();
        Tavik_Timers::s_fGameTime = savedStep_;
        // Shut down in the opposite order to SetUp: the renderers before the material system, the
        // base last.
        Tavik_GX_HierarchyRenderer::Shutdown();
        Tavik_GX_SmoothSkinRenderer::Shutdown();
        Tavik_Material_System::Shutdown();
        skinned_mesh_test::ResetCameras();
        BackEndTest::TearDown();
    }

    // A box on bone 0 and one blended between bones 1 and 2, in two materials.
    static void LoadSmoothMesh(const char* name) {
        tools::SmoothSkinMesh mesh;
        mesh.skinName = name;
        // Full weight, 255, on bone 0. The last argument is the material; the two boxes differ in
        // it, so the mesh draws as two batches of 12 triangles.
        SkinnedMeshWriter::AddSmoothBox(mesh, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {{0, 255}}, 0);
        SkinnedMeshWriter::AddSmoothBox(mesh, {-0.25f, -1.25f, -0.25f}, {0.25f, -0.75f, 0.25f},
                                        SkinnedMeshWriter::Weights({{1, 0.5f}, {2, 0.5f}}), 1);
        const std::vector<uint8_t> bytes = SkinnedMeshWriter::SmoothSkinPayload(mesh);
        // A failed ASSERT leaves just this helper; the calling test runs on without the mesh.
        ASSERT_TRUE(Tavik_GX_SmoothSkinRenderer::AddSmoothSkin(bytes.data(), static_cast<uint32_t>(bytes.size()), 0, 1));
    }
    static void LoadRigidMesh(const char* name) {
        tools::RigidMesh mesh;
        mesh.skinName = name;
        // Two boxes give two draws and 24 triangles per pass and camera, which the hierarchy test
        // counts on.
        SkinnedMeshWriter::AddRigidBox(mesh, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 0, -1);
        SkinnedMeshWriter::AddRigidBox(mesh, {-0.25f, -0.25f, -0.25f}, {0.25f, 0.25f, 0.25f}, 1, -1);
        const std::vector<uint8_t> bytes = SkinnedMeshWriter::RigidPayload(mesh);
        ASSERT_TRUE(Tavik_GX_HierarchyRenderer::AddHierarchy(bytes.data(), static_cast<uint32_t>(bytes.size()),
                                                             mesh.version));
    }

    // An instance of a three-bone skin of the name, its box from (-1, -2, -1) to (1, 0, 1).
    Tavik_Animation* Instance(const char* name) {
        Tavik_Hierarchy_Skin* skin = nullptr;
        // ASSERT works only in functions that return void, so the failure is reported by hand and
        // null handed back.
        if (!Tavik_Animation_System::s_xHandler.NewSkin(name, skin) || skin == nullptr) {
            ADD_FAILURE() << "skin " << name;
            return nullptr;
        }
        // The bone count has to match the four arrays below, three entries each. Bone 0 is the
        // root, with parent -1, and bones 1 and 2 hang from it.
        skin->m_iNumBones = 3;
        skin->m_piParentIndices = new int32_t[3]{-1, 0, 0};
        skin->m_pxRestFrames = new Tavik_Hierarchy_Bone_RestFrame[3];
        skin->m_pxRestPos = new Tavik_Vector_3[3]{{0, 0, 0}, {0, 1, 0}, {0, 1, 0}};
        skin->m_pxRestOri = new Tavik_Matrix_3x3[3];
        // The arguments run minimum then maximum for each axis: x -1 to 1, y -2 to 0, z -1 to 1.
        // The middle is therefore (0, -1, 0), the point the flicker test starts from.
        skin->m_xBB = Tavik_Bounding_Box(-1.0f, 1.0f, -2.0f, 0.0f, -1.0f, 1.0f);
        // The fixture owns the instance, so the plain pointer returned stays good until TearDown
        // clears the list.
        instances_.push_back(std::make_unique<Tavik_Animation>(skin->m_uNameHash));
        return instances_.back().get();
    }

    // A running total; the tests read it before and after drawing and compare the difference.
    static int32_t Triangles(uint32_t counter) { return Tavik_Render::s_aiNumberOfTrianglesRendered[counter]; }

    std::vector<std::unique_ptr<Tavik_Animation>> instances_;
    float savedStep_ = 0.0f;
};

// Mask 0x5 picks cameras 0 and 2 of the three. The cameras change inside a batch, so the log
// repeats camera 2, camera 0 four times: two batches in the depth pass, then two in the colour
// pass.
TEST_F(HologramDraw, ASkinLaysDownDepthThenAddsItsColourCamerasLastToFirst) {
    skinned_mesh_test::ThreeCameras();
    LoadSmoothMesh("decoy");
    Tavik_Animation* const decoy = Instance("decoy");
    skinned_mesh_test::CurrentSkeleton skeleton({{0, 0, 0}, {0, 1, 0}, {0, 1, 0}}, {0, 0, 5});
    const int32_t before = Triangles(4);
    gfx::ClearLog();
    Skin::Platform_RenderHologramSkin(decoy, 0.5f, -1, 0x5, 0, {}, 1.0f, false);
    // The skinning looks at the cameras first (the first "camera 2"), then the two passes draw.
    const std::vector<std::string> expected = {
        "camera 2", "depth",    "camera 2", "draw", "camera 0", "draw", "camera 2", "draw", "camera 0", "draw",
        "camera 2", "draw",     "camera 0", "draw", "camera 2", "draw", "camera 0", "draw"};
    EXPECT_EQ(skinned_mesh_test::DrawLog(), expected);
    // Two passes x two batches x two cameras make 8 draws of a 12-triangle box, 96 in all.
    EXPECT_EQ(Triangles(4) - before, 8 * 12);
    const std::vector<gfx::Command> constants = gfx::GetLogged(gfx::Op::SetTevKColour);
    ASSERT_FALSE(constants.empty());
    // The last constant set belongs to the colour pass. 255 x 0.5 is 127.5, so rounding instead of
    // cutting off would give 128.
    EXPECT_EQ(constants.back().i[4], 127) << "trunc(255 x 0.5)";
    EXPECT_EQ(Tavik_Render::CurrentStates.m_eTranslucencyMode, TAVIK_TRANSLUCENCY_ADDITIVE);
    EXPECT_EQ(Tavik_GX_SmoothSkin_RenderBuffer::GetNumEntriesInFlight(), 0u) << "the skinned entry is closed";
}

// Here the camera is the outer loop, unlike the smooth skin: mask 0x3 gives camera 1, then camera
// 0, and each runs both passes, two depth draws and two colour draws, before the next camera
// starts.
TEST_F(HologramDraw, AHierarchyDrawsDepthThenColourForEachCamera) {
    skinned_mesh_test::ThreeCameras();
    LoadRigidMesh("double");
    Tavik_Animation* const decoy = Instance("double");
    // The hierarchy call takes no alpha argument, so the value has to come from the instance: 255
    // x 0.75 = 191.25, cut to 191.
    decoy->SetAlpha(0.75f, false);
    skinned_mesh_test::CurrentSkeleton skeleton({{0, 0, 0}, {0, 1, 0}, {0, 1, 0}}, {0, 0, 5});
    const int32_t before = Triangles(3);
    gfx::ClearLog();
    Skin::Platform_RenderHologramHierarchy(decoy, 0x3, 0, {}, 1.0f, false);
    const std::vector<std::string> expected = {"camera 1", "depth", "draw", "draw", "draw", "draw",
                                               "camera 0", "depth", "draw", "draw", "draw", "draw"};
    EXPECT_EQ(skinned_mesh_test::DrawLog(), expected);
    EXPECT_EQ(Triangles(3) - before, 2 * 2 * 2 * 12);
    const std::vector<gfx::Command> constants = gfx::GetLogged(gfx::Op::SetTevKColour);
    ASSERT_FALSE(constants.empty());
    EXPECT_EQ(constants.back().i[4], 191) << "trunc(255 x 0.75), the instance's own alpha";
}

// Unclamped, 1.5 would give 382 and -0.5 would give -127. NaN needs a row of its own because
// comparisons with it are false and converting it to an integer is undefined, so an ordinary clamp
// may let it through.
TEST_F(HologramDraw, TheAlphaConstantIsClampedAndOneThatIsNotANumberIsTransparent) {
    skinned_mesh_test::ThreeCameras();
    LoadSmoothMesh("decoy");
    Tavik_Animation* const decoy = Instance("decoy");
    skinned_mesh_test::CurrentSkeleton skeleton({{0, 0, 0}, {0, 1, 0}, {0, 1, 0}}, {0, 0, 5});
    const struct {
        const char* name;
        float alpha;
        int32_t constant;
    } rows[] = {
        {"past 1", 1.5f, 255},
        {"below 0", -0.5f, 0},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& row : rows) {
        // Cleared for each row, so that the last constant in the log comes from this row's draw.
        gfx::ClearLog();
        Skin::Platform_RenderHologramSkin(decoy, row.alpha, -1, 0x1, 0, {}, 1.0f, false);
        const std::vector<gfx::Command> constants = gfx::GetLogged(gfx::Op::SetTevKColour);
        ASSERT_FALSE(constants.empty()) << row.name;
        EXPECT_EQ(constants.back().i[4], row.constant) << row.name;
    }
}

// Both skins exist in the animation system, but no mesh was loaded under either name. A null
// instance must be just as harmless. The missing draw sync shows that the skinning stops before it
// takes a ring entry, not merely before drawing.
TEST_F(HologramDraw, WithoutAConsoleMeshNothingIsDrawn) {
    Tavik_Animation* const smooth = Instance("no_smooth_mesh");
    Tavik_Animation* const rigid = Instance("no_rigid_mesh");
    skinned_mesh_test::CurrentSkeleton skeleton({{0, 0, 0}, {0, 1, 0}, {0, 1, 0}}, {0, 0, 5});
    gfx::ClearLog();
    Skin::Platform_RenderHologramSkin(smooth, 1.0f, -1, 0x1, 0, {}, 1.0f, false);
    Skin::Platform_RenderHologramHierarchy(rigid, 0x1, 0, {}, 1.0f, false);
    Skin::Platform_RenderHologramSkin(nullptr, 1.0f, -1, 0x1, 0, {}, 1.0f, false);
    EXPECT_TRUE(gfx::GetLogged(gfx::Op::CallDisplayList).empty());
    EXPECT_TRUE(gfx::GetLogged(gfx::Op::SetDrawSync).empty()) << "no ring entry was used";
}

TEST_F(HologramDraw, AFlickerStretchesTheModelAboutItsCentreAndNoFlickerKeepsTheView) {
    LoadSmoothMesh("decoy");
    Tavik_Animation* const decoy = Instance("decoy");
    skinned_mesh_test::CurrentSkeleton skeleton({{0, 0, 0}, {0, 1, 0}, {0, 1, 0}}, {0, 0, 5});

    // No flicker: every position matrix is the camera's view.
    gfx::ClearLog();
    // SetUp has just initialised the renderer and no flicker update has run, so the model must be
    // drawn unstretched.
    Skin::Platform_RenderHologramSkin(decoy, 1.0f, -1, 0x1, 0, {}, 1.0f, false);
    std::vector<gfx::Command> matrices = gfx::GetLogged(gfx::Op::LoadPositionMatrix);
    ASSERT_FALSE(matrices.empty());
    for (const gfx::Command& matrix : matrices) {
        // The 3x4 matrix is compared as 12 floats in a row.
        for (int element = 0; element < 12; ++element) {
            EXPECT_FLOAT_EQ(matrix.f[element], (&Tavik_GX::s_xViewMatrix[0][0])[element]);
        }
    }

    // A flicker: the view times the stretch about the box's middle moved with bone 0, (0, -1, 5).
    Tavik_Timers::s_fGameTime = 0.0f;
    // With a game step of 0 the update starts a flicker and no time runs off it. The draw below
    // must use the same stretch as the matrix fetched here, so no further update may come between
    // them.
    Skin::UpdateFlicker();
    float stretch[3][4];
    ASSERT_TRUE(Skin::GetFlickerMatrix({0.0f, -1.0f, 5.0f}, stretch));
    // With a stretch of 1 the expected matrix could equal the plain view, and the count below
    // would prove nothing.
    EXPECT_NE(stretch[0][0], 1.0f);
    gfx::ClearLog();
    Skin::Platform_RenderHologramSkin(decoy, 1.0f, -1, 0x1, 0, {}, 1.0f, false);
    float expected[3][4];
    // View x stretch: a point is stretched in world space first and then taken into the view.
    gfx::Concat34(Tavik_GX::s_xViewMatrix, stretch, expected);
    matrices = gfx::GetLogged(gfx::Op::LoadPositionMatrix);
    // Matches are counted rather than demanded of all matrices, so other position loads may appear
    // in the log. One camera x two batches x two passes gives 4.
    int stretched = 0;
    for (const gfx::Command& matrix : matrices) {
        bool same = true;
        for (int element = 0; element < 12; ++element) {
            same = same && std::fabs(matrix.f[element] - (&expected[0][0])[element]) < 1e-4f;
        }
        stretched += same ? 1 : 0;
    }
    EXPECT_EQ(stretched, 4) << "two batches, depth and colour";
}

}  // namespace KX_Platform_Special_Skin_Renderer_test_scope
}  // namespace
