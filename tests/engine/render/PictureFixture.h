// A running graphics back end whose frames the executor really draws, with one texture of the test's own
// on a scratch disc: for tests that read the picture back and compare pixels.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console/graphics.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "tests/engine/render/BackEndFixture.h"
#include "tools/lib/ScratchDisc.h"
#include "tools/lib/TplWriter.h"

// Base is BackEndTest or a fixture built on it. The test's SetUp calls SetUpWithTexture; a machine where
// the executor cannot start (no EGL) skips the test.
template <typename Base>
class TexturedPictureTest : public Base {
protected:
    // Puts the image on the disc as graphics/test/<name>.tpl beside the white pixel the untextured
    // drawing uses and the light fall-off, sets Base up with file access, and loads the image as texture_ (-1 when it failed).
    void SetUpWithTexture(const std::string& name, const tools::TplImage& image) {
        if (!console::gfx::StartExecutor()) {
            GTEST_SKIP() << "EGL cannot be set up on this machine: no picture can be drawn";
        }
        disc_.WriteFile("graphics/test/" + name + ".tpl", tools::WriteTpl({image}));
        disc_.WriteFile("graphics/white_pixel.tpl", tools::MakeWhitePixelTpl());
        // The light fall-off the level geometry's dynamic lights sample, as every disc carries it.
        disc_.WriteFile("graphics/sphereshade.tpl", tools::MakeSphereShadeTpl());
        this->discFolder_ = disc_.Path();
        Base::SetUp();
        Tavik_FileAccess::Initialise();
        Tavik_GX::LoadRequiredTextures();
        texture_ = Tavik_Texture_Management::AddTextureWithResetGroup(("test\\" + name + ".tga").c_str(), 1, nullptr);
    }
    void TearDown() override {
        if (this->IsSkipped()) {
            return;
        }
        Base::TearDown();
        Tavik_FileAccess::Shutdown();
    }

    // A pixel of the picture and the colour expected there, red, green and blue.
    struct Probe {
        const char* what;
        uint32_t x;
        uint32_t y;
        std::array<int, 3> expected;
    };
    // Reads the last displayed frame back and compares each probe's pixel within the tolerance.
    void ExpectPixels(const std::vector<Probe>& probes, int tolerance) {
        const void* buffer = Tavik_GX::s_pvFrameBuffer[(Tavik_GX::s_uFramesQueued - 1) & 1];
        std::vector<uint8_t> image;
        uint32_t width = 0;
        uint32_t height = 0;
        ASSERT_TRUE(console::gfx::ReadDisplayBuffer(buffer, &image, &width, &height));
        ASSERT_EQ(width, 640u);
        ASSERT_EQ(height, 480u);
        for (const Probe& probe : probes) {
            const uint8_t* p = image.data() + (static_cast<size_t>(probe.y) * width + probe.x) * 4;
            for (int channel = 0; channel < 3; ++channel) {
                EXPECT_NEAR(p[channel], probe.expected[channel], tolerance)
                    << probe.what << " channel " << channel << ": got " << int{p[0]} << "," << int{p[1]} << ","
                    << int{p[2]};
            }
        }
    }

    tools::ScratchDisc disc_;
    int32_t texture_ = -1;
};
