// What the water and the sky box ask of the graphics processor, drawn by the executor and read back as
// pixels: indirect lookups that move a stage's own coordinate (the ripples), a texture copy that clears
// the frame behind it (the reflection), and a depth offset that puts a near shape behind everything (the
// sky box around the camera).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "console/graphics.h"
#include "console/graphics_recorder.h"
#include "tests/console/ExecutorPictureTest.h"

namespace gfx = console::gfx;

namespace {
namespace graphics_water_sky_test_scope {

constexpr uint8_t kDark = 40;
constexpr uint8_t kBright = 200;

class IndirectPictures : public ExecutorPictureTest {
protected:
    void SetUp() override {
        StartPictures(display_.data());
        if (IsSkipped()) {
            return;
        }
        SetOrthographicView(800.0f);
        // An 8 x 8 intensity map, dark in its left half and bright in its right (every row alike, so the
        // 8 x 4 tiles hold the same bytes row after row).
        for (uint32_t row = 0; row < 8; ++row) {
            for (uint32_t column = 0; column < 8; ++column) {
                target_[row * 8 + column] = column < 4 ? kDark : kBright;
            }
        }
        gfx::InitTexObj(&targetObject_, target_.data(), 8, 8, gfx::TexelFormat::I8, gfx::Wrap::Clamp,
                        gfx::Wrap::Clamp, false);
        gfx::InitTexObjLod(&targetObject_, gfx::Filter::Near, gfx::Filter::Near, 0.0f);
    }
    void TearDown() override { StopPictures(); }

    // A one-value 8 x 4 intensity map for the indirect lookups.
    static gfx::TexObj Offsets(std::array<uint8_t, 32>& texels, uint8_t value) {
        texels.fill(value);
        gfx::TexObj object;
        gfx::InitTexObj(&object, texels.data(), 8, 4, gfx::TexelFormat::I8, gfx::Wrap::Repeat, gfx::Wrap::Repeat,
                        false);
        gfx::InitTexObjLod(&object, gfx::Filter::Near, gfx::Filter::Near, 0.0f);
        return object;
    }

    // The whole frame drawn with texture coordinate (0.3, 0.5) everywhere; the middle pixel's red.
    int Draw() {
        gfx::SetNumChans(0);
        gfx::SetNumTexGens(1);
        gfx::SetTexCoordGen(0, gfx::TexGenSource::TexCoord0);
        gfx::Begin(gfx::Primitive::Quads, 3, 4);
        const float corners[4][2] = {{0, 0}, {640, 0}, {640, 480}, {0, 480}};
        for (const auto& corner : corners) {
            gfx::Position3f(corner[0], corner[1], 0.0f);
            gfx::Colour4u8(255, 255, 255, 255);
            gfx::TexCoord2f(0.3f, 0.5f);
        }
        gfx::End();
        return MiddleRed();
    }

    int MiddleRed() {
        gfx::CopyDisp(display_.data(), true);
        std::vector<uint8_t> image;
        uint32_t width = 0;
        uint32_t height = 0;
        EXPECT_TRUE(gfx::ReadDisplayBuffer(display_.data(), &image, &width, &height));
        if (image.size() != 640u * 480u * 4u) {
            return -1;
        }
        return image[(240u * 640u + 320u) * 4u];
    }

    // A stage that shows map 0 as it is.
    static void ReplaceStage(uint8_t stage) {
        gfx::SetTevOrder(stage, 0, 0, gfx::kColourNull);
        gfx::SetTevOp(stage, gfx::TevMode::Replace);
    }

