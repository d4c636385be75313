// The sky box's console half: the lazy rebuild after a setter, the borrowed and flipped back and right
// faces, and faces without a texture left out.
#include "engine/platform/Tavik_Wii_Skybox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/graphics_recorder.h"
#include "engine/fx/Tavik_Skybox.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Shape_Instance.h"
#include "tests/engine/platform/Tavik_Wii_DisplayUp.h"

namespace {
namespace Tavik_Wii_Skybox_test_scope {

// The sky box keeps its settings in statics, so each test starts from Initialise and the teardown
// puts the flags back before Shutdown.
class SkyboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        Tavik_Skybox::Initialise();
        // Sky objects are switched off so that the cube is tested alone; the object colour test
        // switches them on again for itself.
        Tavik_Skybox::s_bShouldRenderSkyboxObjects = false;
    }
    void TearDown() override {
        Tavik_Skybox::s_bShouldRenderSkyboxObjects = true;
        Tavik_Skybox::SetBackTextureIsFrontUpsideDown(false);
        Tavik_Skybox::SetRightTextureIsLeftUpsideDown(false);
        Tavik_Skybox::Shutdown();
    }
    Tavik_Wii_DisplayUp display_;
};

TEST_F(SkyboxTest, TheCubeIsRebuiltOnlyOnTheFirstDrawAfterASetter) {
    const float quarter = 1.57079633f;
    // The setter only raises the pending flag; the corners change in the Render that follows,
    // which also lowers the flag.
    Tavik_Skybox::SetOrientationAroundYAxis(quarter);
    EXPECT_TRUE(Tavik_Skybox::s_bRenderSetupPending);
    Tavik_Skybox::Render();
    EXPECT_FALSE(Tavik_Skybox::s_bRenderSetupPending);
    // Corner 0 (-1, 1, -1) turned a quarter about y: x' = x cos + z sin, z' = z cos - x sin.
    EXPECT_NEAR(Tavik_Wii_Skybox::s_axVertices[0].x, -1.0f, 1e-5f);
    // With cos 0 and sin 1, z' = 0 - (-1) x 1 = 1. This is the telling check, because x is -1 both
    // before and after the turn.
    EXPECT_NEAR(Tavik_Wii_Skybox::s_axVertices[0].z, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(Tavik_Wii_Skybox::s_axVertices[0].y, 1.0f);

    // A change behind the setters' back is not seen until a setter asks again.
    Tavik_Skybox::s_fOrientationAroundYAxis = 0.0f;
    Tavik_Skybox::Render();
    EXPECT_NEAR(Tavik_Wii_Skybox::s_axVertices[0].z, 1.0f, 1e-5f);
    // The colour setter has nothing to do with the angle, yet the rebuild it asks for reads the
    // orientation again, so z returns to -1.
    Tavik_Skybox::SetColours(10.0f, 20.0f, 30.0f);
    Tavik_Skybox::Render();
    EXPECT_NEAR(Tavik_Wii_Skybox::s_axVertices[0].z, -1.0f, 1e-5f);
}

TEST_F(SkyboxTest, TheBackFaceShowsTheFrontTextureUpsideDownOnlyWhenAsked) {
    // By default these faces use the slot of their own number. The flags redirect face 2 to slot 1
    // and face 4 to slot 3, and each flag leaves the other face alone.
    EXPECT_EQ(Tavik_Wii_Skybox::GetFaceTextureSlot(2), 2u);
    EXPECT_FALSE(Tavik_Wii_Skybox::IsFaceFlipped(2));
    Tavik_Skybox::SetBackTextureIsFrontUpsideDown(true);
    EXPECT_EQ(Tavik_Wii_Skybox::GetFaceTextureSlot(2), 1u);
    EXPECT_TRUE(Tavik_Wii_Skybox::IsFaceFlipped(2));
    EXPECT_FALSE(Tavik_Wii_Skybox::IsFaceFlipped(4));
    Tavik_Skybox::SetRightTextureIsLeftUpsideDown(true);
    EXPECT_EQ(Tavik_Wii_Skybox::GetFaceTextureSlot(4), 3u);
    EXPECT_TRUE(Tavik_Wii_Skybox::IsFaceFlipped(4));
    // Both flags are still set here, so the remaining faces are shown to be untouched by either.
    for (const uint32_t face : {0u, 1u, 3u, 5u}) {
        EXPECT_EQ(Tavik_Wii_Skybox::GetFaceTextureSlot(face), face);
    }
}

TEST_F(SkyboxTest, AFaceWithoutALoadedTextureIsSkipped) {
    Tavik_Skybox::Render();
    for (uint32_t face = 0; face < Tavik_Wii_Skybox::kNumFaces; ++face) {
        EXPECT_EQ(Tavik_Wii_Skybox::s_aiSkyBoxTextureIndex[face], -1) << face;
        EXPECT_FALSE(Tavik_Wii_Skybox::ShouldDrawFace(face)) << face;
    }
    EXPECT_EQ(Tavik_Wii_Skybox::s_uFacesDrawn, 0u);
    // The index is written directly, without loading a texture: 0 is refused as no texture, and 7
    // is refused because nothing is loaded under it.
    Tavik_Wii_Skybox::s_aiSkyBoxTextureIndex[1] = 0;
    EXPECT_FALSE(Tavik_Wii_Skybox::ShouldDrawFace(1)) << "index 0 counts as none";
    Tavik_Wii_Skybox::s_aiSkyBoxTextureIndex[1] = 7;
    EXPECT_FALSE(Tavik_Wii_Skybox::ShouldDrawFace(1)) << "not loaded";
}

// The water's reflection draws the cube upside down: the view that follows the camera (no translation)
// with its y column negated, and the depth range put back afterwards either way.
// A sky object's ambient colour is half the object colour, held to a byte whatever the sky chunk held.
TEST_F(SkyboxTest, ObjectColoursAreHalvedAndHeldToAByte) {
    Tavik_Skybox::s_bShouldRenderSkyboxObjects = true;
    // The current camera is a static pointer that the fixture does not restore, so the test saves
    // it and puts it back at the end.
    Tavik_CameraData* const savedCamera = Tavik_Camera::s_pxCurrentCamera;
    Tavik_Camera::s_pxCurrentCamera = &Tavik_Camera::s_axCameraStorage[0];
    ASSERT_TRUE(Tavik_Skybox::AddSkyboxObject(Tavik_Skybox::SkyboxObject{}));
    Tavik_Skybox::Render();
    const Tavik_Shape_Instance* const instance = Tavik_Skybox::GetSkyboxObject(0)->m_pxInstance;
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetAmbientRGB(), 0xFF808080u) << "255 each by default: 127.5 rounds up";

    // Halving comes first, then rounding and the limits: 81 gives 40.5 and so 41, 509 gives 254.5
    // and so 255, 511 gives 255.5 and is held at 255. Negative values and NaN end at 0.
    struct Case {
        float value;
        uint32_t byte;
    } const cases[] = {{81.0f, 41}, {509.0f, 255}, {511.0f, 255}, {1.0e6f, 255},
                       {-2.0f, 0},  {-600.0f, 0},  {std::nanf(""), 0}, {0.5f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Tavik_Skybox::SetObjectColours(c.value, 100.0f, c.value);
        // No Render stands between the setter and this check, so the new colour must already be
        // readable from the instance. Green stays at 100 / 2 = 50, which would show up channels
        // that had been swapped.
        EXPECT_EQ(instance->GetAmbientRGB(), 0xFF000000u | (c.byte << 16) | (50u << 8) | c.byte);
    }
    Tavik_Skybox::ClearSkyboxObjectList();
    Tavik_Camera::s_pxCurrentCamera = savedCamera;
}

TEST_F(SkyboxTest, TheMirroredCubeTurnsTheCamerasViewUpsideDownAroundTheCamera) {
    namespace gfx = console::gfx;
    // The camera stands away from the origin so that a translation left in the cube's matrix would
    // show as a nonzero fourth column.
    Tavik_Camera::SetPosition(Tavik_Vector_3(5.0f, -6.0f, 7.0f));
    // Draws the cube once and returns the position matrices loaded with 1 as first integer
    // argument. The depth and current-matrix checks sit inside, so they run for both the upright
    // and the mirrored draw.
    auto skyView = [](bool mirrored) {
        gfx::ClearLog();
        Tavik_Wii_Skybox::Render(mirrored);
        std::vector<gfx::Command> views;
        for (gfx::Command& load : gfx::GetLogged(gfx::Op::LoadPositionMatrix)) {
            if (load.i[0] == 1) {
                views.push_back(std::move(load));
            }
        }
        EXPECT_EQ(gfx::DescribeLog({"SetZScaleOffset"}),
                  (std::vector<std::string>{"SetZScaleOffset(1,1)", "SetZScaleOffset(1,0)"}));
        EXPECT_EQ(gfx::DescribeLog({"SetCurrentMatrix"}).back(), "SetCurrentMatrix(0)");
        return views;
    };
    const std::vector<gfx::Command> upright = skyView(false);
    const std::vector<gfx::Command> mirrored = skyView(true);
    ASSERT_EQ(upright.size(), 1u);
    ASSERT_EQ(mirrored.size(), 1u);
    // The matrix is three rows of four floats, so f[row * 4 + 3] is the translation. Negating
    // column 1 flips the cube's own y before the view turns it; negating row 1 would flip the
    // picture on the screen instead.
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(upright[0].f[row * 4 + 3], 0.0f) << "the cube follows the camera";
        EXPECT_EQ(mirrored[0].f[row * 4 + 3], 0.0f);
        for (int column = 0; column < 3; ++column) {
            const float view = Tavik_GX::s_xViewMatrix[row][column];
            EXPECT_EQ(upright[0].f[row * 4 + column], view) << row << column;
            EXPECT_EQ(mirrored[0].f[row * 4 + column], column == 1 ? -view : view) << row << column;
        }
    }
    // The camera position outlives the fixture, so it is returned to the origin by hand.
    Tavik_Camera::SetPosition(Tavik_Vector_3(0.0f, 0.0f, 0.0f));
}

}  // namespace Tavik_Wii_Skybox_test_scope
}  // namespace
