// Colour copies of the frame into textures, as the executor makes them: RGBA, luminance and red, halved by
// the 2 x 2 box filter or taken as they are from a region, then drawn back and read as pixels.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "console/graphics.h"
#include "console/graphics_recorder.h"
#include "tests/console/ExecutorPictureTest.h"

namespace gfx = console::gfx;

namespace {
namespace graphics_texcopy_test_scope {

using Rgb = std::array<int, 3>;

class FrameCopies : public ExecutorPictureTest {
protected:
    void SetUp() override {
        StartPictures(display_.data());
        if (IsSkipped()) {
            return;
        }
        SetOrthographicView(800.0f);
    }
    void TearDown() override { StopPictures(); }

    // A full-height band of one colour from x0 to x1.
    static void Band(float x0, float x1, uint8_t r, uint8_t g, uint8_t b) {
        gfx::SetNumChans(1);
        gfx::SetChanCtrl(4, false, gfx::ColourSource::Register, gfx::ColourSource::Vertex, 0);
        gfx::SetNumTexGens(0);
        gfx::SetNumTevStages(1);
        gfx::SetTevOrder(0, gfx::kTexCoordNull, gfx::kTexMapNull, gfx::kColourChannel0);
        gfx::SetTevOp(0, gfx::TevMode::PassColour);
        gfx::Begin(gfx::Primitive::Quads, 3, 4);
        const float corners[4][2] = {{x0, 0.0f}, {x1, 0.0f}, {x1, 480.0f}, {x0, 480.0f}};
        for (const auto& corner : corners) {
            gfx::Position3f(corner[0], corner[1], 0.0f);
            gfx::Colour4u8(r, g, b, 255);
            gfx::TexCoord2f(0.0f, 0.0f);
        }
        gfx::End();
    }

    // The frame's columns from left on, full height; halved, the destination is half as wide and high.
    static void Copy(void* destination, uint16_t left, uint16_t width, gfx::TexCopyFormat format, bool halve) {
        gfx::SetTexCopySrc(left, 0, width, 480);
        gfx::SetTexCopyDst(halve ? width / 2 : width, halve ? 240 : 480, format, halve);
        gfx::CopyTex(destination, false);
        gfx::PixModeSync();
        gfx::InvalidateTextureCache();
    }

    // The copy drawn over the whole frame with nearest filtering; the picture's row 240.
    std::vector<Rgb> Show(const void* copy, uint16_t width, uint16_t height, gfx::TexelFormat format) {
        gfx::TexObj object;
        gfx::InitTexObj(&object, copy, width, height, format, gfx::Wrap::Clamp, gfx::Wrap::Clamp, false);
        gfx::InitTexObjLod(&object, gfx::Filter::Near, gfx::Filter::Near, 0.0f);
        gfx::SetNumChans(0);
        gfx::SetNumTexGens(1);
        gfx::SetTexCoordGen(0, gfx::TexGenSource::TexCoord0);
        gfx::SetNumTevStages(1);
        gfx::SetTevOrder(0, 0, 0, gfx::kColourNull);
        gfx::SetTevOp(0, gfx::TevMode::Replace);
        gfx::LoadTexObj(&object, 0);
        gfx::Begin(gfx::Primitive::Quads, 3, 4);
        const float corners[4][4] = {{0, 0, 0, 0}, {640, 0, 1, 0}, {640, 480, 1, 1}, {0, 480, 0, 1}};
        for (const auto& corner : corners) {
            gfx::Position3f(corner[0], corner[1], 0.0f);
            gfx::Colour4u8(255, 255, 255, 255);
            gfx::TexCoord2f(corner[2], corner[3]);
        }
        gfx::End();
        gfx::CopyDisp(display_.data(), true);
        std::vector<uint8_t> image;
        uint32_t imageWidth = 0;
        uint32_t imageHeight = 0;
        EXPECT_TRUE(gfx::ReadDisplayBuffer(display_.data(), &image, &imageWidth, &imageHeight));
        std::vector<Rgb> row;
        if (image.size() != 640u * 480u * 4u) {
            return row;
        }
        for (uint32_t x = 0; x < 640; ++x) {
            const size_t at = (240u * 640u + x) * 4u;
            row.push_back({image[at], image[at + 1], image[at + 2]});
        }
        return row;
    }

