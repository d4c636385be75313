/*
 * Fogs the frame by depth: Render copies the 16-bit depth into a texture, and the GPU uses the two
 * bytes of each value as coordinates into a density table whose entry becomes the fog colour's
 * blend weight. Both buffers must have been allocated by Initialise, or Render returns without
 * drawing. A change of fog settings only raises s_bNeedsUpdate; the next Render that draws
 * rebuilds the table first. The hardware fog functions use none of this state and program the
 * GPU's own fog directly.
 */
#include "engine/platform/Tavik_GX_Fog.h"

#include "engine/core/Tavik_Round.h"
#include "engine/platform/Tavik_Wii_MEM2.h"
#include "engine/render/Tavik_Fog.h"
#include "engine/render/Tavik_Render.h"

namespace gfx = console::gfx;

bool Tavik_GX_Fog::s_bNeedsUpdate = true;
uint16_t* Tavik_GX_Fog::s_pusZBuffer = nullptr;
uint32_t Tavik_GX_Fog::s_uZBufferSize = 0;
uint8_t* Tavik_GX_Fog::s_pucZMappingBuffer = nullptr;
gfx::TexObj Tavik_GX_Fog::s_xZTexObj;
gfx::TexObj Tavik_GX_Fog::s_xZMappingTexObj;

namespace {

// The table's texture layout: 8-bit intensity in tiles of 8 columns by 4 rows, tiles in row-major order.
constexpr uint32_t kTileWidth = 8;
constexpr uint32_t kTileHeight = 4;
constexpr uint32_t kTilesPerRow = Tavik_GX_Fog::kZMappingSide / kTileWidth;

// Byte position of a table entry in the tiled texture. Row 5, column 10 lies in tile 1 x 32 + 1 =
// 33, so its offset is 33 x 32 + 1 x 8 + 2 = 1066.
uint32_t TiledOffset(uint32_t uRow, uint32_t uColumn) {
    const uint32_t uTile = (uRow / kTileHeight) * kTilesPerRow + uColumn / kTileWidth;
    return uTile * kTileWidth * kTileHeight + (uRow % kTileHeight) * kTileWidth + uColumn % kTileWidth;
}

uint8_t ToByte(float fValue) { return Tavik_UnitToByteTruncated(fValue); }

}  // namespace

void Tavik_Fog::Platform_UpdateForNewParameters() { Tavik_GX_Fog::s_bNeedsUpdate = true; }

// Ends with both buffers or neither: if one allocation fails, Shutdown frees the other.
void Tavik_GX_Fog::Initialise() {
    Shutdown();
    const uint32_t uWidth = Tavik_GX::GetScreenWidth();
    const uint32_t uHeight = Tavik_GX::GetScreenHeight();
    // The depth copy writes whole tiles of rows, so the height is rounded up to 32: 456 lines need
    // room for 480. The texture object keeps the real height, so coordinate 1 still falls on the
    // last screen line.
    const uint32_t uLines = (uHeight + 31u) & ~31u;
    s_uZBufferSize = uWidth * uLines * 2u;
    s_pusZBuffer = static_cast<uint16_t*>(Tavik_Wii_MEM2::Allocate(s_uZBufferSize));
    s_pucZMappingBuffer = static_cast<uint8_t*>(Tavik_Wii_MEM2::Allocate(kZMappingBufferSize));
    if (s_pusZBuffer == nullptr || s_pucZMappingBuffer == nullptr) {
        Shutdown();
        return;
    }
    gfx::InitTexObj(&s_xZTexObj, s_pusZBuffer, static_cast<uint16_t>(uWidth), static_cast<uint16_t>(uHeight),
                    gfx::TexelFormat::IA8, gfx::Wrap::Clamp, gfx::Wrap::Clamp, false);
    // Filtering would mix the bytes separately: halfway between 0x01FF and 0x0200 it would give
    // row 1.5 and column 127.5, an unrelated depth.
    gfx::InitTexObjLod(&s_xZTexObj, gfx::Filter::Near, gfx::Filter::Near, 0.0f);
    gfx::InitTexObj(&s_xZMappingTexObj, s_pucZMappingBuffer, kZMappingSide, kZMappingSide, gfx::TexelFormat::I8,
                    gfx::Wrap::Clamp, gfx::Wrap::Clamp, false);
    gfx::InitTexObjLod(&s_xZMappingTexObj, gfx::Filter::Near, gfx::Filter::Near, 0.0f);
    // The new table holds no densities yet, so the first pass has to build it.
    s_bNeedsUpdate = true;
}

