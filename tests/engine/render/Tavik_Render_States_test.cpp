// The render-state cache, the frame bracket, the overlay quad and the 2D line, as the GPU sees them.
#include "engine/render/Tavik_Render_States.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/graphics_recorder.h"
#include "engine/core/Tavik_GetHashID.h"
#include "tests/engine/render/BackEndFixture.h"

namespace gfx = console::gfx;

namespace {
namespace Tavik_Render_States_test_scope {

using RenderStates = BackEndTest;

// Picks out the commands of one kind recorded since the log was last cleared.
std::vector<gfx::Command> Logged(gfx::Op op) { return gfx::GetLogged(op); }

// Pairs each mode with the blend type and factors it must send, and checks the cached blending
// flag against them. Opaque is the one mode that turns blending off.
TEST_F(RenderStates, EachTranslucencyModeSetsItsBlendFactors) {
    using F = gfx::BlendFactor;
    struct Case {
        TAVIK_TRANSLUCENCY_MODE mode;
        bool blending;
        F source;
        F destination;
    };
    const Case cases[] = {
        {TAVIK_TRANSLUCENCY_OPAQUE, false, F::One, F::Zero},
        {TAVIK_TRANSLUCENCY_ALPHA_BLEND, true, F::SourceAlpha, F::InverseSourceAlpha},
        {TAVIK_TRANSLUCENCY_DARKEN, true, F::Zero, F::InverseSourceColour},
        {TAVIK_TRANSLUCENCY_MULTIPLY, true, F::DestinationColour, F::Zero},
        {TAVIK_TRANSLUCENCY_MULTIPLY_2X, true, F::DestinationColour, F::SourceColour},
        {TAVIK_TRANSLUCENCY_ADDITIVE, true, F::SourceAlpha, F::One},
        {TAVIK_TRANSLUCENCY_INVERSE_DEST, true, F::InverseDestinationColour, F::Zero},
        {TAVIK_TRANSLUCENCY_NO_COLOUR, true, F::Zero, F::One},
        {TAVIK_TRANSLUCENCY_DEST_ALPHA, true, F::DestinationAlpha, F::Zero},
        {TAVIK_TRANSLUCENCY_DEST_ADD, true, F::DestinationColour, F::One},
    };
    Tavik_Render_States& states = Tavik_Render::CurrentStates;
    for (const Case& c : cases) {
        // Cleared per case, so that exactly one blend command can be demanded of each setter call.
        gfx::ClearLog();
        states.SetTranslucencyMode(c.mode);
        const std::vector<gfx::Command> blends = Logged(gfx::Op::SetBlendMode);
        ASSERT_EQ(blends.size(), 1u) << c.mode;
        EXPECT_EQ(blends[0].i[0], static_cast<int32_t>(c.blending ? gfx::BlendType::Blend : gfx::BlendType::None));
        EXPECT_EQ(blends[0].i[1], static_cast<int32_t>(c.source)) << c.mode;
        EXPECT_EQ(blends[0].i[2], static_cast<int32_t>(c.destination)) << c.mode;
        EXPECT_EQ(states.m_bAlphaBlending, c.blending) << c.mode;
    }
    // A mode above 9 is kept but the GPU's blending stays as it was.
    gfx::ClearLog();
    // The last case left blending on, so the flag checked below would show it if an unknown mode
    // switched blending off.
    states.SetTranslucencyMode(static_cast<TAVIK_TRANSLUCENCY_MODE>(12));
    EXPECT_EQ(states.m_eTranslucencyMode, 12);
    EXPECT_TRUE(Logged(gfx::Op::SetBlendMode).empty());
    EXPECT_TRUE(states.m_bAlphaBlending) << "left from mode 9";
}

// The GPU takes the depth test, compare function and write flag in one command, so changing one
// sends the cached values of the other two with it. The repeated first call shows that unchanged
// values are sent again.
TEST_F(RenderStates, DepthSettersSendAllThreeValuesEveryTime) {
    Tavik_Render_States& states = Tavik_Render::CurrentStates;
    states.SetZBufferWriteEnabled(false);
    states.SetZBufferWriteEnabled(false);
    states.SetZBufferCompareMode(TAVIK_ZBUFFERCMP_EQUAL);
    states.SetZBufferEnabled(false);
    // The values are test enabled, compare function, write enabled. Equal is function 2, replacing
    // the 3 in force before it.
    EXPECT_EQ(gfx::DescribeLog({"SetZMode"}),
              (std::vector<std::string>{"SetZMode(1,3,0)", "SetZMode(1,3,0)", "SetZMode(1,2,0)", "SetZMode(0,2,0)"}));
    // An unknown compare mode reaches nothing.
    gfx::ClearLog();
    states.SetZBufferCompareMode(static_cast<TAVIK_ZBUFFERCMP_ID>(7));
    EXPECT_TRUE(Logged(gfx::Op::SetZMode).empty());
    // Puts back the three depth states changed above.
    states.SetZBufferCompareMode(TAVIK_ZBUFFERCMP_LESSEQUAL);
    states.SetZBufferEnabled(true);
    states.SetZBufferWriteEnabled(true);
}

// EnsureOverlayPass compares the wanted states with the cached ones and sends only the
// differences, unlike the single setters, which send regardless. The cache must therefore match
// what the GPU holds.
TEST_F(RenderStates, AnOverlayPassSendsOnlyTheStatesThatDifferInOrder) {
    Tavik_Render_States& states = Tavik_Render::CurrentStates;
    // Culling is already off by default, so it is changed first to give the pass a difference to
    // send.
    states.SetCullMode(TAVIK_CULLMODE_BACK);
    gfx::ClearLog();
    // From the defaults, back culling aside: blend, cull and one depth send for the write that goes off.
    states.EnsureOverlayPass(TAVIK_TRANSLUCENCY_DARKEN, true);
    EXPECT_EQ(gfx::DescribeLog({"SetBlendMode", "SetCullMode", "SetZMode"}),
              (std::vector<std::string>{"SetBlendMode(1,0,3,1)", "SetCullMode(0)", "SetZMode(1,3,0)"}));
    EXPECT_EQ(states.m_eTranslucencyMode, TAVIK_TRANSLUCENCY_DARKEN);
    EXPECT_EQ(states.m_eCullMode, TAVIK_CULLMODE_NONE);
    EXPECT_TRUE(states.m_bZBufferEnabled);
    EXPECT_FALSE(states.m_bZBufferWriteEnabled);

    // The same pass again changes nothing, so nothing is sent.
    gfx::ClearLog();
    states.EnsureOverlayPass(TAVIK_TRANSLUCENCY_DARKEN, true);
    EXPECT_TRUE(gfx::DescribeLog({"SetBlendMode", "SetCullMode", "SetZMode"}).empty());

    // A full-screen pass turns the depth test off too.
    states.EnsureOverlayPass(TAVIK_TRANSLUCENCY_ALPHA_BLEND, false);
    // Culling and depth writes are already off from the pass before, so only the blend mode and
    // the depth test are sent.
    EXPECT_EQ(gfx::DescribeLog({"SetBlendMode", "SetCullMode", "SetZMode"}),
              (std::vector<std::string>{"SetBlendMode(1,6,7,1)", "SetZMode(0,3,0)"}));
    EXPECT_FALSE(states.m_bZBufferEnabled);
    states.SetToDefaults();
}

// Mirroring the picture reverses the winding of its triangles, so front and back must change
// places for the same faces to be culled. No culling has nothing to swap, and an unknown mode is
// sent as none.
TEST_F(RenderStates, CullModesSwapWhenThePictureIsMirrored) {
    struct Case {
        TAVIK_CULLMODE_ID mode;
        bool mirrored;
        gfx::CullMode expected;
    };
    const Case cases[] = {
        {TAVIK_CULLMODE_BACK, false, gfx::CullMode::Back},   {TAVIK_CULLMODE_BACK, true, gfx::CullMode::Front},
        {TAVIK_CULLMODE_FRONT, false, gfx::CullMode::Front}, {TAVIK_CULLMODE_FRONT, true, gfx::CullMode::Back},
        {TAVIK_CULLMODE_NONE, true, gfx::CullMode::None},
        {static_cast<TAVIK_CULLMODE_ID>(5), false, gfx::CullMode::None},
    };
    // The final case is unmirrored, which also leaves the shared mirror flag off.
    for (const Case& c : cases) {
        gfx::ClearLog();
        Tavik_Render::s_bRenderMirrored = c.mirrored;
        Tavik_Render::CurrentStates.SetCullMode(c.mode);
        const std::vector<gfx::Command> culls = Logged(gfx::Op::SetCullMode);
        ASSERT_EQ(culls.size(), 1u);
        EXPECT_EQ(culls[0].i[0], static_cast<int32_t>(c.expected)) << c.mode << " mirrored " << c.mirrored;
        // The cache keeps the mode that was asked for and not the swapped one.
        EXPECT_EQ(Tavik_Render::CurrentStates.m_eCullMode, c.mode);
    }
}

// Depth has to be compared after texturing while the alpha test is on; otherwise a pixel the test
// rejects could already have written its depth. With the test off, the comparison moves back
// before texturing.
TEST_F(RenderStates, TheAlphaTestPassesAboveTheReferenceAndTestsDepthAfterTexturing) {
    Tavik_Render_States& states = Tavik_Render::CurrentStates;
    // Setting the reference sends nothing by itself, as the expected log shows; the value goes out
    // when the test is switched on.
    states.SetAlphaReference(10);
    states.SetAlphaTest(true);
    states.SetAlphaTest(false);
    EXPECT_EQ(gfx::DescribeLog({"SetAlphaCompare", "SetZCompareLocation"}),
              (std::vector<std::string>{"SetAlphaCompare(4,10,0,7,0)", "SetZCompareLocation(0)",
                                        "SetAlphaCompare(7,0,1,7,0)", "SetZCompareLocation(1)"}));
}

// SetTextureIndex trusts the cached index and skips a bind that would change nothing. Code that
// alters the bindings by another route must store the unknown mark, or the next set of the same
// index would be skipped.
TEST_F(RenderStates, OnlyTheTextureSetterSkipsAnUnchangedValueAndTheUnknownMarkForcesABind) {
    FakeTexture(5, 8);
    Tavik_Render_States& states = Tavik_Render::CurrentStates;
    states.SetTextureIndex(1, 5);
    states.SetTextureIndex(1, 5);
    EXPECT_EQ(Logged(gfx::Op::LoadTexObj).size(), 1u);
    EXPECT_EQ(Logged(gfx::Op::LoadTexObj)[0].i[0], 1) << "texture map = stage";
    // Written straight into the cache, with no command sent, so that the same index 5 no longer
    // looks unchanged.
    states.m_aiTextureIndex[1] = Tavik_Render_States::kTextureIndexUnknown;
    states.SetTextureIndex(1, 5);
    EXPECT_EQ(Logged(gfx::Op::LoadTexObj).size(), 2u);
    EXPECT_EQ(Tavik_GX_Texture_Management::s_aucTextureChannelsLoaded[1], 1);
    states.SetTextureIndex(1, -1);
    // Index -1 unbinds the stage, which shows as a channel count of 0.
    EXPECT_EQ(Tavik_GX_Texture_Management::s_aucTextureChannelsLoaded[1], 0);

    // Given through the mark-aware setter, the mark binds nothing and only the next real index binds.
    states.SetTextureIndexOrMark(1, 5);
    // The bind is made before the log is cleared, so only the commands caused by the mark and by
    // the index after it are counted.
    gfx::ClearLog();
    states.SetTextureIndexOrMark(1, Tavik_Render_States::kTextureIndexUnknown);
    EXPECT_TRUE(Logged(gfx::Op::LoadTexObj).empty());
    EXPECT_EQ(states.m_aiTextureIndex[1], Tavik_Render_States::kTextureIndexUnknown);
    states.SetTextureIndexOrMark(1, 5);
    EXPECT_EQ(Logged(gfx::Op::LoadTexObj).size(), 1u);
    // A stage out of range is not written: the states stored after the stages keep their values.
    states.SetTextureIndexOrMark(Tavik_Render_States::kNumTextureStages, Tavik_Render_States::kTextureIndexUnknown);
    EXPECT_FALSE(states.m_bWireFrame);
    EXPECT_TRUE(states.m_bDithering);
    EXPECT_TRUE(states.m_bZBufferEnabled);
    // Leaves the stage unbound, since index 5 is only this test's fake texture.
    states.SetTextureIndex(1, -1);
}

// Spoils the statistics and two cached states first, so that their values afterwards can only come
// from BeginFrame.
TEST_F(RenderStates, AFrameStartsWithTheDefaultsAndZeroedStatistics) {
    Tavik_Render::s_aiNumberOfTrianglesRendered[3] = 77;
    Tavik_Render::s_uNumShapesRendered = 5;
    Tavik_Render::CurrentStates.SetCullMode(TAVIK_CULLMODE_BACK);
    Tavik_Render::CurrentStates.SetTranslucencyMode(TAVIK_TRANSLUCENCY_ADDITIVE);
    gfx::ClearLog();
    Tavik_Render::BeginFrame();
    EXPECT_TRUE(Tavik_Render::s_bCurrentlyRendering);
    EXPECT_EQ(Tavik_Render::s_aiNumberOfTrianglesRendered[3], 0);
    EXPECT_EQ(Tavik_Render::s_uNumShapesRendered, 0u);
    EXPECT_EQ(Tavik_Render::CurrentStates.m_eTranslucencyMode, TAVIK_TRANSLUCENCY_OPAQUE);
    EXPECT_EQ(Tavik_Render::CurrentStates.m_eCullMode, TAVIK_CULLMODE_NONE);
    EXPECT_EQ(gfx::DescribeLog({"SetZScaleOffset", "LoadProjection"}),
              (std::vector<std::string>{"SetZScaleOffset(1,0)", "LoadProjection(1)"}))
        << "depth offset back to 0 and the 2D projection loaded";
    Tavik_Render::EndFrame();
    EXPECT_FALSE(Tavik_Render::s_bCurrentlyRendering);
    // The finished picture is copied to the display once, by the end of the frame.
    EXPECT_EQ(Logged(gfx::Op::CopyDisp).size(), 1u);
}

// ---- Overlay quad --------------------------------------------------------------------------------------

std::vector<float> DrawnXs() {
    // Only the last draw counts, so a caller can draw repeatedly without clearing the log. Without
    // a draw the result is empty.
    const std::vector<gfx::Command> draws = gfx::GetLogged(gfx::Op::Draw);
    std::vector<float> xs;
    if (!draws.empty()) {
        for (const gfx::Vertex& vertex : draws.back().vertices) {
            xs.push_back(vertex.position[0]);
        }
    }
    return xs;
}

// The squeeze maps x to 80 + 0.75 x, which keeps the centre 320 in place. A quad from 0 to 639
// becomes 80 to 559.25, while one from 0 to 640 exactly is taken as full screen and left alone.
TEST_F(RenderStates, OnlyAQuadNotExactlyFullWidthIsSqueezedForWidescreen) {
    FakeTexture(3, 8);
    Tavik_GX::s_iWhiteTextureIndex = 3;
    Tavik_Overlay_Quad& quad = Tavik_Render::Overlay;
    quad.m_iTextureIndex = -1;
    quad.m_eBlendMode = TAVIK_TRANSLUCENCY_OPAQUE;
    struct Case {
        float x;
        float width;
        bool widescreen;
        std::vector<float> expected;
    };
    // The expected x positions run left, right, right, left around the quad. The factor 0.75 gives
    // exact floats here, so they can be compared for equality.
    const Case cases[] = {
        {0.0f, 640.0f, true, {0.0f, 640.0f, 640.0f, 0.0f}},
        {0.0f, 639.0f, true, {80.0f, 559.25f, 559.25f, 80.0f}},
        {100.0f, 40.0f, false, {100.0f, 140.0f, 140.0f, 100.0f}},
        {320.0f, 100.0f, true, {320.0f, 395.0f, 395.0f, 320.0f}},
    };
    for (const Case& c : cases) {
        Tavik_Render::s_bRenderForWidescreen = c.widescreen;
        quad.SetRectXY(c.x, 10.0f, c.width, 20.0f);
        quad.Render(true);
        EXPECT_EQ(DrawnXs(), c.expected) << c.x << " + " << c.width;
        // Rendering with true clears the flag, so the next quad has to set its rectangle again.
        EXPECT_FALSE(quad.m_bAxisAligned);
    }
}

// With texture index -1 the quad binds the white texture, and white times the quad's colour leaves
// that colour.
TEST_F(RenderStates, AnUntexturedQuadDrawsWithTheWhiteTextureModulatedByItsColour) {
    FakeTexture(3, 8);
    Tavik_GX::s_iWhiteTextureIndex = 3;
    Tavik_Overlay_Quad& quad = Tavik_Render::Overlay;
    quad.m_iTextureIndex = -1;
    // Packed with alpha in the top byte, then red, green and blue: 0x80, 0x10, 0x20, 0x30. The
    // vertex carries them as red, green, blue, alpha.
    quad.m_uColour = 0x80102030u;
    quad.m_eBlendMode = TAVIK_TRANSLUCENCY_ALPHA_BLEND;
    // Turned off beforehand, so the alpha test seen later was switched on by the quad itself.
    Tavik_Render::CurrentStates.SetAlphaTest(false);
    gfx::ClearLog();
    quad.SetRectXY(5.0f, 6.0f, 7.0f, 8.0f);
    quad.Render(false);
    EXPECT_TRUE(quad.m_bAxisAligned) << "kept without clearFlags";
    const std::vector<gfx::Command> binds = Logged(gfx::Op::LoadTexObj);
    ASSERT_FALSE(binds.empty());
    EXPECT_EQ(binds.back().pointer, Tavik_GX_Texture_Management::s_apxTextureStorage[3]->image);
    const std::vector<gfx::Command> draws = Logged(gfx::Op::Draw);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].i[1], 2) << "vertex format 2 carries 2D drawing";
    const uint8_t* colour = draws[0].vertices[0].colour[0];
    EXPECT_EQ(colour[0], 0x10);
    EXPECT_EQ(colour[1], 0x20);
    EXPECT_EQ(colour[2], 0x30);
    EXPECT_EQ(colour[3], 0x80);
    // Blend mode 1 switches the alpha test on with reference 10; depth goes off for the quad and back on.
    EXPECT_TRUE(Tavik_Render::CurrentStates.m_bAlphaTest);
    EXPECT_EQ(gfx::DescribeLog({"SetAlphaCompare"}), (std::vector<std::string>{"SetAlphaCompare(4,10,0,7,0)"}));
    const std::vector<std::string> depth = gfx::DescribeLog({"SetZMode"});
    // Other depth commands may come between, so only the first and the last are pinned down.
    ASSERT_GE(depth.size(), 2u);
    EXPECT_EQ(depth.front(), "SetZMode(0,7,0)");
    EXPECT_EQ(depth.back(), "SetZMode(1,3,1)");
}

