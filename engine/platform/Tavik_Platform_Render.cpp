// The console half of the frame bracket, the render-state cache, the overlay quad and the 2D line.
#include "engine/render/Tavik_Render.h"

#include "console/graphics.h"
#include "console/os.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/platform/Tavik_GX_HierarchyRenderer.h"
#include "engine/platform/Tavik_GX_Screens.h"
#include "engine/platform/Tavik_GX_ShapeRenderer.h"
#include "engine/platform/Tavik_GX_SmoothSkinRenderer.h"
#include "engine/platform/Tavik_GX_Texture_Management.h"
#include "engine/render/Tavik_DisplayLimits.h"
#include "engine/render/Tavik_Viewport.h"

namespace gfx = console::gfx;

namespace {

// SqueezeForWidescreen scales about this x, so a point at 320 keeps its place whatever the factor
// is.
constexpr float kScreenCentreX = 320.0f;

// Pulls an x coordinate toward the screen centre: the distance from 320 is scaled and then added
// back. With a factor of 0.75, for example, x = 0 becomes 80 and x = 640 becomes 560. Callers
// leave y alone and test s_bRenderForWidescreen themselves.
float SqueezeForWidescreen(float fX) {
    return (fX - kScreenCentreX) * Tavik_Render::kWidescreenSqueeze + kScreenCentreX;
}

void ColourFromARGB(uint32_t uARGB, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& a) {
    Tavik_GXColor xColour;
    Tavik_GX::ARGBToGXColor(uARGB, xColour);
    r = xColour.r;
    g = xColour.g;
    b = xColour.b;
    a = xColour.a;
}

// Binds a texture on stage 0 as the overlay does: -2 only marks the cache; otherwise the index is bound
// unless the cache already holds it.
void BindOverlayTexture(int32_t iIndex) { Tavik_Render::CurrentStates.SetTextureIndexOrMark(0, iIndex); }

}  // namespace

// ==== Frame bracket =============================================================================================

void Tavik_Render::Platform_Initialise() {
    s_bCutsceneHasCameraControl = false;
    // The back end reaches the screens drawn over it only through the hooks installed here.
    Tavik_GX_Screens::Install();
    // The skin, hierarchy and shape renderers start after Tavik_GX. Platform_LateShutdown keeps
    // the matching order, stopping them first and Tavik_GX last.
    Tavik_GX::Initialise();
    Tavik_GX_SmoothSkinRenderer::Initialise();
    Tavik_GX_HierarchyRenderer::Initialise();
    Tavik_GX_ShapeRenderer::Initialise();
}

void Tavik_Render::Platform_EarlyShutdown() {}

void Tavik_Render::Platform_LateShutdown() {
    Tavik_GX_SmoothSkinRenderer::Shutdown();
    Tavik_GX_HierarchyRenderer::Shutdown();
    Tavik_GX_ShapeRenderer::Shutdown();
    Tavik_GX::Shutdown();
}

void Tavik_Render::Platform_Reset() {
    console::os::Report("Calling Tavik_Render::Reset\n");
    Tavik_GX_ShapeRenderer::Reset();
    Tavik_GX_HierarchyRenderer::Reset();
    Tavik_GX_SmoothSkinRenderer::Reset();
}

