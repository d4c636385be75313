// One whole picture: overlay quads drawn through the frame bracket and the texture registry, rendered by
// the executor with OpenGL, compared with the pixels they must give.
#include "engine/render/Tavik_Overlay_Quad.h"

#include <gtest/gtest.h>

#include "tests/engine/render/PictureFixture.h"

namespace gfx = console::gfx;

namespace {
namespace Tavik_Overlay_Quad_test_scope {

class OverlayPicture : public TexturedPictureTest<BackEndTest> {
protected:
    void SetUp() override {
        // A texture of four quadrants.
        tools::TplImage checker = tools::TplImage::Filled(8, 8, gfx::TexelFormat::RGBA8, {0, 0, 0, 255});
        for (uint32_t y = 0; y < 8; ++y) {
            for (uint32_t x = 0; x < 8; ++x) {
                const bool right = x >= 4;
                const bool bottom = y >= 4;
                const std::array<uint8_t, 4> colour = !bottom ? (right ? std::array<uint8_t, 4>{0, 255, 0, 255}
                                                                       : std::array<uint8_t, 4>{255, 0, 0, 255})
                                                              : (right ? std::array<uint8_t, 4>{255, 255, 255, 255}
                                                                       : std::array<uint8_t, 4>{0, 0, 255, 255});
                checker.Set(x, y, colour);
            }
        }
        SetUpWithTexture("checker", checker);
    }
};

TEST_F(OverlayPicture, ATexturedQuadAndATranslucentQuadGiveTheExpectedPixels) {
    ASSERT_NE(texture_, -1);
    ASSERT_NE(Tavik_GX_Texture_Management::s_apxTextureStorage[texture_], nullptr);
    Tavik_Render::BeginFrame();
    Tavik_Overlay_Quad& quad = Tavik_Render::Overlay;
    quad.SetRectUV(0.0f, 0.0f, 1.0f, 1.0f);
    // The checker, unchanged by a white colour, at (100, 100) 200 x 100.
    quad.m_iTextureIndex = texture_;
    quad.m_uColour = 0xFFFFFFFFu;
    quad.m_eBlendMode = TAVIK_TRANSLUCENCY_OPAQUE;
    quad.SetRectXY(100.0f, 100.0f, 200.0f, 100.0f);
    quad.Render(true);
    // Half-transparent red over the black background, and over the checker's green quadrant.
    quad.m_iTextureIndex = -1;
    quad.m_uColour = 0x80FF0000u;
    quad.m_eBlendMode = TAVIK_TRANSLUCENCY_ALPHA_BLEND;
    quad.SetRectXY(350.0f, 300.0f, 100.0f, 50.0f);
    quad.Render(true);
    quad.SetRectXY(260.0f, 110.0f, 30.0f, 30.0f);
    quad.Render(true);
    Tavik_Render::EndFrame();

    ExpectPixels({
                     {"top-left quadrant", 140, 120, {255, 0, 0}},
                     {"top-right quadrant", 230, 125, {0, 255, 0}},
                     {"bottom-left quadrant", 150, 180, {0, 0, 255}},
                     {"bottom-right quadrant", 260, 185, {255, 255, 255}},
                     {"outside every quad", 50, 50, {0, 0, 0}},
                     {"just outside the checker", 305, 150, {0, 0, 0}},
                     {"red at half over black", 400, 325, {128, 0, 0}},
                     {"red at half over green", 275, 125, {128, 127, 0}}},
                 3);
}

}  // namespace Tavik_Overlay_Quad_test_scope
}  // namespace