// With nothing bound (no texture and no white texture) the quad is not drawn; the depth state it turned
// off is put back all the same, since the frame's later drawing relies on depth testing.
TEST_F(RenderStates, AQuadWithNothingToBindDrawsNothingAndRestoresDepth) {
    // Takes away the fallback as well, leaving no texture the quad could use.
    Tavik_GX::s_iWhiteTextureIndex = -1;
    Tavik_Overlay_Quad& quad = Tavik_Render::Overlay;
    quad.m_iTextureIndex = -1;
    quad.SetRectXY(0.0f, 0.0f, 10.0f, 10.0f);
    quad.Render(true);
    EXPECT_TRUE(Logged(gfx::Op::Draw).empty());
    const std::vector<std::string> depth = gfx::DescribeLog({"SetZMode"});
    // Exactly two commands: the early way out must still pass through the restore.
    ASSERT_EQ(depth.size(), 2u);
    EXPECT_EQ(depth[0], "SetZMode(0,7,0)");
    EXPECT_EQ(depth[1], "SetZMode(1,3,1)");
}

// The colour and alpha maps are separate textures, so drawing takes two bound maps and two texture
// stages that combine them.
TEST_F(RenderStates, ATextureWithItsOwnAlphaMapDrawsWithTwoStages) {
    FakeTexture(8, 16, true);
    Tavik_Overlay_Quad& quad = Tavik_Render::Overlay;
    quad.m_iTextureIndex = 8;
    quad.m_eBlendMode = TAVIK_TRANSLUCENCY_OPAQUE;
    quad.SetRectXY(0.0f, 0.0f, 10.0f, 10.0f);
    quad.Render(true);
    // Counts both maps on the stage, where a plain texture gives 1.
    EXPECT_EQ(Tavik_GX_Texture_Management::s_aucTextureChannelsLoaded[0], 2);
    const std::vector<gfx::Command> binds = Logged(gfx::Op::LoadTexObj);
    ASSERT_EQ(binds.size(), 2u);
    EXPECT_EQ(binds[0].i[0], 0);
    EXPECT_EQ(binds[1].i[0], 4) << "the alpha map goes on map stage + 4";
    EXPECT_EQ(gfx::DescribeLog({"SetNumTevStages"}), (std::vector<std::string>{"SetNumTevStages(2)"}));
    EXPECT_EQ(Logged(gfx::Op::Draw).size(), 1u);
    EXPECT_FALSE(Tavik_Render::CurrentStates.m_bAlphaTest) << "alpha test only for blend mode 1";
}