// Brings blending, depth compare, depth writes and culling to a known baseline for the frame. Each
// is sent only when the cache disagrees. The rendering flag goes up before the readiness test, so
// it is also set in a frame that returns early, and Platform_EndFrame lowers it in either case.
void Tavik_Render::Platform_BeginFrame() {
    s_bCurrentlyRendering = true;
    Tavik_GX::BeginFrame();
    if (!Tavik_GX::ReadyToDraw()) {
        return;
    }
    if (CurrentStates.m_eTranslucencyMode != TAVIK_TRANSLUCENCY_OPAQUE) {
        CurrentStates.SetTranslucencyMode(TAVIK_TRANSLUCENCY_OPAQUE);
    }
    if (CurrentStates.m_eZBufferCompareMode != TAVIK_ZBUFFERCMP_LESSEQUAL) {
        CurrentStates.SetZBufferCompareMode(TAVIK_ZBUFFERCMP_LESSEQUAL);
    }
    if (!CurrentStates.m_bZBufferWriteEnabled) {
        CurrentStates.SetZBufferWriteEnabled(true);
    }
    if (CurrentStates.m_eCullMode != TAVIK_CULLMODE_NONE) {
        CurrentStates.SetCullMode(TAVIK_CULLMODE_NONE);
    }
    // Sent straight to the hardware because the test above sends nothing when the cache already
    // reads NONE. The hardware therefore starts the frame without culling in both cases.
    gfx::SetCullMode(gfx::CullMode::None);
}

void Tavik_Render::Platform_EndFrame() {
    if (Tavik_GX::ReadyToDraw()) {
        // Pending work is flushed before the frame is closed. When the back end is not ready both
        // calls are skipped and only the flag changes.
        Tavik_GX::FlushFrame();
        Tavik_GX::EndFrame();
        s_bCurrentlyRendering = false;
    }
    s_bCurrentlyRendering = false;
}

void Tavik_Render::Platform_FlushDisplay() { Tavik_GX::FlushFrame(); }

void Tavik_Render::Platform_ApplyCameraSettings() { Tavik_GX::SetViewingArea(); }

void Tavik_Render::Platform_AllowFullScreenRendering() {
    if (Tavik_GX::ReadyToDraw()) {
        // Opens the scissor to the whole viewport, the same area that
        // Platform_GetBoundingRectangle reports.
        gfx::SetScissor(0, 0, static_cast<uint32_t>(Tavik_Viewport::Width), static_cast<uint32_t>(Tavik_Viewport::Height));
    }
}

void Tavik_Render::Platform_ClearZBuffer() { Tavik_GX::ClearZBuffer(); }
void Tavik_Render::Platform_RenderDynamicShadowsOntoEnvironment() {}
void Tavik_Render::Platform_EndMRT() {}

// Draws one line immediately with its own vertex layout and colour set-up. The depth, blend, cull
// and texture changes go through CurrentStates and are not restored on return, so code drawing
// afterwards must set what it needs.
void Tavik_Render::Platform_Render2DLine(const Tavik_Vector_2& xFrom, const Tavik_Vector_2& xTo, uint32_t uARGB) {
    // 1 and 2: the vertex colour, unlit, without texture.
    gfx::SetNumChans(1);
    gfx::SetChanCtrl(4, false, gfx::ColourSource::Register, gfx::ColourSource::Vertex, 0);
    gfx::SetNumTexGens(0);
    gfx::SetNumTevStages(1);
    gfx::SetTevOrder(0, gfx::kTexCoordNull, gfx::kTexMapNull, gfx::kColourChannel0);
    gfx::SetTevOp(0, gfx::TevMode::PassColour);
    gfx::SetTevSwapMode(0, 0, 0);
    Tavik_GX::Set3DProjection(false, false);
    gfx::ClearVertexDescription();
    // Position then colour is the order in which the loop below must send each vertex. Adding an
    // attribute here means sending it there too.
    gfx::SetVertexDescription(gfx::Attribute::Position, gfx::InputType::Direct);
    gfx::SetVertexDescription(gfx::Attribute::Colour0, gfx::InputType::Direct);

    // 3.
    if (CurrentStates.m_eZBufferCompareMode != TAVIK_ZBUFFERCMP_ALWAYS) {
        CurrentStates.SetZBufferCompareMode(TAVIK_ZBUFFERCMP_ALWAYS);
    }
    if (CurrentStates.m_bZBufferEnabled) {
        CurrentStates.SetZBufferEnabled(false);
    }
    if (CurrentStates.m_bZBufferWriteEnabled) {
        CurrentStates.SetZBufferWriteEnabled(false);
    }
    // No test is needed here, since SetTextureIndex returns by itself when stage 0 already holds
    // -1.
    CurrentStates.SetTextureIndex(0, -1);
    if (CurrentStates.m_eTranslucencyMode != TAVIK_TRANSLUCENCY_ALPHA_BLEND) {
        CurrentStates.SetTranslucencyMode(TAVIK_TRANSLUCENCY_ALPHA_BLEND);
    }
    if (CurrentStates.m_eCullMode != TAVIK_CULLMODE_NONE) {
        CurrentStates.SetCullMode(TAVIK_CULLMODE_NONE);
    }

    // 4.
    uint8_t r, g, b, a;
    ColourFromARGB(uARGB, r, g, b, a);
    const Tavik_Vector_2* apxPoints[2] = {&xFrom, &xTo};
    // The last argument is the vertex count and must equal the number of vertices sent before End,
    // here the two end points.
    gfx::Begin(gfx::Primitive::Lines, 2, 2);
    for (const Tavik_Vector_2* pxPoint : apxPoints) {
        // A line is squeezed whatever its length, while OverlayCorners leaves a quad exactly 640
        // wide unsqueezed.
        gfx::Position2f(s_bRenderForWidescreen ? SqueezeForWidescreen(pxPoint->x) : pxPoint->x, pxPoint->y);
        gfx::Colour4u8(r, g, b, a);
    }
    gfx::End();
}