    std::vector<uint8_t> display_ = std::vector<uint8_t>(64);
    std::vector<uint8_t> rgba_ = std::vector<uint8_t>(64);
    std::vector<uint8_t> intensity_ = std::vector<uint8_t>(64);
    std::vector<uint8_t> red_ = std::vector<uint8_t>(64);
    std::vector<uint8_t> region_ = std::vector<uint8_t>(64);
};

void ExpectNear(const Rgb& actual, const Rgb& expected, const char* what) {
    for (int channel = 0; channel < 3; ++channel) {
        EXPECT_NEAR(actual[channel], expected[channel], 2)
            << what << ": got " << actual[0] << "," << actual[1] << "," << actual[2];
    }
}

// Red up to x = 101, white to 200, blue after: halving puts pixels 100 (red) and 101 (white) in texel 50.
TEST_F(FrameCopies, HalvedCopiesAverageTwoByTwoAndConvertTheColour) {
    Band(0.0f, 101.0f, 255, 0, 0);
    Band(101.0f, 200.0f, 255, 255, 255);
    Band(200.0f, 640.0f, 0, 0, 255);
    Copy(rgba_.data(), 0, 640, gfx::TexCopyFormat::RGBA8, true);
    Copy(intensity_.data(), 0, 640, gfx::TexCopyFormat::I8, true);
    Copy(red_.data(), 0, 640, gfx::TexCopyFormat::R8, true);
    // Without halving, the region's own pixels from x = 150 on.
    Copy(region_.data(), 150, 64, gfx::TexCopyFormat::RGBA8, false);

    struct Probe {
        const char* what;
        uint32_t texel;  // of the halved copies: 2 pixels a texel when drawn over the frame
        Rgb rgba;
        int intensity;
        int red;
    };
    const Probe probes[] = {
        {"red", 20, {255, 0, 0}, 76, 255},
        {"red and white averaged", 50, {255, 128, 128}, 166, 255},
        {"white", 70, {255, 255, 255}, 255, 255},
        {"blue", 200, {0, 0, 255}, 29, 0},
    };
    const std::vector<Rgb> rgba = Show(rgba_.data(), 320, 240, gfx::TexelFormat::RGBA8);
    const std::vector<Rgb> intensity = Show(intensity_.data(), 320, 240, gfx::TexelFormat::I8);
    const std::vector<Rgb> red = Show(red_.data(), 320, 240, gfx::TexelFormat::I8);
    ASSERT_EQ(rgba.size(), 640u);
    ASSERT_EQ(intensity.size(), 640u);
    ASSERT_EQ(red.size(), 640u);
    for (const Probe& probe : probes) {
        const uint32_t x = probe.texel * 2;
        ExpectNear(rgba[x], probe.rgba, probe.what);
        ExpectNear(intensity[x], {probe.intensity, probe.intensity, probe.intensity}, probe.what);
        ExpectNear(red[x], {probe.red, probe.red, probe.red}, probe.what);
    }

    // 64 texels over 640 pixels: 10 a texel. Texels 0-49 are pixels 150-199 (white), 50 on blue.
    const std::vector<Rgb> region = Show(region_.data(), 64, 480, gfx::TexelFormat::RGBA8);
    ASSERT_EQ(region.size(), 640u);
    ExpectNear(region[5], {255, 255, 255}, "pixel 150");
    ExpectNear(region[495], {255, 255, 255}, "pixel 199");
    ExpectNear(region[505], {0, 0, 255}, "pixel 200");
}

}  // namespace graphics_texcopy_test_scope
}  // namespace