// After the back end is shut down, the quad and the frame calls must return without sending a
// single command.
TEST_F(RenderStates, NothingIsDrawnWhileTheBackEndMayNotDraw) {
    Tavik_GX::Shutdown();
    // Cleared after the shutdown, so that whatever it sent itself is not mistaken for drawing.
    gfx::ClearLog();
    Tavik_Render::Overlay.SetRectXY(0.0f, 0.0f, 10.0f, 10.0f);
    Tavik_Render::Overlay.Render(true);
    Tavik_Render::BeginFrame();
    Tavik_Render::EndFrame();
    EXPECT_TRUE(gfx::GetLog().empty());
    // Brought up again for the fixture and the tests that follow.
    Tavik_GX::Initialise();
}

// A full-width line gets no exemption, unlike the overlay quad: 0 and 640 become 80 and 560.
TEST_F(RenderStates, ALineIsDrawnInItsColourAndSqueezedForWidescreen) {
    Tavik_Render::s_bRenderForWidescreen = true;
    Tavik_Render::Render2DLine(Tavik_Vector_2(0.0f, 10.0f), Tavik_Vector_2(640.0f, 20.0f), 0xFF00FF00u);
    const std::vector<gfx::Command> draws = Logged(gfx::Op::Draw);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].i[0], static_cast<int32_t>(gfx::Primitive::Lines));
    EXPECT_FLOAT_EQ(draws[0].vertices[0].position[0], 80.0f);
    EXPECT_FLOAT_EQ(draws[0].vertices[1].position[0], 560.0f);
    EXPECT_EQ(draws[0].vertices[1].colour[0][1], 0xFF);
    // Drawing a line changes the cached blend and depth states and does not put them back, so
    // later drawing must set its own.
    EXPECT_EQ(Tavik_Render::CurrentStates.m_eTranslucencyMode, TAVIK_TRANSLUCENCY_ALPHA_BLEND);
    EXPECT_FALSE(Tavik_Render::CurrentStates.m_bZBufferEnabled) << "a line leaves depth as it set it";
}