// ==== Render-state cache ========================================================================================

void Tavik_Render_States::SetTextureIndex(int32_t iStage, int32_t iIndex) {
    // Out-of-range stages are ignored, which protects the array. An index the cache already holds
    // is not sent again, so a texture bound without going through the cache would not be noticed
    // here.
    if (iStage < 0 || iStage >= kNumTextureStages || m_aiTextureIndex[iStage] == iIndex) {
        return;
    }
    m_aiTextureIndex[iStage] = iIndex;
    Tavik_GX_Texture_Management::SetTextureIndex(iStage, iIndex);
}

void Tavik_Render_States::SetWireFrameMode(bool bOn) { (void)bOn; }

void Tavik_Render_States::SetToDefaults() {
    for (int32_t iStage = 0; iStage < kNumTextureStages; ++iStage) {
        SetTextureIndex(iStage, -1);
    }
    SetWireFrameMode(false);
    SetDitheringMode(true);
    // Each of the three depth setters sends the whole depth state, so the first two calls may
    // briefly send old values from the other fields. After the third, cache and hardware agree on
    // enabled, LESSEQUAL and writing.
    SetZBufferEnabled(true);
    SetZBufferCompareMode(TAVIK_ZBUFFERCMP_LESSEQUAL);
    SetZBufferWriteEnabled(true);
    SetAlphaBlending(false);
    SetTranslucencyMode(TAVIK_TRANSLUCENCY_OPAQUE);
    SetTextureOpMode(0);
    SetAlphaTest(true);
    SetDynamicLights(false);
    SetCullMode(TAVIK_CULLMODE_NONE);
    SetAlphaReference(kDefaultAlphaReference);
}

void Tavik_Render_States::SetDitheringMode(bool bOn) {
    m_bDithering = bOn;
    gfx::SetDither(bOn);
}

void Tavik_Render_States::SetZBufferEnabled(bool bOn) {
    m_bZBufferEnabled = bOn;
    // The hardware takes enable, compare and write as one setting. Each depth setter therefore
    // changes its own field and resends the other two from the cache.
    Tavik_GX::SetZBufferMode(m_bZBufferEnabled, m_eZBufferCompareMode, m_bZBufferWriteEnabled);
}

void Tavik_Render_States::SetZBufferCompareMode(TAVIK_ZBUFFERCMP_ID eMode) {
    m_eZBufferCompareMode = eMode;
    Tavik_GX::SetZBufferMode(m_bZBufferEnabled, m_eZBufferCompareMode, m_bZBufferWriteEnabled);
}