    std::vector<uint8_t> display_ = std::vector<uint8_t>(64);
    std::array<uint8_t, 64> target_{};
    gfx::TexObj targetObject_;
};

// Biased bytes: 128 moves nothing, 144 moves 16 x 0.25 = 4 texels, from texel 2.4 (dark) to 6.4 (bright).
TEST_F(IndirectPictures, ABiasedOffsetMovesTheStagesOwnCoordinateByTexels) {
    const float quarter[2][3] = {{0.25f, 0.0f, 0.0f}, {0.0f, 0.25f, 0.0f}};
    struct Case {
        const char* name;
        uint8_t value;
        int red;
    };
    // Each case's offsets in texels of their own: the executor keeps a texture by where its texels are.
    std::array<std::array<uint8_t, 32>, 2> texels{};
    const Case cases[] = {{"no move", 128, kDark}, {"four texels right", 144, kBright}};
    for (size_t index = 0; index < 2; ++index) {
        const Case& c = cases[index];
        const gfx::TexObj offsets = Offsets(texels[index], c.value);
        gfx::LoadTexObj(&targetObject_, 0);
        gfx::LoadTexObj(&offsets, 1);
        gfx::InvalidateTextureCache();
        gfx::SetNumTevStages(1);
        ReplaceStage(0);
        gfx::SetNumIndStages(1);
        gfx::SetIndTexOrder(0, 0, 1);
        gfx::SetIndTexMtx(0, quarter, 0);
        gfx::SetTevIndirectOffset(0, 0, 0, true, false);
        EXPECT_NEAR(Draw(), c.red, 2) << c.name;
    }
    gfx::SetTevDirect(0);
    gfx::SetNumIndStages(0);
    EXPECT_NEAR(Draw(), kDark, 2) << "direct again";
}

// The second stage's own lookup moves nothing, but it adds the first stage's move of four texels.
TEST_F(IndirectPictures, AStageCanAddThePreviousStagesOffsetToItsOwn) {
    const float quarter[2][3] = {{0.25f, 0.0f, 0.0f}, {0.0f, 0.25f, 0.0f}};
    std::array<uint8_t, 32> moving{};
    std::array<uint8_t, 32> still{};
    const gfx::TexObj first = Offsets(moving, 144);
    const gfx::TexObj second = Offsets(still, 128);
    for (const bool addPrevious : {false, true}) {
        gfx::LoadTexObj(&targetObject_, 0);
        gfx::LoadTexObj(&first, 1);
        gfx::LoadTexObj(&second, 2);
        gfx::InvalidateTextureCache();
        gfx::SetNumTevStages(2);
        ReplaceStage(0);
        ReplaceStage(1);
        gfx::SetNumIndStages(2);
        gfx::SetIndTexOrder(0, 0, 1);
        gfx::SetIndTexOrder(1, 0, 2);
        gfx::SetIndTexMtx(0, quarter, 0);
        gfx::SetTevIndirectOffset(0, 0, 0, true, false);
        gfx::SetTevIndirectOffset(1, 1, 0, true, addPrevious);
        EXPECT_NEAR(Draw(), addPrevious ? kBright : kDark, 2) << addPrevious;
    }
    gfx::SetTevDirect(0);
    gfx::SetTevDirect(1);
    gfx::SetNumIndStages(0);
}

// A copy into a texture that clears: the frame starts again from the copy-clear colour (red 10).
TEST_F(IndirectPictures, ACopyThatClearsLeavesTheFrameCleared) {
    std::vector<uint8_t> copy(64);
    gfx::SetNumIndStages(0);
    gfx::LoadTexObj(&targetObject_, 0);
    gfx::SetNumTevStages(1);
    ReplaceStage(0);
    for (const bool clear : {false, true}) {
        gfx::SetNumChans(0);
        gfx::SetNumTexGens(1);
        gfx::SetTexCoordGen(0, gfx::TexGenSource::TexCoord0);
        gfx::Begin(gfx::Primitive::Quads, 3, 4);
        const float corners[4][2] = {{0, 0}, {640, 0}, {640, 480}, {0, 480}};
        for (const auto& corner : corners) {
            gfx::Position3f(corner[0], corner[1], 0.0f);
            gfx::Colour4u8(255, 255, 255, 255);
            gfx::TexCoord2f(0.9f, 0.5f);
        }
        gfx::End();
        gfx::SetTexCopySrc(0, 0, 640, 480);
        gfx::SetTexCopyDst(320, 240, gfx::TexCopyFormat::RGBA8, true);
        gfx::CopyTex(copy.data(), clear);
        gfx::PixModeSync();
        EXPECT_NEAR(MiddleRed(), clear ? 10 : kBright, 2) << clear;
    }
}

// A depth-tested bright quad 100 units away, then a dark one 10 units away under an offset of 1: the
// dark one goes behind the bright one and shows only where nothing was drawn.
TEST_F(IndirectPictures, AnOffsetOfOnePutsANearShapeBehindEverything) {
    float projection[4][4];
    gfx::MakePerspective(projection, 60.0f, 640.0f / 480.0f, 1.0f, 1000.0f);
    gfx::LoadProjection(projection, gfx::ProjectionType::Perspective);
    float view[3][4];
    gfx::MakeIdentity34(view);
    gfx::LoadPositionMatrix(view, 0);
    gfx::SetZMode(true, gfx::CompareFn::LessEqual, true);
    gfx::SetNumIndStages(0);
    gfx::SetNumChans(1);
    gfx::SetChanCtrl(4, false, gfx::ColourSource::Register, gfx::ColourSource::Vertex, 0);
    gfx::SetNumTexGens(0);
    gfx::SetNumTevStages(1);
    gfx::SetTevOrder(0, gfx::kTexCoordNull, gfx::kTexMapNull, gfx::kColourChannel0);
    gfx::SetTevOp(0, gfx::TevMode::PassColour);
    // The camera looks down -z; the bright quad covers only the middle of the view.
    auto quad = [](float halfSize, float z, uint8_t level) {
        gfx::Begin(gfx::Primitive::Quads, 3, 4);
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& corner : corners) {
            gfx::Position3f(corner[0] * halfSize, corner[1] * halfSize, z);
            gfx::Colour4u8(level, level, level, 255);
            gfx::TexCoord2f(0.0f, 0.0f);
        }
        gfx::End();
    };
    quad(10.0f, -100.0f, kBright);
    gfx::SetZScaleOffset(1.0f, 1.0f);
    gfx::SetZMode(true, gfx::CompareFn::LessEqual, false);
    quad(100.0f, -10.0f, kDark);
    gfx::SetZScaleOffset(1.0f, 0.0f);
    gfx::CopyDisp(display_.data(), true);
    std::vector<uint8_t> image;
    uint32_t width = 0;
    uint32_t height = 0;
    ASSERT_TRUE(gfx::ReadDisplayBuffer(display_.data(), &image, &width, &height));
    ASSERT_EQ(image.size(), 640u * 480u * 4u);
    EXPECT_NEAR(image[(240u * 640u + 320u) * 4u], kBright, 2) << "the far quad stays in front";
    EXPECT_NEAR(image[(20u * 640u + 20u) * 4u], kDark, 2) << "the offset quad fills the rest";
    gfx::SetZMode(false, gfx::CompareFn::Always, false);
}

}  // namespace graphics_water_sky_test_scope
}  // namespace
