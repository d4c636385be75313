// A running graphics back end whose frames the executor really draws, with one texture of the test's own
// on a scratch disc: for tests that read the picture back and compare pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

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
    // drawing uses, sets Base up with file access, and loads the image as texture_ (-1 when it failed).
    void SetUpWithTexture(const std::string& name, const tools::TplImage& image) {
        if (!console::gfx::StartExecutor()) {
            GTEST_SKIP() << "EGL cannot be set up on this machine: no picture can be drawn";
        }
        disc_.WriteFile("graphics/test/" + name + ".tpl", tools::WriteTpl({image}));
        disc_.WriteFile("graphics/white_pixel.tpl", tools::MakeWhitePixelTpl());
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

    tools::ScratchDisc disc_;
    int32_t texture_ = -1;
};