void Tavik_Render_States::SetZBufferWriteEnabled(bool bOn) {
    m_bZBufferWriteEnabled = bOn;
    Tavik_GX::SetZBufferMode(m_bZBufferEnabled, m_eZBufferCompareMode, m_bZBufferWriteEnabled);
}

// Records the flag without touching the hardware. SetTranslucencyMode does the real blend set-up
// and overwrites this flag with its own result.
void Tavik_Render_States::SetAlphaBlending(bool bOn) { m_bAlphaBlending = bOn; }

void Tavik_Render_States::SetTranslucencyMode(TAVIK_TRANSLUCENCY_MODE eMode) {
    m_eTranslucencyMode = eMode;
    using F = gfx::BlendFactor;
    struct Blend {
        F eSource;
        F eDestination;
    };
    // The mode's numeric value picks the row, so row order must follow the enum. The result is
    // source times the first factor plus destination times the second. Row 1 with alpha 0.25,
    // source 0.8 and destination 0.4 gives 0.2 + 0.3 = 0.5. Row 3 turns 0.5 and 0.5 into 0.25, and
    // row 4 counts that product twice, giving 0.5.
    static const Blend s_axModes[10] = {
        {F::One, F::Zero},
        {F::SourceAlpha, F::InverseSourceAlpha},
        {F::Zero, F::InverseSourceColour},
        {F::DestinationColour, F::Zero},
        {F::DestinationColour, F::SourceColour},
        {F::SourceAlpha, F::One},
        {F::InverseDestinationColour, F::Zero},
        {F::Zero, F::One},
        {F::DestinationAlpha, F::Zero},
        {F::DestinationColour, F::One},
    };
    // The table has ten rows, 0 to 9. Any other value returns before the lookup and leaves the
    // hardware blend as it was.
    if (eMode < 0 || eMode > 9) {
        return;
    }
    m_bAlphaBlending = eMode != TAVIK_TRANSLUCENCY_OPAQUE;
    gfx::SetBlendMode(m_bAlphaBlending ? gfx::BlendType::Blend : gfx::BlendType::None, s_axModes[eMode].eSource,
                      s_axModes[eMode].eDestination, gfx::LogicOp::Copy);
}

void Tavik_Render_States::SetTextureOpMode(TAVIK_TEXTUREOP_ID eMode) { (void)eMode; }

void Tavik_Render_States::SetAlphaTest(bool bOn) {
    m_bAlphaTest = bOn;
    if (bOn) {
        // The second test is Always and the two are joined by And, so the first decides: a pixel
        // passes only if its alpha is above the reference. With a reference of 8, alpha 8 is
        // dropped and 9 is kept. The reference is read at this moment.
        gfx::SetAlphaCompare(gfx::CompareFn::Greater, static_cast<uint8_t>(m_iAlphaReference), gfx::AlphaOp::And,
                             gfx::CompareFn::Always, 0);
        // Depth is compared after texturing while the alpha test is on, so a pixel dropped for its
        // alpha does not write depth. With the test off no pixel is dropped that way, and the
        // compare can come first.
        gfx::SetZCompareLocation(false);
    } else {
        gfx::SetAlphaCompare(gfx::CompareFn::Always, 0, gfx::AlphaOp::Or, gfx::CompareFn::Always, 0);
        gfx::SetZCompareLocation(true);
    }
}

void Tavik_Render_States::SetDynamicLights(bool bOn) { (void)bOn; }

// Mirroring reverses the winding of triangles, so front and back swap. The cache keeps the mode
// asked for, not the swapped one: BACK while mirrored sends Front but stores BACK. After
// s_bRenderMirrored changes, this must be called again even if m_eCullMode already matches, or the
// old side stays culled.
void Tavik_Render_States::SetCullMode(TAVIK_CULLMODE_ID eMode) {
    const bool bMirrored = Tavik_Render::s_bRenderMirrored;
    gfx::CullMode eCull = gfx::CullMode::None;
    if (eMode == TAVIK_CULLMODE_BACK) {
        eCull = bMirrored ? gfx::CullMode::Front : gfx::CullMode::Back;
    } else if (eMode == TAVIK_CULLMODE_FRONT) {
        eCull = bMirrored ? gfx::CullMode::Back : gfx::CullMode::Front;
    }
    gfx::SetCullMode(eCull);
    m_eCullMode = eMode;
}

