// Cameras: field of view, angles and the projection of world points to the screen.
#include "engine/render/Tavik_Camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Viewport.h"

namespace {
namespace Tavik_Camera_test_scope {

constexpr float kPi = 3.14159265f;

// The camera, viewport and render settings are static and outlive a test, so every test starts
// from the state SetUp builds: camera 0 at the origin, unturned, on a 640 by 480 picture at 4:3,
// with no mirroring and no sub-pixel offset. Tests change only what they are about.
class Cameras : public testing::Test {
protected:
    void SetUp() override {
        Tavik_Viewport::Width = 640;
        Tavik_Viewport::Height = 480;
        Tavik_Render::s_bRenderMirrored = false;
        Tavik_Render::s_xSubPixelOffset = Tavik_Vector_2();
        // The setters below act on the current camera, so it is chosen first.
        Tavik_Camera::SetCurrentCamera(0);
        Tavik_Camera::SetPhysicalScreenAspectRatio(Tavik_Camera::kStandardAspectRatio);
        // Comes after the aspect ratio, because the default horizontal angle is worked out from
        // it; in the other order the camera would keep a width made for the ratio of an earlier
        // test.
        Tavik_Camera::SetToDefaults();
        Tavik_Camera::SetPosition(Tavik_Vector_3(0.0f, 0.0f, 0.0f));
        Tavik_Camera::SetOrientation(Tavik_Matrix_3x3());
    }
    void TearDown() override {
        Tavik_Camera::SetPhysicalScreenAspectRatio(Tavik_Camera::kStandardAspectRatio);
        Tavik_Camera::SetToDefaults();
        Tavik_Render::s_bRenderMirrored = false;
    }
};

// Known points seen by a camera at the origin looking down +z (the world's y points down), with a 90
// degree horizontal field of view over the whole screen.
TEST_F(Cameras, KnownPointsLandOnTheExpectedPixelsAt4By3And16By9) {
    struct Case {
        const char* name;
        float aspect;
        Tavik_Vector_3 point;
        float x;
        // Expected pixels. Across, x = (0.5 + 0.5 * 5 / 10) * 640 = 480 for the point a quarter
        // right; down at 16:9, y = (0.5 + 0.5 * 3 / 10 * 16/9) * 480 = 368.
        float y;
        // The edge itself counts as inside: x = 640 passes, 672 does not. A point outside still
        // gets its coordinates written.
        bool inside;
    };
    const float wide = Tavik_Camera::kWidescreenAspectRatio;
    const float standard = Tavik_Camera::kStandardAspectRatio;
    const Case cases[] = {
        {"ahead, 4:3", standard, {0, 0, 10}, 320, 240, true},
        {"right edge, 4:3", standard, {10, 0, 10}, 640, 240, true},
        {"a quarter right, 4:3", standard, {5, 0, 10}, 480, 240, true},
        // Vertically the half angle is atan(tan 45 / (4/3)): y = 0.5 + 0.5 * 3 / 10 * 4/3 = 0.7.
        {"below, 4:3", standard, {0, 3, 10}, 320, 336, true},
        {"beyond the right edge", standard, {11, 0, 10}, 672, 240, false},
        {"ahead, 16:9", wide, {0, 0, 10}, 320, 240, true},
        {"below, 16:9", wide, {0, 3, 10}, 320, 368, true},
        {"right edge, 16:9", wide, {10, 0, 10}, 640, 240, true},
    };
    for (const Case& c : cases) {
        Tavik_Camera::SetPhysicalScreenAspectRatio(c.aspect);
        Tavik_Camera::SetHorizontalFieldOfView(kPi / 2.0f, 1.0f);
        // Projection overwrites its argument with the screen position, so each case works on a
        // copy. Only x and y are replaced; z keeps the world depth.
        Tavik_Vector_3 point = c.point;
        EXPECT_EQ(Tavik_Camera::ProjectWorldCoordsToScreenSpace(point, true), c.inside) << c.name;
        EXPECT_NEAR(point.x, c.x, 0.01f) << c.name;
        EXPECT_NEAR(point.y, c.y, 0.01f) << c.name;
        EXPECT_FLOAT_EQ(point.z, c.point.z) << c.name;
    }
}

TEST_F(Cameras, AViewingAreaAndTheSubPixelOffsetPlaceThePixels) {
    Tavik_Camera::SetHorizontalFieldOfView(kPi / 2.0f, 2.0f);
    Tavik_ViewingArea area;
    area.m_fWidth = 1.0f;
    area.m_fHeight = 0.5f;
    // The area is the lower half of the screen, so its centre lies at 0.5 + 0.5 * 0.5 = 0.75 of
    // the height, 360 pixels. The offset is added in pixels after scaling, giving 360.5 down and
    // 320.25 across.
    area.m_fY = 0.5f;
    Tavik_Camera::SetViewingArea(area);
    Tavik_Render::s_xSubPixelOffset = Tavik_Vector_2(0.25f, 0.5f);
    Tavik_Vector_3 point(0.0f, 0.0f, 5.0f);
    EXPECT_TRUE(Tavik_Camera::ProjectWorldCoordsToScreenSpace(point, true));
    EXPECT_FLOAT_EQ(point.x, 320.25f);
    EXPECT_FLOAT_EQ(point.y, 360.5f);
}

TEST_F(Cameras, PointsInTheCameraPlaneOrStraightBehindCountAsTheCentre) {
    Tavik_Vector_3 inPlane(3.0f, -2.0f, 0.0f);
    // With false the result stays a fraction of the screen, 0.5 being the middle. At depth 0 there
    // is nothing to divide by, so the centre stands in and the call still returns true.
    EXPECT_TRUE(Tavik_Camera::ProjectWorldCoordsToScreenSpace(inPlane, false));
    EXPECT_FLOAT_EQ(inPlane.x, 0.5f);
    EXPECT_FLOAT_EQ(inPlane.y, 0.5f);
    Tavik_Vector_3 behind(0.0f, 0.0f, -7.0f);
    EXPECT_TRUE(Tavik_Camera::ProjectWorldCoordsToScreenSpace(behind, false));
    EXPECT_FLOAT_EQ(behind.x, 0.5f);
    EXPECT_FLOAT_EQ(behind.z, -7.0f) << "callers that care test the depth";
}

TEST_F(Cameras, AMirroredPictureSwapsLeftAndRight) {
    Tavik_Camera::SetHorizontalFieldOfView(kPi / 2.0f, 1.0f);
    Tavik_Render::s_bRenderMirrored = true;
    Tavik_Vector_3 point(5.0f, 0.0f, 10.0f);
    Tavik_Camera::ProjectWorldCoordsToScreenSpace(point, false);
    // Unmirrored, the point lies at 0.5 + 0.5 * 5 / 10 = 0.75; mirroring turns that into 1 - 0.75
    // = 0.25.
    EXPECT_FLOAT_EQ(point.x, 0.25f);
}

TEST_F(Cameras, DefaultsGiveA67AndAHalfDegreeVerticalViewWiderOn16By9) {
    Tavik_Camera::SetToDefaults();
    // Kept by value, since the second SetToDefaults overwrites the field it is compared with.
    const float standardHalfWidth = Tavik_Camera::s_pxCurrentCamera->m_fHalfHorizontalFOV;
    EXPECT_NEAR(Tavik_Camera::s_pxCurrentCamera->m_fHalfVerticalFOV * 2.0f, 67.5f * kPi / 180.0f, 1e-6f);
    // 0.5890486 is half of 67.5 degrees in radians. The ratio scales the tangents of the half
    // angles, not the angles themselves.
    EXPECT_NEAR(std::tan(standardHalfWidth), std::tan(0.5890486f) * 4.0f / 3.0f, 1e-5f);
    Tavik_Camera::SetPhysicalScreenAspectRatio(Tavik_Camera::kWidescreenAspectRatio);
    Tavik_Camera::SetToDefaults();
    EXPECT_GT(Tavik_Camera::s_pxCurrentCamera->m_fHalfHorizontalFOV, standardHalfWidth);
    EXPECT_EQ(Tavik_Camera::s_pxCurrentCamera->m_uEntityToIgnore, 0u);
}

TEST_F(Cameras, OnlyExactly16By9CountsAsWidescreen) {
    // 1.78 is only about 0.002 above 16/9, so rounded ratios must not be passed where widescreen
    // is meant.
    Tavik_Camera::SetPhysicalScreenAspectRatio(1.78f);
    EXPECT_FALSE(Tavik_Camera::s_bIsWidescreen);
    Tavik_Camera::SetPhysicalScreenAspectRatio(16.0f / 9.0f);
    EXPECT_TRUE(Tavik_Camera::s_bIsWidescreen);
}

TEST_F(Cameras, AnglesAndMatricesRebuildEachOtherIncludingStraightUpAndDown) {
    for (float pitch : {0.3f, kPi / 2.0f, -kPi / 2.0f}) {
        // Looking straight up or down, yaw and roll turn about the same axis and a matrix holds
        // only their combined turn. The poles are therefore tried with roll 0, the split the
        // rebuilt angles settle on.
        const Tavik_Euler_3 angles(pitch, 0.7f, pitch == 0.3f ? -0.2f : 0.0f);
        Tavik_Camera::SetOrientation(angles);
        const Tavik_Matrix_3x3 matrix = Tavik_Camera::s_pxCurrentCamera->m_xOrientation;
        Tavik_Camera::SetOrientation(matrix);
        const Tavik_Euler_3& back = Tavik_Camera::s_pxCurrentCamera->m_xAngles;
        EXPECT_NEAR(back.x, angles.x, 1e-4f) << pitch;
        EXPECT_NEAR(back.y, angles.y, 1e-4f) << pitch;
        EXPECT_NEAR(back.z, angles.z, 1e-4f) << pitch << ": the roll at a pole is 0";
    }
}

TEST_F(Cameras, ChangingTheCameraMarksItChanged) {
    // Cleared first because SetUp's own calls go through the same setters; the checks then rest on
    // SetPosition alone.
    Tavik_Camera::s_bCameraHasChanged = false;
    Tavik_Camera::s_xFrustumPlanes.m_bNeedsRebuild = false;
    Tavik_Camera::SetPosition(Tavik_Vector_3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(Tavik_Camera::s_bCameraHasChanged);
    EXPECT_TRUE(Tavik_Camera::s_xFrustumPlanes.m_bNeedsRebuild);
    Tavik_Camera::s_bCameraHasChanged = false;
    Tavik_Camera::SetCurrentCamera(2);
    EXPECT_TRUE(Tavik_Camera::s_bCameraHasChanged);
    EXPECT_EQ(Tavik_Camera::s_pxCurrentCamera, &Tavik_Camera::s_axCameraStorage[2]);
    // One bit per camera: 1 << 2 = 4.
    EXPECT_EQ(Tavik_Camera::s_ucCameraIndexBitFlag, 4);
    // TearDown resets only the current camera, so camera 0 is selected again before it runs.
    Tavik_Camera::SetCurrentCamera(0);
}

}  // namespace Tavik_Camera_test_scope
}  // namespace
