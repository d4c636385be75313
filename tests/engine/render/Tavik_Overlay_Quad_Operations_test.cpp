// The overlay quad's corner and texture-coordinate operations: plain, turned and clipped rectangles.
#include "engine/render/Tavik_Overlay_Quad.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {
namespace Tavik_Overlay_Quad_Operations_test_scope {

using Corners = std::array<float, 4>;

// Corners run top-left, top-right, bottom-right, bottom-left. Positions get the wider tolerance
// because floats are coarser there: near 200 neighbouring values lie about 1.5e-5 apart, more than
// the 1e-6 allowed for texture coordinates.
void ExpectQuad(const Tavik_Overlay_Quad& quad, const Corners& x, const Corners& y, const Corners& u, const Corners& v,
                const char* name) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(quad.m_afX[i], x[i], 1e-4f) << name << ": x of corner " << i;
        EXPECT_NEAR(quad.m_afY[i], y[i], 1e-4f) << name << ": y of corner " << i;
        EXPECT_NEAR(quad.m_afU[i], u[i], 1e-6f) << name << ": u of corner " << i;
        EXPECT_NEAR(quad.m_afV[i], v[i], 1e-6f) << name << ": v of corner " << i;
    }
}

TEST(OverlayQuadOperations, RectanglesFillTheCornersClockwiseFromTheTopLeft) {
    Tavik_Overlay_Quad quad;
    // Takes left, top, width and height: the right edge is 10 + 100 = 110. SetRectUV works alike,
    // 0.25 + 0.5 = 0.75.
    quad.SetRectXY(10.0f, 20.0f, 100.0f, 50.0f);
    quad.SetRectUV(0.25f, 0.5f, 0.5f, 0.25f);
    ExpectQuad(quad, {10, 110, 110, 10}, {20, 20, 70, 70}, {0.25f, 0.75f, 0.75f, 0.25f}, {0.5f, 0.5f, 0.75f, 0.75f},
               "plain");
    EXPECT_TRUE(quad.m_bAxisAligned);
}

TEST(OverlayQuadOperations, ATurnedRectangleTurnsEachCornerAboutTheCentre) {
    Tavik_Overlay_Quad quad;
    // A plain rectangle first, so that the turned one has to clear m_bAxisAligned.
    quad.SetRectXY(0.0f, 0.0f, 1.0f, 1.0f);
    // A quarter turn takes the top-left offset (-w/2, -h/2) to (+h/2, -w/2).
    quad.SetRotatedRectXY(100.0f, 200.0f, 40.0f, 20.0f, 1.5707964f);
    // The top-left offset (-20, -10) turns into (10, -20), which about the centre (100, 200) is
    // (110, 180). The texture coordinates are those of a new quad, the whole texture, and turning
    // leaves them alone.
    ExpectQuad(quad, {110, 110, 90, 90}, {180, 220, 220, 180}, {0, 1, 1, 0}, {0, 0, 1, 1}, "quarter turn");
    EXPECT_FALSE(quad.m_bAxisAligned);
    quad.SetRotatedRectXY(100.0f, 200.0f, 40.0f, 20.0f, 0.0f);
    ExpectQuad(quad, {80, 120, 120, 80}, {190, 190, 210, 210}, {0, 1, 1, 0}, {0, 0, 1, 1}, "no turn");
}

// A 100 x 100 rectangle at (100, 100) with the whole texture, against clip rectangles.
TEST(OverlayQuadOperations, AClippedRectangleCutsItsTextureInProportion) {
    struct Case {
        const char* name;
        // Edges of the clip rectangle as positions, not a width and height.
        float left, top, right, bottom;
        Corners x, y, u, v;
    };
    // The share cut off an edge is cut off the texture too: a left clip at 110 removes 10 of 100
    // pixels, so u starts at 0.1, and a bottom at 180 ends v at 0.8. When nothing is left,
    // positions and texture coordinates all become 0; touching an edge counts as nothing left.
    const Case cases[] = {
        {"inside", 0, 0, 640, 480, {100, 200, 200, 100}, {100, 100, 200, 200}, {0, 1, 1, 0}, {0, 0, 1, 1}},
        {"left quarter outside", 125, 0, 640, 480, {125, 200, 200, 125}, {100, 100, 200, 200},
         {0.25f, 1, 1, 0.25f}, {0, 0, 1, 1}},
        {"right half outside", 0, 0, 150, 480, {100, 150, 150, 100}, {100, 100, 200, 200}, {0, 0.5f, 0.5f, 0},
         {0, 0, 1, 1}},
        {"cut on all sides", 110, 120, 190, 180, {110, 190, 190, 110}, {120, 120, 180, 180},
         {0.1f, 0.9f, 0.9f, 0.1f}, {0.2f, 0.2f, 0.8f, 0.8f}},
        {"entirely outside", 300, 0, 640, 480, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"touching the edge only", 0, 200, 640, 480, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Tavik_Overlay_Quad quad;
        // Must come before the clipping, which reads these coordinates and overwrites them with
        // the cut ones.
        quad.SetRectUV(0.0f, 0.0f, 1.0f, 1.0f);
        quad.SetClippedRectXY(100.0f, 100.0f, 100.0f, 100.0f, c.left, c.top, c.right, c.bottom);
        ExpectQuad(quad, c.x, c.y, c.u, c.v, c.name);
    }
}

// The texture coordinates are read from what was set before: a flipped or partial texture stays so.
TEST(OverlayQuadOperations, ClippingKeepsAFlippedOrPartialTextureAsItWas) {
    Tavik_Overlay_Quad quad;
    // A negative span flips the texture: u runs from 0.5 down to 0. Cutting the left half of the
    // rectangle moves its start to 0.5 - 0.5 * 0.5 = 0.25, and v keeps running from 1 to 0.
    quad.SetRectUV(0.5f, 1.0f, -0.5f, -1.0f);
    quad.SetClippedRectXY(0.0f, 0.0f, 100.0f, 100.0f, 50.0f, 0.0f, 640.0f, 480.0f);
    ExpectQuad(quad, {50, 100, 100, 50}, {0, 0, 100, 100}, {0.25f, 0, 0, 0.25f}, {1, 1, 0, 0}, "flipped");

    // A texture span of zero keeps a tiny scale instead of dividing into nothing.
    quad.SetRectUV(0.3f, 0.3f, 0.0f, 0.0f);
    // The coordinates were set again just above because the first clipping changed them. With no
    // span, u and v must stay at 0.3 however much is cut.
    quad.SetClippedRectXY(0.0f, 0.0f, 100.0f, 100.0f, 50.0f, 50.0f, 640.0f, 480.0f);
    EXPECT_NEAR(quad.m_afU[0], 0.3f, 1e-6f);
    EXPECT_NEAR(quad.m_afV[2], 0.3f, 1e-6f);
    EXPECT_TRUE(std::isfinite(quad.m_afU[1]) && std::isfinite(quad.m_afV[2]));
}

}  // namespace Tavik_Overlay_Quad_Operations_test_scope
}  // namespace