// ==== Overlay quad ================================================================================================

namespace {

// A corner ready to send: x is already squeezed if needed, and the colour bytes are in red, green,
// blue, alpha order.
struct OverlayVertex {
    float x;
    float y;
    float u;
    float v;
    uint8_t colour[4];
};

// The quads gathered by an open batch: those since the last draw, all with one texture and blend mode.
constexpr uint32_t kMaxBatchedOverlayQuads = 256;
// Only the first uQuads * 4 vertices are meaningful, at most 1024. A count of zero means the batch
// is empty, and the texture and blend mode are then not compared.
struct OverlayBatch {
    int32_t iTextureIndex = -1;
    int32_t eBlendMode = 0;
    uint32_t uQuads = 0;
    OverlayVertex axVertices[kMaxBatchedOverlayQuads * 4];
};
OverlayBatch g_xOverlayBatch;

// The quad's corners as drawn: a quad not exactly full width is squeezed for a 16:9 display.
void OverlayCorners(const Tavik_Overlay_Quad& xQuad, OverlayVertex* pxOut) {
    uint8_t r, g, b, a;
    ColourFromARGB(xQuad.m_uColour, r, g, b, a);
    // Width is taken from corner 0 to corner 1, so those two must lie along a horizontal edge. A
    // quad from 0 to 640 still fills the screen, while one from 0 to 320 is squeezed. The
    // comparison is exact, so a width of 639.5 is squeezed as well.
    const bool bSqueeze = Tavik_Render::s_bRenderForWidescreen && (xQuad.m_afX[1] - xQuad.m_afX[0]) != 640.0f;
    for (int iCorner = 0; iCorner < 4; ++iCorner) {
        OverlayVertex& xVertex = pxOut[iCorner];
        xVertex.x = bSqueeze ? SqueezeForWidescreen(xQuad.m_afX[iCorner]) : xQuad.m_afX[iCorner];
        xVertex.y = xQuad.m_afY[iCorner];
        xVertex.u = xQuad.m_afU[iCorner];
        xVertex.v = xQuad.m_afV[iCorner];
        xVertex.colour[0] = r;
        xVertex.colour[1] = g;
        xVertex.colour[2] = b;
        xVertex.colour[3] = a;
    }
}

// Draws quads of one texture and blend mode as one draw, with the overlay's whole set-up around it.
void DrawOverlayQuads(int32_t iTextureIndex, int32_t eBlendMode, const OverlayVertex* pxVertices, uint32_t uQuads) {
    Tavik_Render_States& xStates = Tavik_Render::CurrentStates;

    // 1 and 2: depth off, set directly (the cache is not told), and the 2D projection.
    Tavik_GX::SetZBufferMode(false, TAVIK_ZBUFFERCMP_ALWAYS, false);
    Tavik_GX::Set3DProjection(false, false);

    // 3: unlit, the material from the vertex colour.
    gfx::SetChanCtrl(4, false, gfx::ColourSource::Register, gfx::ColourSource::Vertex, 0);

    // 4: the quad's texture, or white when that leaves nothing bound.
    BindOverlayTexture(iTextureIndex);
    // The test looks at what is loaded on stage 0, not at the index, because -2 leaves the
    // existing binding in place. Multiplying by white leaves the plain vertex colour, which gives
    // untextured quads their solid fill.
    if (Tavik_GX_Texture_Management::s_aucTextureChannelsLoaded[0] == 0) {
        BindOverlayTexture(Tavik_GX::s_iWhiteTextureIndex);
    }

    // 5.
    gfx::ClearVertexDescription();
    gfx::SetVertexDescription(gfx::Attribute::Position, gfx::InputType::Direct);
    gfx::SetVertexDescription(gfx::Attribute::Colour0, gfx::InputType::Direct);
    gfx::SetVertexDescription(gfx::Attribute::TexCoord0, gfx::InputType::Direct);
    gfx::SetNumChans(1);
    gfx::SetTevSwapModeTable(0, gfx::ColourComponent::Red, gfx::ColourComponent::Green, gfx::ColourComponent::Blue,
                             gfx::ColourComponent::Alpha);
    gfx::SetNumTexGens(1);
    gfx::SetTexCoordGen(0, gfx::TexGenSource::TexCoord0);

    // 6: with nothing bound, nothing is drawn; the depth state is put back all the same, since the
    // frame's later drawing relies on depth testing being on.
    const uint8_t uChannels = Tavik_GX_Texture_Management::s_aucTextureChannelsLoaded[0];
    if (uChannels != 0) {
        // 7.
        using A = gfx::TevAlphaArg;
        using C = gfx::TevColourArg;
        if (uChannels == 2) {
            // A separate alpha map on texture map 4, read through swap table 1.
            gfx::SetNumTevStages(2);
            gfx::SetTevOrder(0, 0, 0, gfx::kColourChannel0);
            gfx::SetTevSwapMode(0, 0, 0);
            // A stage computes d + (1 - c) * a + c * b from its four inputs in order. With a and d
            // at zero this is texture times vertex colour, so 0.5 and 0.5 give 0.25. Alpha is left
            // at zero for the next stage to fill in.
            gfx::SetTevColourIn(0, C::Zero, C::TexColour, C::RasColour, C::Zero);
            gfx::SetTevAlphaIn(0, A::Zero, A::Zero, A::Zero, A::Zero);
            gfx::SetTevOrder(1, 0, 4, gfx::kColourChannel0);
            gfx::SetTevSwapMode(1, 0, 1);
            // The colour from stage 0 passes through unchanged as the d input, while the alpha
            // line below multiplies vertex alpha by the alpha map. A map value of 0.5 with vertex
            // alpha 1 gives 0.5.
            gfx::SetTevColourIn(1, C::Zero, C::Zero, C::Zero, C::PrevColour);
            gfx::SetTevAlphaIn(1, A::Zero, A::RasAlpha, A::TexAlpha, A::Zero);
            for (uint8_t uStage = 0; uStage < 2; ++uStage) {
                // Both stages add without bias or scale, clamp, and write to Prev. Stage 1 reads
                // its colour from there, so stage 0 must not write elsewhere.
                gfx::SetTevColourOp(uStage, gfx::TevOp::Add, gfx::TevBias::Zero, gfx::TevScale::One, true,
                                    gfx::TevRegister::Prev);
                gfx::SetTevAlphaOp(uStage, gfx::TevOp::Add, gfx::TevBias::Zero, gfx::TevScale::One, true,
                                   gfx::TevRegister::Prev);
            }
        } else {
            gfx::SetNumTevStages(1);
            gfx::SetTevOrder(0, 0, 0, gfx::kColourChannel0);
            gfx::SetTevSwapMode(0, 0, 0);
            // One texture supplies both colour and alpha, and each is multiplied by the vertex
            // value.
            gfx::SetTevOp(0, gfx::TevMode::Modulate);
        }

        // 8.
        if (xStates.m_eTranslucencyMode != eBlendMode) {
            xStates.SetTranslucencyMode(static_cast<TAVIK_TRANSLUCENCY_MODE>(eBlendMode));
        }
        if (xStates.m_eCullMode != TAVIK_CULLMODE_NONE) {
            xStates.SetCullMode(TAVIK_CULLMODE_NONE);
        }
        // Only alpha blending drops pixels by alpha. In the other modes a pixel can still change
        // the screen at low alpha, so the test is turned off.
        const bool bAlphaTest = eBlendMode == TAVIK_TRANSLUCENCY_ALPHA_BLEND;
        if (xStates.m_bAlphaTest != bAlphaTest ||
            xStates.m_iAlphaReference != Tavik_Render_States::kDefaultAlphaReference) {
            // The reference goes first because SetAlphaTest reads it when it sends the compare.
            xStates.SetAlphaReference(Tavik_Render_States::kDefaultAlphaReference);
            xStates.SetAlphaTest(bAlphaTest);
        }

        // 9.
        gfx::Begin(gfx::Primitive::Quads, 2, static_cast<uint16_t>(uQuads * 4));
        for (uint32_t uVertex = 0; uVertex < uQuads * 4; ++uVertex) {
            const OverlayVertex& xVertex = pxVertices[uVertex];
            gfx::Position2f(xVertex.x, xVertex.y);
            gfx::Colour4u8(xVertex.colour[0], xVertex.colour[1], xVertex.colour[2], xVertex.colour[3]);
            gfx::TexCoord2f(xVertex.u, xVertex.v);
        }
        gfx::End();
    }

    // 10.
    Tavik_GX::SetZBufferMode(true, TAVIK_ZBUFFERCMP_LESSEQUAL, true);
}

}  // namespace