// Tests each pointer on its own, since Initialise also calls this when only one allocation
// succeeded. Nulling them makes a second call free nothing and Render draw nothing.
void Tavik_GX_Fog::Shutdown() {
    if (s_pusZBuffer != nullptr) {
        Tavik_Wii_MEM2::Free(s_pusZBuffer);
    }
    if (s_pucZMappingBuffer != nullptr) {
        Tavik_Wii_MEM2::Free(s_pucZMappingBuffer);
    }
    s_pusZBuffer = nullptr;
    s_uZBufferSize = 0;
    s_pucZMappingBuffer = nullptr;
    s_xZTexObj = gfx::TexObj();
    s_xZMappingTexObj = gfx::TexObj();
}

// Inverts the perspective depth; 300 is near x far. Depth 0 gives 300 / 3000 = 0.1, 65535 gives
// 300 / 0.1 = 3000, and 32768 only about 0.2, so most depth values lie close to the eye.
float Tavik_GX_Fog::DepthToDistance(uint16_t uDepth) {
    return 300.0f / (kNearPlane + (kFarPlane - kNearPlane) * static_cast<float>(65535u - uDepth) / 65535.0f);
}

void Tavik_GX_Fog::UpdateForNewParameters() {
    if (!Tavik_Fog::s_bFogIsEnabled || s_pucZMappingBuffer == nullptr) {
        return;
    }
    // The counter is wider than 16 bits because it must reach 65536 for the loop to end.
    for (uint32_t uDepth = 0; uDepth < kZMappingBufferSize; ++uDepth) {
        // The cleared depth is where nothing was drawn: the sky, fogged by its own factor.
        const float fDistance = DepthToDistance(static_cast<uint16_t>(uDepth));
        const uint8_t uDensity = uDepth == 0xFFFFu ? ToByte(Tavik_Fog::s_fSkyboxFogBlendFactor)
                                                   : ToByte(Tavik_Fog::GetFogDensityAtDistance(fDistance));
        s_pucZMappingBuffer[TiledOffset(uDepth / kZMappingSide, uDepth % kZMappingSide)] = uDensity;
    }
    // The CPU wrote the table through its cache; without the flush the GPU could read old memory.
    gfx::FlushDataRange(s_pucZMappingBuffer, kZMappingBufferSize);
}

// Reads the table as last built; a pending s_bNeedsUpdate is not applied here.
uint8_t Tavik_GX_Fog::GetZMappingEntry(uint16_t uDepth) {
    if (s_pucZMappingBuffer == nullptr) {
        return 0;
    }
    return s_pucZMappingBuffer[TiledOffset(uDepth / kZMappingSide, uDepth % kZMappingSide)];
}

