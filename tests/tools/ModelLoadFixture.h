// A level load with the animation and shape systems and the mesh renderers started, so a test can look at
// the skins, clips, markers, shapes and meshes the demo writers put in a file. The mesh renderers start
// empty, whatever an earlier load left in them.
#pragma once

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/platform/Tavik_GX_ShapeRenderer.h"
#include "engine/platform/Tavik_GX_SmoothSkinRenderer.h"
#include "engine/render/Tavik_ConsoleResource_Store.h"
#include "engine/render/Tavik_Shape_System.h"
#include "tests/tools/LevelLoadFixture.h"

class ModelLoadTest : public LevelLoadTest {
protected:
    void SetUp() override {
        LevelLoadTest::SetUp();
        Tavik_GX_ShapeRenderer::Reset();
        Tavik_GX_SmoothSkinRenderer::Reset();
        Tavik_ConsoleResource_Store::Reset();
        // The readers the animation and shape systems install go with the test.
        KeepChunkReaders({TAVIK_CHUNK_ID("HSKN"), TAVIK_CHUNK_ID("HSKL"), TAVIK_CHUNK_ID("HMPT"), TAVIK_CHUNK_ID("HSBB"),
                          TAVIK_CHUNK_ID("HSND"), TAVIK_CHUNK_ID("HANM"), TAVIK_CHUNK_ID("HCAN"), TAVIK_CHUNK_ID("ATBL"),
                          TAVIK_CHUNK_ID("ATEX"), TAVIK_CHUNK_ID("SHAP"), TAVIK_CHUNK_ID("SHPD")});
        Tavik_Animation_System::Initialise();
        Tavik_Shape_System::Initialise();
        Tavik_GX_SmoothSkinRenderer::Initialise();
    }
    void TearDown() override {
        Tavik_GX_SmoothSkinRenderer::Shutdown();
        Tavik_GX_ShapeRenderer::Reset();
        Tavik_Shape_System::Shutdown();
        Tavik_Animation_System::Reset();
        Tavik_ConsoleResource_Store::Reset();
        LevelLoadTest::TearDown();
    }
};