// Draws at once and leaves the open batch alone. Quads gathered earlier but not yet drawn will
// therefore appear after this one, so call Platform_DrawBatch first where order matters.
void Tavik_Overlay_Quad::Platform_Render() {
    if (!Tavik_GX::ReadyToDraw()) {
        return;
    }
    OverlayVertex axCorners[4];
    OverlayCorners(*this, axCorners);
    DrawOverlayQuads(m_iTextureIndex, m_eBlendMode, axCorners, 1);
}

// Adds this quad to the batch, first drawing what is there if the texture or blend mode differs or
// the batch is full. Drawing order is kept: two quads with texture 5 and then one with texture 7
// draw the pair and start a new batch. The last group waits until Platform_DrawBatch is called.
void Tavik_Overlay_Quad::Platform_Gather() {
    if (!Tavik_GX::ReadyToDraw()) {
        return;
    }
    OverlayBatch& xBatch = g_xOverlayBatch;
    if (xBatch.uQuads > 0 && (xBatch.iTextureIndex != m_iTextureIndex || xBatch.eBlendMode != m_eBlendMode ||
                              xBatch.uQuads == kMaxBatchedOverlayQuads)) {
        Platform_DrawBatch();
    }
    xBatch.iTextureIndex = m_iTextureIndex;
    xBatch.eBlendMode = m_eBlendMode;
    // Corners and colour are copied now, so the quad may be changed or reused before the batch is
    // drawn. After a draw the count is zero and filling restarts at the first slot.
    OverlayCorners(*this, &xBatch.axVertices[xBatch.uQuads * 4]);
    ++xBatch.uQuads;
}

void Tavik_Overlay_Quad::Platform_DrawBatch() {
    OverlayBatch& xBatch = g_xOverlayBatch;
    if (xBatch.uQuads == 0) {
        return;
    }
    const uint32_t uQuads = xBatch.uQuads;
    // The batch is emptied even when the back end is not ready, so those quads are dropped and not
    // carried into a later frame. The vertices stay in place for the draw below, which uses the
    // saved count.
    xBatch.uQuads = 0;
    if (Tavik_GX::ReadyToDraw()) {
        DrawOverlayQuads(xBatch.iTextureIndex, xBatch.eBlendMode, xBatch.axVertices, uQuads);
    }
}

// ==== Display limits ============================================================================================

void Tavik_DisplayLimits::Platform_GetBoundingRectangle(Tavik_Bounding_Rectangle& xRectangle) {
    xRectangle.m_fLeft = 0.0f;
    xRectangle.m_fTop = 0.0f;
    xRectangle.m_fRight = static_cast<float>(Tavik_Viewport::Width);
    xRectangle.m_fBottom = static_cast<float>(Tavik_Viewport::Height);
}
