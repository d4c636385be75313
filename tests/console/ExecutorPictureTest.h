// Shared by the tests that draw through the executor and read the picture back: the executor started on
// fresh hardware with a known clear colour, and an orthographic camera over the whole 640 x 480 frame.
#pragma once

#include <gtest/gtest.h>

#include "console/boot.h"
#include "console/graphics.h"

// Skips the test where the executor cannot be started (no EGL on the machine). A fixture's own SetUp
// calls StartPictures first and returns when IsSkipped(); its TearDown ends with StopPictures.
class ExecutorPictureTest : public testing::Test {
protected:
    // The first copy clears to 10, 20, 30 into buffer, so every picture starts from that colour.
    void StartPictures(void* buffer) {
        saved_ = console::GetBootOptions();
        console::MutableBootOptions().framesOutFolder.clear();
        console::MutableBootOptions().headlessNull = false;
        if (!console::gfx::StartExecutor()) {
            GTEST_SKIP() << "EGL cannot be set up on this machine: no picture can be drawn";
        }
        console::gfx::ResetHardware();
        console::gfx::InitDisplay();
        console::gfx::InitGpu(nullptr, 0);
        console::gfx::SetPixelFormat(console::gfx::PixelFormat::Rgb8Z24);
        console::gfx::SetCopyClear(console::gfx::Colour{10, 20, 30, 0}, 0xFFFFFF);
        console::gfx::CopyDisp(buffer, true);
    }
    void StopPictures() {
        if (!IsSkipped()) {
            console::gfx::FinishExecutor();
            console::gfx::ResetHardware();
        }
        console::MutableBootOptions() = saved_;
    }

    // The camera at z = eyeDistance looking down -z through an orthographic 640 x 480 frame, with depth,
    // blending, alpha test and culling off: the executor's state outlives ResetHardware, so all is set.
    static void SetOrthographicView(float eyeDistance) {
        namespace gfx = console::gfx;
        gfx::SetViewport(0, 0, 640, 480, 0, 1);
        gfx::SetScissor(0, 0, 640, 480);
        float projection[4][4];
        gfx::MakeOrtho(projection, 0, 480, 0, 640, 500, 1000);
        gfx::LoadProjection(projection, gfx::ProjectionType::Orthographic);
        const float camera[3] = {0, 0, eyeDistance};
        const float up[3] = {0, 1, 0};
        const float target[3] = {0, 0, -100};
        float view[3][4];
        gfx::MakeLookAt(view, camera, up, target);
        gfx::LoadPositionMatrix(view, 0);
        gfx::SetCurrentMatrix(0);
        gfx::SetZMode(false, gfx::CompareFn::Always, false);
        gfx::SetBlendMode(gfx::BlendType::None, gfx::BlendFactor::One, gfx::BlendFactor::Zero, gfx::LogicOp::Copy);
        gfx::SetAlphaCompare(gfx::CompareFn::Always, 0, gfx::AlphaOp::And, gfx::CompareFn::Always, 0);
        gfx::SetCullMode(gfx::CullMode::None);
    }

private:
    console::BootOptions saved_;
};
