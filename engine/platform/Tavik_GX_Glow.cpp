#include "engine/platform/Tavik_GX_Glow.h"

#include "engine/platform/Tavik_GX.h"
#include "engine/platform/Tavik_Wii_MEM2.h"
#include "engine/render/Tavik_Glow_System.h"
#include "engine/render/Tavik_Render.h"

namespace gfx = console::gfx;

uint8_t* Tavik_GX_Glow::s_pucTopLeftBackupBuffer = nullptr;
uint32_t Tavik_GX_Glow::s_uTopLeftBackupBufferSize = 0;
gfx::TexObj Tavik_GX_Glow::s_xTopLeftBackupTex;
uint8_t* Tavik_GX_Glow::s_pucWorkBuffer = nullptr;
uint32_t Tavik_GX_Glow::s_uWorkBufferSize = 0;
gfx::TexObj Tavik_GX_Glow::s_xWorkTex;

void Tavik_Glow_System::Platform_Initialise() { Tavik_GX_Glow::Initialise(); }
void Tavik_Glow_System::Platform_Shutdown() { Tavik_GX_Glow::Shutdown(); }
void Tavik_Glow_System::Platform_Render(const float afColorParams[4]) { Tavik_GX_Glow::Render(afColorParams); }

namespace {

// The work image's quarter of the screen, drawn at the top left with the whole image on it.
void DrawQuad(float fWidth, float fHeight) {
    gfx::Begin(gfx::Primitive::Quads, 2, 4);
    gfx::Position2f(0.0f, 0.0f);
    gfx::TexCoord2f(0.0f, 0.0f);
    gfx::Position2f(fWidth, 0.0f);
    gfx::TexCoord2f(1.0f, 0.0f);
    gfx::Position2f(fWidth, fHeight);
    gfx::TexCoord2f(1.0f, 1.0f);
    gfx::Position2f(0.0f, fHeight);
    gfx::TexCoord2f(0.0f, 1.0f);
    gfx::End();
}

// The top-left quarter of the frame into the work image as 8-bit red, ready to be read again.
void CopyQuarterToWork(uint16_t uWidth, uint16_t uHeight) {
    gfx::SetTexCopySrc(0, 0, uWidth, uHeight);
    gfx::SetTexCopyDst(uWidth, uHeight, gfx::TexCopyFormat::R8, false);
    gfx::CopyTex(Tavik_GX_Glow::s_pucWorkBuffer, false);
    gfx::PixModeSync();
    gfx::InvalidateTextureCache();
}

// One blur direction: the six shifted taps added over the unshifted image, whose own weight (the centre
// tap's) the first tap's blend applies.
void Blur(float fStepX, float fStepY, float fWidth, float fHeight) {
    bool bFirst = true;
    for (uint32_t uTap = 0; uTap < Tavik_GX_Glow::kNumTaps; ++uTap) {
        const float fOffset = Tavik_GX_Glow::afGLOW_OFFSETS[uTap];
        if (fOffset == 0.0f) {
            continue;
        }
        const float afTranslation[3][4] = {
            {1.0f, 0.0f, 0.0f, fOffset * fStepX},
            {0.0f, 1.0f, 0.0f, fOffset * fStepY},
            {0.0f, 0.0f, 1.0f, 0.0f},
        };
        gfx::LoadTexMtx(afTranslation, 0, gfx::TexMtxType::Mtx2x4);
        const float fWeight = 255.0f * 1.75f * static_cast<float>(Tavik_GX_Glow::auGLOW_SAMPLES[uTap]) /
                              static_cast<float>(Tavik_GX_Glow::kSampleTotal);
        const auto uWeight = static_cast<uint8_t>(fWeight);
        const uint8_t uKeep = bFirst ? static_cast<uint8_t>(255u * 7u / Tavik_GX_Glow::kSampleTotal) : 255u;
        gfx::SetTevKColour(0, gfx::Colour{uWeight, uWeight, uWeight, uKeep});
        DrawQuad(fWidth, fHeight);
        bFirst = false;
    }
}

}  // namespace

