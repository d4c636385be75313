/*
 * Checks that the overlay draws its box as a single textured quad in pixels, coloured white with
 * the page's alpha, and nothing once hidden. Each test places an overlay, renders it and reads the
 * quad log.
 */
#include "game/menus/KX_MenuElement_Overlay.h"

#include <gtest/gtest.h>

#include "tests/game/menus/WidgetTestSupport.h"

namespace {
namespace KX_MenuElement_Overlay_test_scope {

using widget_test::QuadLog;

class OverlayTest : public widget_test::WidgetTest {};

TEST_F(OverlayTest, DrawsItsBoxWithThePageAlpha) {
    Tavik_MenuLayer layer;
    layer.m_fAlpha = 0.25f;
    KX_MenuElement_Overlay overlay(&layer);
    EXPECT_EQ(layer.m_xElements.GetTail()->m_xData, &overlay);
    overlay.SetPositionAndExtent({0.25f, 0.5f}, {0.5f, 0.25f});
    overlay.SetTexture(42);
    EXPECT_FLOAT_EQ(overlay.GetCentrePos()->x, 0.5f);
    EXPECT_FLOAT_EQ(overlay.GetCentrePos()->y, 0.625f);

    QuadLog quads;
    ASSERT_TRUE(overlay.Render());
    ASSERT_EQ(quads.m_axQuads.size(), 1u);
    const widget_test::Drawn& quad = quads.m_axQuads[0];
    // The box is given from 0 to 1 and drawn on a 640 x 480 screen: x runs from 0.25 x 640 = 160
    // to 0.75 x 640 = 480, and y from 240 to 360.
    EXPECT_FLOAT_EQ(quad.left, 160.0f);
    EXPECT_FLOAT_EQ(quad.top, 240.0f);
    EXPECT_FLOAT_EQ(quad.right, 480.0f);
    EXPECT_FLOAT_EQ(quad.bottom, 360.0f);
    EXPECT_FLOAT_EQ(quad.u0, 0.0f);
    EXPECT_FLOAT_EQ(quad.v1, 1.0f);
    EXPECT_EQ(quad.texture, 42);
    EXPECT_EQ(quad.colour, 0x40FFFFFFu);  // round(255 x 0.25) = 64
}

TEST_F(OverlayTest, HiddenOverlayDrawsNothing) {
    KX_MenuElement_Overlay overlay(nullptr);
    overlay.SetPositionAndExtent({0.0f, 0.0f}, {1.0f, 1.0f});
    overlay.SetVisible(false);
    QuadLog quads;
    // Hidden still counts as success.
    EXPECT_TRUE(overlay.Render());
    EXPECT_TRUE(quads.m_axQuads.empty());
}

}  // namespace KX_MenuElement_Overlay_test_scope
}  // namespace