// A null name selects the sphere map. The index is compared by the hash of its texture name, as
// the index itself depends on what else has been loaded.
TEST_F(RenderStates, TheReflectanceMapDefaultsToTheSphereMap) {
    Tavik_Render::SetReflectanceMapName(nullptr);
    const int32_t byDefault = Tavik_Render::s_iReflectanceMapTextureIndex;
    ASSERT_NE(byDefault, -1);
    EXPECT_EQ(Tavik_Texture_Management::GetHashIDFromIndex(byDefault),
              Tavik_GetHashID_IgnoreExtension("\\specialfx\\spheremap1.bmp"));
    Tavik_Render::SetReflectanceMapName("\\specialfx\\chrome.bmp");
    EXPECT_STREQ(Tavik_Render::s_xReflectanceMapTextureName.GetText(), "\\specialfx\\chrome.bmp");
    EXPECT_NE(Tavik_Render::s_iReflectanceMapTextureIndex, byDefault);
    // The argument points into the very string being set, so the setter must not clear its stored
    // name before it has finished reading the new one.
    Tavik_Render::SetReflectanceMapName(Tavik_Render::s_xReflectanceMapTextureName.GetText());
    EXPECT_STREQ(Tavik_Render::s_xReflectanceMapTextureName.GetText(), "\\specialfx\\chrome.bmp");
    // Returns the index to -1 and the name to null, so no reflectance map is chosen until one is
    // set again.
    Tavik_Render::Reset();
    EXPECT_EQ(Tavik_Render::s_iReflectanceMapTextureIndex, -1);
    EXPECT_TRUE(Tavik_Render::s_xReflectanceMapTextureName.IsNull());
}

}  // namespace Tavik_Render_States_test_scope
}  // namespace
