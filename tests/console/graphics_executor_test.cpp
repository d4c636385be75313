// The executor stopped and started again: a new start draws from nothing, so a texture that was
// uploaded to the context that ended is uploaded again and the picture is the same as the first time.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "console/graphics.h"
#include "console/graphics_recorder.h"
#include "tests/console/ExecutorPictureTest.h"

namespace gfx = console::gfx;

namespace {
namespace graphics_executor_test_scope {

class ExecutorRestart : public ExecutorPictureTest {
protected:
    void SetUp() override {
        // A 4 x 4 RGBA8 texture of one colour: two 32-byte halves per tile (alpha and red, then green and blue).
        texels_.assign(64, 0);
        for (int texel = 0; texel < 16; ++texel) {
            texels_[texel * 2] = 255;           // alpha
            texels_[texel * 2 + 1] = 200;       // red
            texels_[32 + texel * 2] = 40;       // green
            texels_[32 + texel * 2 + 1] = 120;  // blue
        }
        gfx::InitTexObj(&texture_, texels_.data(), 4, 4, gfx::TexelFormat::RGBA8, gfx::Wrap::Clamp, gfx::Wrap::Clamp,
                        false);
    }
    void TearDown() override { StopPictures(); }

    // The texture over the left half of the frame; the centre of the left half read back.
    std::array<uint8_t, 3> DrawTexturedHalf() {
        SetOrthographicView(800);
        gfx::SetNumChans(1);
        gfx::SetChanCtrl(4, false, gfx::ColourSource::Register, gfx::ColourSource::Vertex, 0);
        gfx::SetNumTexGens(1);
        gfx::SetTexCoordGen(0, gfx::TexGenSource::TexCoord0);
        gfx::LoadTexObj(&texture_, 0);
        gfx::SetNumTevStages(1);
        gfx::SetTevOrder(0, 0, 0, gfx::kColourChannel0);
        gfx::SetTevOp(0, gfx::TevMode::Replace);
        gfx::Begin(gfx::Primitive::Quads, 2, 4);
        const float corners[4][2] = {{0, 0}, {320, 0}, {320, 480}, {0, 480}};
        for (const auto& corner : corners) {
            gfx::Position2f(corner[0], corner[1]);
            gfx::Colour4u8(255, 255, 255, 255);
            gfx::TexCoord2f(corner[0] / 320.0f, corner[1] / 480.0f);
        }
        gfx::End();
        gfx::CopyDisp(buffer_.data(), true);
        std::vector<uint8_t> image;
        uint32_t width = 0;
        uint32_t height = 0;
        if (!gfx::ReadDisplayBuffer(buffer_.data(), &image, &width, &height)) {
            return {0, 0, 0};
        }
        const size_t at = (static_cast<size_t>(height / 2) * width + width / 4) * 4;
        return {image[at], image[at + 1], image[at + 2]};
    }

    std::vector<uint8_t> texels_;
    gfx::TexObj texture_;
    std::vector<uint8_t> buffer_ = std::vector<uint8_t>(64);
};

TEST_F(ExecutorRestart, AStartAfterAStopDrawsTheSamePictureFromNothing) {
    StartPictures(buffer_.data());
    if (IsSkipped()) {
        return;
    }
    const std::array<uint8_t, 3> first = DrawTexturedHalf();
    EXPECT_EQ(first, (std::array<uint8_t, 3>{200, 40, 120}));

    gfx::StopExecutor();
    EXPECT_FALSE(gfx::IsExecutorRunning());
    ASSERT_TRUE(gfx::StartExecutor());
    gfx::CopyDisp(buffer_.data(), true);
    EXPECT_EQ(DrawTexturedHalf(), first) << "the texture is uploaded again to the new context";
    EXPECT_GT(gfx::GetSpecialisedShaderCount(), 0u) << "the programs are built again as well";
}

}  // namespace graphics_executor_test_scope
}  // namespace
