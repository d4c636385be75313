// A running graphics back end for tests of the drawing code: no disc, so the reminder ends at once, and
// a first frame has marked it done; every call into the drawing library is recorded across frames.
#pragma once

#include <gtest/gtest.h>

#include <new>

#include "console/disc.h"
#include "console/graphics.h"
#include "console/graphics_recorder.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/platform/Tavik_GX_Screens.h"
#include "engine/platform/Tavik_GX_Texture_Management.h"
#include "engine/platform/Tavik_Wii_StrapReminder.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Texture_Management.h"

// Starts the back end on the disc folder already set: the texture registry, the screens and the drawing
// library, and one first frame that ends the reminder screen. True when it is ready to draw.
inline bool StartBackEndForTests() {
    Tavik_Wii_StrapReminder::RestartForTests();
    Tavik_Texture_Management::Initialise();
    Tavik_Render::s_bRenderMirrored = false;
    Tavik_Render::s_bRenderForWidescreen = false;
    Tavik_GX_Screens::Install();
    Tavik_GX::Initialise();
    Tavik_Render::BeginFrame();
    Tavik_Render::EndFrame();
    return Tavik_GX::ReadyToDraw();
}

class BackEndTest : public testing::Test {
protected:
    void SetUp() override {
        console::disc::SetFolder(discFolder_);
        ASSERT_TRUE(StartBackEndForTests());
        console::gfx::KeepLogAcrossFrames(true);
        console::gfx::ClearLog();
    }
    void TearDown() override {
        console::gfx::KeepLogAcrossFrames(false);
        Tavik_Render::s_bRenderMirrored = false;
        Tavik_Render::s_bRenderForWidescreen = false;
        for (int32_t index : fakeTextures_) {
            Tavik_Free(Tavik_GX_Texture_Management::s_apxTextureStorage[index]);
            Tavik_GX_Texture_Management::s_apxTextureStorage[index] = nullptr;
            Tavik_Free(Tavik_GX_Texture_Management::s_axAlphaStorage[index].m_pxAlphaObject);
            Tavik_GX_Texture_Management::s_axAlphaStorage[index].m_pxAlphaObject = nullptr;
        }
        Tavik_GX::Shutdown();
        Tavik_Texture_Management::Shutdown();
        console::disc::SetFolder("");
    }

    // Gives a texture index a GPU object (and optionally an alpha object) without any file.
    void FakeTexture(int32_t index, uint16_t width, bool withAlpha = false) {
        static const uint8_t texels[64 * 64 * 4] = {};
        auto make = [&](uint16_t size) {
            auto* object = new (Tavik_Malloc(sizeof(console::gfx::TexObj))) console::gfx::TexObj;
            console::gfx::InitTexObj(object, texels, size, size, console::gfx::TexelFormat::RGBA8,
                                     console::gfx::Wrap::Clamp, console::gfx::Wrap::Clamp, false);
            return object;
        };
        Tavik_GX_Texture_Management::s_apxTextureStorage[index] = make(width);
        if (withAlpha) {
            Tavik_GX_Texture_Management::s_axAlphaStorage[index].m_pxAlphaObject = make(width);
        }
        fakeTextures_.push_back(index);
    }

    std::string discFolder_;
    std::vector<int32_t> fakeTextures_;
};