void Tavik_GX_Glow::Initialise() {
    Shutdown();
    const uint16_t uWidth = static_cast<uint16_t>(Tavik_GX::GetScreenWidth() / 2u);
    const uint16_t uHeight = static_cast<uint16_t>(Tavik_GX::GetScreenHeight() / 2u);
    // Copies write whole tiles of rows: room for the height rounded up to 32.
    const uint32_t uLines = (uHeight + 31u) & ~31u;
    s_uTopLeftBackupBufferSize = uWidth * uLines * 4u;
    s_uWorkBufferSize = uWidth * uLines;
    s_pucTopLeftBackupBuffer = static_cast<uint8_t*>(Tavik_Wii_MEM2::Allocate(s_uTopLeftBackupBufferSize));
    s_pucWorkBuffer = static_cast<uint8_t*>(Tavik_Wii_MEM2::Allocate(s_uWorkBufferSize));
    if (s_pucTopLeftBackupBuffer == nullptr || s_pucWorkBuffer == nullptr) {
        Shutdown();
        return;
    }
    gfx::InitTexObj(&s_xTopLeftBackupTex, s_pucTopLeftBackupBuffer, uWidth, uHeight, gfx::TexelFormat::RGBA8,
                    gfx::Wrap::Clamp, gfx::Wrap::Clamp, false);
    gfx::InitTexObjLod(&s_xTopLeftBackupTex, gfx::Filter::Near, gfx::Filter::Near, 0.0f);
    gfx::InitTexObj(&s_xWorkTex, s_pucWorkBuffer, uWidth, uHeight, gfx::TexelFormat::I8, gfx::Wrap::Clamp,
                    gfx::Wrap::Clamp, false);
    gfx::InitTexObjLod(&s_xWorkTex, gfx::Filter::Near, gfx::Filter::Linear, 0.0f);
}

void Tavik_GX_Glow::Shutdown() {
    if (s_pucTopLeftBackupBuffer != nullptr) {
        Tavik_Wii_MEM2::Free(s_pucTopLeftBackupBuffer);
    }
    if (s_pucWorkBuffer != nullptr) {
        Tavik_Wii_MEM2::Free(s_pucWorkBuffer);
    }
    s_pucTopLeftBackupBuffer = nullptr;
    s_uTopLeftBackupBufferSize = 0;
    s_pucWorkBuffer = nullptr;
    s_uWorkBufferSize = 0;
    s_xTopLeftBackupTex = gfx::TexObj();
    s_xWorkTex = gfx::TexObj();
}

