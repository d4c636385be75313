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

// Overlapping quads, half of them translucent, in runs that share a texture and blend mode and runs that
// change them (glyphs with their shadows, then a bar of another kind, then glyphs again).
void DrawOverlappingQuads(int32_t texture) {
    Tavik_Overlay_Quad& quad = Tavik_Render::Overlay;
    for (int index = 0; index < 12; ++index) {
        const bool shadow = index % 2 == 0;
        quad.m_iTextureIndex = index >= 6 && index < 8 ? -1 : texture;
        quad.m_eBlendMode = index == 7 ? TAVIK_TRANSLUCENCY_OPAQUE : TAVIK_TRANSLUCENCY_ALPHA_BLEND;
        quad.m_uColour = shadow ? 0xA0000000u : 0xC0FFC080u - static_cast<uint32_t>(index) * 0x00100010u;
        quad.SetRectUV(0.1f * static_cast<float>(index % 3), 0.0f, 0.6f, 0.9f);
        const float x = 60.0f + 25.0f * static_cast<float>(index) + (shadow ? 2.0f : 0.0f);
        quad.SetRectXY(x, 80.0f + 10.0f * static_cast<float>(index % 4) + (shadow ? 2.0f : 0.0f), 70.0f, 90.0f);
        quad.Render(!shadow);
    }
}

std::vector<uint8_t> LastPicture() {
    std::vector<uint8_t> image;
    uint32_t width = 0;
    uint32_t height = 0;
    const void* buffer = Tavik_GX::s_pvFrameBuffer[(Tavik_GX::s_uFramesQueued - 1) & 1];
    EXPECT_TRUE(gfx::ReadDisplayBuffer(buffer, &image, &width, &height));
    return image;
}

// A batch draws each run of quads with one texture and blend mode as one draw, and the picture is the
// one drawing them one at a time gives, to the last bit.
TEST_F(OverlayPicture, QuadsGatheredInABatchGiveThePictureTheyGiveOneAtATime) {
    ASSERT_NE(texture_, -1);
    Tavik_Render::BeginFrame();
    gfx::ClearLog();
    DrawOverlappingQuads(texture_);
    const size_t drawsOneAtATime = gfx::GetLogged(gfx::Op::Draw).size();
    Tavik_Render::EndFrame();
    const std::vector<uint8_t> oneAtATime = LastPicture();

    Tavik_Render::BeginFrame();
    gfx::ClearLog();
    Tavik_Overlay_Quad::BeginBatch();
    DrawOverlappingQuads(texture_);
    EXPECT_EQ(gfx::GetLogged(gfx::Op::Draw).size(), 3u) << "a run is drawn when the next one starts, the last at the end";
    Tavik_Overlay_Quad::EndBatch();
    const std::vector<gfx::Command> batchedDraws = gfx::GetLogged(gfx::Op::Draw);
    Tavik_Render::EndFrame();
    const std::vector<uint8_t> batched = LastPicture();

    EXPECT_EQ(drawsOneAtATime, 12u);
    ASSERT_EQ(batchedDraws.size(), 4u) << "six glyph quads, the untextured pair's two blend modes, four more";
    EXPECT_EQ(batchedDraws[0].vertices.size(), 24u);
    EXPECT_EQ(batchedDraws[3].vertices.size(), 16u);
    ASSERT_EQ(batched.size(), oneAtATime.size());
    EXPECT_TRUE(batched == oneAtATime) << "the batched picture differs";
    EXPECT_FALSE(Tavik_Overlay_Quad::IsBatching());
}

}  // namespace Tavik_Overlay_Quad_test_scope
}  // namespace
