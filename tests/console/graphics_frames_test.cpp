// Frames written as PNG files: with --frame-every N only every Nth displayed frame is drawn and read
// back, and the pictures written are still the ones the display showed.
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "console/boot.h"
#include "console/graphics.h"
#include "console/graphics_recorder.h"
#include "tools/lib/ScratchDisc.h"

namespace gfx = console::gfx;

namespace {
namespace graphics_frames_test_scope {

using Rgb = std::array<int, 3>;

// The colour the copy of frame k clears to. Nothing is drawn, so the picture of frame k is the clear
// left by the copy before it: a frame that is not drawn still has to clear for the next one.
gfx::Colour ClearColourOfFrame(int frame) {
    return gfx::Colour{static_cast<uint8_t>(20 * (frame + 1)), static_cast<uint8_t>(200 - 10 * frame), 90, 255};
}

Rgb PictureOfFrame(int frame) {
    if (frame == 0) {
        return {0, 0, 0};  // the frame starts cleared to black
    }
    const gfx::Colour colour = ClearColourOfFrame(frame - 1);
    return {colour.r, colour.g, colour.b};
}

// The centre pixel of a PNG file, or -1s when it cannot be read.
Rgb CentreOfPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return {-1, -1, -1};
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        return {-1, -1, -1};
    }
    const size_t at = (static_cast<size_t>(image.height / 2) * image.width + image.width / 2) * 3;
    return {pixels[at], pixels[at + 1], pixels[at + 2]};
}

class WrittenFrames : public testing::Test {
protected:
    void SetUp() override {
        saved_ = console::GetBootOptions();
        console::MutableBootOptions().framesOutFolder = folder_.Path();
        console::MutableBootOptions().frameEvery = 3;
        console::MutableBootOptions().headlessNull = false;
        if (!gfx::StartExecutor()) {
            GTEST_SKIP() << "EGL cannot be set up on this machine: no picture can be drawn";
        }
        gfx::ResetHardware();
        gfx::InitDisplay();
        gfx::InitGpu(nullptr, 0);
        gfx::SetPixelFormat(gfx::PixelFormat::Rgb8Z24);
        // The executor's frame outlives the tests before this one: a copy that is never shown clears
        // it to black, the picture frame 0 copies.
        gfx::SetCopyClear(gfx::Colour{0, 0, 0, 255}, 0xFFFFFF);
        gfx::CopyDisp(scratch_.data(), true);
        gfx::SetBlack(false);
    }
    void TearDown() override {
        gfx::FinishExecutor();
        gfx::ResetHardware();
        console::MutableBootOptions() = saved_;
    }

    // One frame as the game's frame end makes it: copy (and clear), hand the buffer over, wait.
    void ShowFrame(int frame) {
        gfx::SetCopyClear(ClearColourOfFrame(frame), 0xFFFFFF);
        gfx::CopyDisp(BufferOf(frame), true);
        gfx::SetNextFrameBuffer(BufferOf(frame));
        gfx::Flush();
        gfx::WaitForRetrace();
    }
    void* BufferOf(int frame) { return buffers_[frame % 2].data(); }

    console::BootOptions saved_;
    tools::ScratchDisc folder_;
    std::vector<uint8_t> scratch_ = std::vector<uint8_t>(64);
    std::array<std::vector<uint8_t>, 2> buffers_{std::vector<uint8_t>(64), std::vector<uint8_t>(64)};
};

TEST_F(WrittenFrames, EveryNthFrameIsWrittenWithThePictureTheDisplayShowed) {
    const uint64_t firstIndex = gfx::GetDisplayedFrameCount();
    ASSERT_EQ(firstIndex, 0u);
    for (int frame = 0; frame < 8; ++frame) {
        ShowFrame(frame);
    }
    gfx::FinishExecutor();
    for (int frame = 0; frame < 8; ++frame) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%06d.png", frame);
        const std::string path = folder_.HostPath(name);
        if (frame % 3 != 0) {
            EXPECT_FALSE(std::filesystem::exists(path)) << name;
            continue;
        }
        EXPECT_EQ(CentreOfPng(path), PictureOfFrame(frame)) << name;
    }
}

TEST_F(WrittenFrames, AFrameThatIsNotWrittenIsNotReadBack) {
    for (int frame = 0; frame < 6; ++frame) {
        ShowFrame(frame);
    }
    // Frame 3 (written) and frame 5 (not written) went into the same buffer: it still holds frame 3.
    std::vector<uint8_t> image;
    uint32_t width = 0;
    uint32_t height = 0;
    ASSERT_TRUE(gfx::ReadDisplayBuffer(BufferOf(5), &image, &width, &height));
    const size_t at = (static_cast<size_t>(height / 2) * width + width / 2) * 4;
    EXPECT_EQ((Rgb{image[at], image[at + 1], image[at + 2]}), PictureOfFrame(3));
}

}  // namespace graphics_frames_test_scope
}  // namespace