void Tavik_GX_Glow::Render(const float afColorParams[4]) {
    // The tint and level shape nothing on this console; the pass is the same at every level.
    (void)afColorParams;
    if (s_pucTopLeftBackupBuffer == nullptr || s_pucWorkBuffer == nullptr || !Tavik_GX::ReadyToDraw()) {
        return;
    }
    const uint16_t uScreenWidth = Tavik_GX::GetScreenWidth();
    const uint16_t uScreenHeight = Tavik_GX::GetScreenHeight();
    const uint16_t uWidth = static_cast<uint16_t>(uScreenWidth / 2u);
    const uint16_t uHeight = static_cast<uint16_t>(uScreenHeight / 2u);
    const float fWidth = static_cast<float>(uWidth);
    const float fHeight = static_cast<float>(uHeight);

    Tavik_Render::Platform_AllowFullScreenRendering();
    const gfx::DisplayMode xMode = gfx::GetModePreset(gfx::ModePreset::Interlaced480);
    gfx::SetCopyFilter(false, xMode.samplePattern, false, xMode.verticalFilter);

    // The top-left quarter is the pass's scratch area: keep what the frame has there.
    gfx::SetTexCopySrc(0, 0, uWidth, uHeight);
    gfx::SetTexCopyDst(uWidth, uHeight, gfx::TexCopyFormat::RGBA8, false);
    gfx::CopyTex(s_pucTopLeftBackupBuffer, false);
    // The whole frame, halved, as intensity.
    gfx::SetTexCopySrc(0, 0, uScreenWidth, uScreenHeight);
    gfx::SetTexCopyDst(uWidth, uHeight, gfx::TexCopyFormat::I8, true);
    gfx::CopyTex(s_pucWorkBuffer, false);
    gfx::PixModeSync();
    gfx::InvalidateTextureCache();

    gfx::SetNumChans(0);
    gfx::SetNumTexGens(1);
    gfx::SetTexCoordGen(0, gfx::TexGenSource::TexCoord0);
    gfx::SetNumIndStages(0);
    gfx::SetNumTevStages(1);
    gfx::SetTevDirect(0);
    gfx::SetTevOrder(0, 0, 0, gfx::kColourNull);
    Tavik_GX::Set3DProjection(false, false);
    Tavik_Render_States& xStates = Tavik_Render::CurrentStates;
    if (xStates.m_bAlphaTest || xStates.m_iAlphaReference != 0) {
        xStates.SetAlphaReference(0);
        xStates.SetAlphaTest(false);
    }
    xStates.EnsureOverlayPass(TAVIK_TRANSLUCENCY_OPAQUE, false);
    gfx::ClearVertexDescription();
    gfx::SetVertexDescription(gfx::Attribute::Position, gfx::InputType::Direct);
    gfx::SetVertexDescription(gfx::Attribute::TexCoord0, gfx::InputType::Direct);
    gfx::LoadTexObj(&s_xWorkTex, 0);
    // The cache no longer knows what stage 0 holds.
    xStates.m_aiTextureIndex[0] = Tavik_Render_States::kTextureIndexUnknown;

    // Bright pass: colour I x I, alpha I, blended by source alpha over nothing: I cubed, so that only the
    // bright parts survive.
    gfx::SetTevColourIn(0, gfx::TevColourArg::Zero, gfx::TevColourArg::TexColour, gfx::TevColourArg::TexColour,
                        gfx::TevColourArg::Zero);
    gfx::SetTevAlphaIn(0, gfx::TevAlphaArg::Zero, gfx::TevAlphaArg::Zero, gfx::TevAlphaArg::Zero,
                       gfx::TevAlphaArg::TexAlpha);
    gfx::SetTevColourOp(0, gfx::TevOp::Add, gfx::TevBias::Zero, gfx::TevScale::One, true, gfx::TevRegister::Prev);
    gfx::SetTevAlphaOp(0, gfx::TevOp::Add, gfx::TevBias::Zero, gfx::TevScale::One, true, gfx::TevRegister::Prev);
    gfx::SetBlendMode(gfx::BlendType::Blend, gfx::BlendFactor::SourceAlpha, gfx::BlendFactor::Zero,
                      gfx::LogicOp::Copy);
    DrawQuad(fWidth, fHeight);
    CopyQuarterToWork(uWidth, uHeight);

    // Blur: each tap is the image times the tap's weight, added to what is there.
    gfx::SetTexCoordGen(0, gfx::TexGenSource::TexCoord0, 0, gfx::TexMtxType::Mtx2x4);
    gfx::SetTevColourIn(0, gfx::TevColourArg::Zero, gfx::TevColourArg::TexColour, gfx::TevColourArg::Konst,
                        gfx::TevColourArg::Zero);
    gfx::SetTevAlphaIn(0, gfx::TevAlphaArg::Zero, gfx::TevAlphaArg::Zero, gfx::TevAlphaArg::Zero,
                       gfx::TevAlphaArg::Konst);
    gfx::SetTevKColourSel(0, gfx::KonstSel::K0Rgb);
    gfx::SetTevKAlphaSel(0, gfx::KonstSel::K0A);
    gfx::SetBlendMode(gfx::BlendType::Blend, gfx::BlendFactor::One, gfx::BlendFactor::SourceAlpha,
                      gfx::LogicOp::Copy);
    Blur(1.0f / fWidth, 0.0f, fWidth, fHeight);
    CopyQuarterToWork(uWidth, uHeight);
    Blur(0.0f, 1.0f / fHeight, fWidth, fHeight);
    CopyQuarterToWork(uWidth, uHeight);

    // The frame's own top-left quarter back.
    gfx::SetTexCoordGen(0, gfx::TexGenSource::TexCoord0);
    gfx::SetTevColourIn(0, gfx::TevColourArg::Zero, gfx::TevColourArg::Zero, gfx::TevColourArg::Zero,
                        gfx::TevColourArg::TexColour);
    gfx::SetTevAlphaIn(0, gfx::TevAlphaArg::Zero, gfx::TevAlphaArg::Zero, gfx::TevAlphaArg::Zero,
                       gfx::TevAlphaArg::TexAlpha);
    gfx::SetBlendMode(gfx::BlendType::None, gfx::BlendFactor::One, gfx::BlendFactor::Zero, gfx::LogicOp::Copy);
    gfx::LoadTexObj(&s_xTopLeftBackupTex, 0);
    DrawQuad(fWidth, fHeight);

    // The glow over the whole screen, screen-blended: dest + src x (1 - dest) never passes white.
    gfx::LoadTexObj(&s_xWorkTex, 0);
    gfx::SetBlendMode(gfx::BlendType::Blend, gfx::BlendFactor::InverseDestinationColour, gfx::BlendFactor::One,
                      gfx::LogicOp::Copy);
    DrawQuad(static_cast<float>(uScreenWidth), static_cast<float>(uScreenHeight));

    // The GPU's blend was set behind the cache's back: leave it opaque, as the cache says.
    xStates.SetTranslucencyMode(TAVIK_TRANSLUCENCY_ALPHA_BLEND);
    xStates.SetTranslucencyMode(TAVIK_TRANSLUCENCY_OPAQUE);
    gfx::SetCopyFilter(xMode.antiAliasing, xMode.samplePattern, true, xMode.verticalFilter);
    Tavik_GX::Set3DProjection(true, false);
}