void Tavik_GX_Fog::Render() {
    if (!Tavik_Fog::s_bFogIsEnabled || s_pusZBuffer == nullptr || !Tavik_GX::ReadyToDraw()) {
        return;
    }
    if (s_bNeedsUpdate) {
        UpdateForNewParameters();
        s_bNeedsUpdate = false;
    }
    Tavik_Render::Platform_AllowFullScreenRendering();

    // The frame's depth, unfiltered, into the depth copy; then the display copy's filter again.
    const uint16_t uWidth = Tavik_GX::GetScreenWidth();
    const uint16_t uHeight = Tavik_GX::GetScreenHeight();
    const gfx::DisplayMode xMode = gfx::GetModePreset(gfx::ModePreset::Interlaced480);
    gfx::SetTexCopySrc(0, 0, uWidth, uHeight);
    gfx::SetTexCopyDst(uWidth, uHeight, gfx::TexCopyFormat::Z16, false);
    // The vertical filter would blend depths of neighbouring lines, so it is off for this copy.
    gfx::SetCopyFilter(false, xMode.samplePattern, false, xMode.verticalFilter);
    gfx::CopyTex(s_pusZBuffer, false);
    gfx::SetCopyFilter(xMode.antiAliasing, xMode.samplePattern, true, xMode.verticalFilter);
    gfx::PixModeSync();
    // Drops stale texels of the depth copy and also of a table rebuilt above, so it must follow
    // both.
    gfx::InvalidateTextureCache();

    gfx::LoadTexObj(&s_xZMappingTexObj, 3);
    gfx::LoadTexObj(&s_xZTexObj, 0);

    // Each pixel's depth bytes address the density table: high byte the row, low byte the column.
    gfx::SetNumTexGens(1);
    gfx::SetTexCoordGen(0, gfx::TexGenSource::TexCoord0);
    gfx::SetNumChans(0);
    gfx::SetNumTevStages(1);
    gfx::SetNumIndStages(1);
    gfx::SetIndTexOrder(0, 0, 0);
    const float afOffsets[2][3] = {{0.5f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}};
    // The exponent doubles the 0.5 entries to 1, so a depth byte moves the lookup by exactly that
    // many texels.
    gfx::SetIndTexMtx(0, afOffsets, 1);
    gfx::SetTevIndirect(0, 0, 0);
    // With no regular coordinate, the indirect offset alone selects the table entry.
    gfx::SetTevOrder(0, gfx::kTexCoordNull, 3, gfx::kColourNull);
    gfx::SetTevSwapMode(0, 0, 0);

    const Tavik_RGBA& xFog = Tavik_Fog::s_xFogColour;
    gfx::SetTevKColour(0, gfx::Colour{ToByte(xFog.r), ToByte(xFog.g), ToByte(xFog.b), 255});
    gfx::SetTevKColourSel(0, gfx::KonstSel::K0Rgb);
    gfx::SetTevColourIn(0, gfx::TevColourArg::Zero, gfx::TevColourArg::Zero, gfx::TevColourArg::Zero,
                        gfx::TevColourArg::Konst);
    // Alpha is the table's density, so blending gives fog x density + frame x (1 - density).
    gfx::SetTevAlphaIn(0, gfx::TevAlphaArg::Zero, gfx::TevAlphaArg::Zero, gfx::TevAlphaArg::Zero,
                       gfx::TevAlphaArg::TexAlpha);
    gfx::SetTevColourOp(0, gfx::TevOp::Add, gfx::TevBias::Zero, gfx::TevScale::One, true, gfx::TevRegister::Prev);
    gfx::SetTevAlphaOp(0, gfx::TevOp::Add, gfx::TevBias::Zero, gfx::TevScale::One, true, gfx::TevRegister::Prev);

    Tavik_GX::Set3DProjection(false, false);
    Tavik_Render_States& xStates = Tavik_Render::CurrentStates;
    // Pixels without fog are skipped.
    if (!xStates.m_bAlphaTest || xStates.m_iAlphaReference != 0) {
        xStates.SetAlphaReference(0);
        xStates.SetAlphaTest(true);
    }
    xStates.EnsureOverlayPass(TAVIK_TRANSLUCENCY_ALPHA_BLEND, false);

    gfx::ClearVertexDescription();
    gfx::SetVertexDescription(gfx::Attribute::Position, gfx::InputType::Direct);
    gfx::SetVertexDescription(gfx::Attribute::TexCoord0, gfx::InputType::Direct);
    const float fRight = static_cast<float>(uWidth);
    const float fBottom = static_cast<float>(uHeight);
    gfx::Begin(gfx::Primitive::Quads, 2, 4);
    gfx::Position2f(0.0f, 0.0f);
    gfx::TexCoord2f(0.0f, 0.0f);
    gfx::Position2f(fRight, 0.0f);
    gfx::TexCoord2f(1.0f, 0.0f);
    gfx::Position2f(fRight, fBottom);
    gfx::TexCoord2f(1.0f, 1.0f);
    gfx::Position2f(0.0f, fBottom);
    gfx::TexCoord2f(0.0f, 1.0f);
    gfx::End();

    // Otherwise later draws would still have stage 0 offset by the depth texture.
    gfx::SetNumIndStages(0);
    gfx::SetTevDirect(0);
    Tavik_GX::Set3DProjection(true, false);
    // Depth goes back on directly; the cache keeps the off values it holds.
    Tavik_GX::SetZBufferMode(true, TAVIK_ZBUFFERCMP_LESSEQUAL, true);
    // Units 0 and 3 were loaded directly, so the cache's old indices for them no longer apply.
    xStates.SetTextureIndex(0, -1);
    xStates.SetTextureIndex(3, -1);
}

// The near and far planes must match the projection, because the GPU recovers eye distance from
// depth with them.
void Tavik_GX_Fog::SetHardwareFogLinear(float fStart, float fEnd, Tavik_GXColor& xColour) {
    gfx::SetFog(gfx::FogType::Linear, fStart, fEnd, kNearPlane, kFarPlane,
                gfx::Colour{xColour.r, xColour.g, xColour.b, xColour.a});
}

void Tavik_GX_Fog::SetHardwareFogFixed(float fAmount, float fDistance, Tavik_GXColor& xColour) {
    // The fog's end is where the amount would reach 1; with no amount there is no such place, and
    // dividing by it would give an infinite or inverted range.
    if (!(fAmount > 0.0f)) {
        // The negated test also sends a NaN amount here.
        DisableHardwareFog();
        return;
    }
    const gfx::Colour xGXColour{xColour.r, xColour.g, xColour.b, xColour.a};
    if (fAmount > 0.75f) {
        // The ramp starts at the eye: amount 0.8 at distance 80 puts the end at 100.
        gfx::SetFog(gfx::FogType::Linear, 0.0f, fDistance / fAmount, kNearPlane, kFarPlane, xGXColour);
    } else {
        gfx::SetFog(gfx::FogType::Linear, -1000000.0f, (1000000.0f + fDistance) / fAmount, kNearPlane, kFarPlane,
                    xGXColour);
    }
}

void Tavik_GX_Fog::DisableHardwareFog() { gfx::SetFog(gfx::FogType::None, 0.0f, 1.0f, 0.0f, 1.0f, gfx::Colour{}); }
