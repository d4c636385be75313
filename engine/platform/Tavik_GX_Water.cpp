/*
 * Draws the water surfaces: a mirror image of the sky and environment is captured first, then each
 * water packet is blended with that image through a moving bump map. Initialise reserves the
 * image's memory and registers the bump map. RenderReflectionTexture draws into the framebuffer
 * and copies the result into that memory, so it has to run before BeginRender's set-up can show
 * the current image. RenderPacket relies on the vertex layout, lighting and texture stages that
 * BeginRender leaves on the GPU, and EndRender takes the bump distortion off again. A null
 * reflection buffer is the shared sign that there is no image to draw or bind.
 */
#include "engine/platform/Tavik_GX_Water.h"

#include <cstdlib>
#include <new>

#include "engine/core/Tavik_Round.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/fx/Tavik_Water_System.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/platform/Tavik_GX_Environment.h"
#include "engine/platform/Tavik_GX_Fog.h"
#include "engine/platform/Tavik_GX_Texture_Management.h"
#include "engine/platform/Tavik_Wii_Skybox.h"
#include "engine/render/Tavik_Fog.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Texture_Management.h"

namespace gfx = console::gfx;

uint8_t* Tavik_GX_Water::s_pucSkyReflectionBuffer = nullptr;
uint32_t Tavik_GX_Water::s_uSkyReflectionBufferSize = 0;
uint16_t Tavik_GX_Water::s_uReflectionWidth = 0;
uint16_t Tavik_GX_Water::s_uReflectionHeight = 0;
gfx::TexObj Tavik_GX_Water::s_xSkyReflectionTex;
// Stays -1 until Initialise registers the bump map; BindTexture refuses a negative index.
int32_t Tavik_GX_Water::s_iBumpMapTexture = -1;
// RenderPacket tests this, while the reflection pass and BeginRender run regardless of it.
bool Tavik_GX_Water::s_bWaterOn = true;
float Tavik_GX_Water::s_fBumpOffsetU = 0.0f;
float Tavik_GX_Water::s_fBumpOffsetV = 0.0f;
// Counts finished captures; a call to RenderReflectionTexture that returns early leaves it alone.
uint32_t Tavik_GX_Water::s_uReflectionsRendered = 0;

namespace {

constexpr uint8_t kWaterVertexFormat = 4;
// Maps 0 to 2 are bound behind the back of the render states, so the loop in BeginRender that
// marks stages 0 to 2 as unknown must cover every map number used here.
constexpr uint8_t kWaterTextureMap = 0;
constexpr uint8_t kBumpMap = 1;
constexpr uint8_t kReflectionMap = 2;
constexpr uint8_t kFirstBumpMatrix = 0;
constexpr uint8_t kSecondBumpMatrix = 1;
constexpr uint8_t kScreenMatrix = 2;
// The reflection is drawn with its own fog out to this distance (scaled down by the sky's fog blend).
constexpr float kReflectionFogEnd = 3000.0f;

// Turns a colour component into a byte. The clamp comes first so the result fits: 1.2 gives 255
// rather than 306, and 0.5 gives 127.5, which rounds to 128.
uint8_t FogByte(float fValue) {
    const float fClamped = fValue < 0.0f ? 0.0f : (fValue > 1.0f ? 1.0f : fValue);
    return static_cast<uint8_t>(Tavik_RoundHalfAwayFromZero(fClamped * 255.0f));
}

// Loads the texture object straight onto the map, without the alpha map that SetTextureIndex would
// add. On false the map keeps whatever was bound before.
bool BindTexture(int32_t iTexture, uint8_t ucMap) {
    if (iTexture < 0 || iTexture >= Tavik_Texture_Management::MAX_TEXTURES ||
        Tavik_GX_Texture_Management::s_apxTextureStorage[iTexture] == nullptr) {
        return false;
    }
    gfx::LoadTexObj(Tavik_GX_Texture_Management::s_apxTextureStorage[iTexture], ucMap);
    return true;
}

}  // namespace

void Tavik_GX_Water::Initialise() {
    // Frees the buffer of an earlier call, so repeated initialisation does not leak it.
    Shutdown();
    s_uReflectionWidth = static_cast<uint16_t>(Tavik_GX::GetScreenWidth() / 2);
    s_uReflectionHeight = static_cast<uint16_t>(Tavik_GX::GetScreenHeight() / 2);
    // Rounding the rows up to a multiple of 32 makes the byte size a multiple of 32 for any width,
    // as aligned_alloc requires for this alignment. A 640 x 480 screen gives 320 x 240, so 256
    // rows and 320 * 256 * 4 = 327680 bytes.
    const uint32_t uRows = (static_cast<uint32_t>(s_uReflectionHeight) + 31u) & ~31u;
    const uint32_t uSize = static_cast<uint32_t>(s_uReflectionWidth) * uRows * 4u;
    s_pucSkyReflectionBuffer = uSize == 0 ? nullptr : static_cast<uint8_t*>(std::aligned_alloc(32, uSize));
    if (s_pucSkyReflectionBuffer != nullptr) {
        s_uSkyReflectionBufferSize = uSize;
        gfx::InitTexObj(&s_xSkyReflectionTex, s_pucSkyReflectionBuffer, s_uReflectionWidth, s_uReflectionHeight,
                        gfx::TexelFormat::RGBA8, gfx::Wrap::Clamp, gfx::Wrap::Clamp, false);
        gfx::InitTexObjLod(&s_xSkyReflectionTex, gfx::Filter::Near, gfx::Filter::Linear, 0.0f);
    }
    s_iBumpMapTexture = Tavik_Texture_Management::AddTextureWithResetGroup(kBumpMapName, kBumpMapResetGroup, nullptr);
    Tavik_Texture_Management::LoadTextures();
}

// Also works before the first Initialise, since freeing null does nothing. The texture object is
// cleared along with the buffer because it points into it; the bump map's index is kept.
void Tavik_GX_Water::Shutdown() {
    std::free(s_pucSkyReflectionBuffer);
    s_pucSkyReflectionBuffer = nullptr;
    s_uSkyReflectionBufferSize = 0;
    s_xSkyReflectionTex = gfx::TexObj{};
}

void Tavik_GX_Water::RenderReflectionTexture() {
    if (s_pucSkyReflectionBuffer == nullptr || !Tavik_Water_System::IsAnyWaterVisible()) {
        return;
    }
    const float fBlend = Tavik_Fog::s_fSkyboxFogBlendFactor;
    // The test also guards the division below. A blend of 1 ends the fog at 3000 and a blend of
    // 0.5 at 6000, so a weaker blend pushes the fog further out.
    if (fBlend > 0.0f) {
        const Tavik_RGBA& xFog = Tavik_Fog::s_xFogColour;
        Tavik_GXColor xColour{FogByte(xFog.r), FogByte(xFog.g), FogByte(xFog.b), FogByte(xFog.a)};
        Tavik_GX_Fog::SetHardwareFogLinear(0.0f, kReflectionFogEnd / fBlend, xColour);
    }
    Tavik_Wii_Skybox::Render(true);
    Tavik_GX_Environment::Render(true);
    // The copy below also clears the framebuffer, and the hardware clears depth only while depth
    // writes are enabled.
    Tavik_Render::CurrentStates.SetZBufferWriteEnabled(true);

    gfx::SetTexCopySrc(0, 0, Tavik_GX::GetScreenWidth(), Tavik_GX::GetScreenHeight());
    // The half-size copy is the box-filtered one.
    gfx::SetTexCopyDst(s_uReflectionWidth, s_uReflectionHeight, gfx::TexCopyFormat::RGBA8, true);
    // Unfiltered vertically for the copy; then the display copy's filter again.
    const gfx::DisplayMode xMode = gfx::GetModePreset(gfx::ModePreset::Interlaced480);
    gfx::SetCopyFilter(false, xMode.samplePattern, false, xMode.verticalFilter);
    gfx::CopyTex(s_pucSkyReflectionBuffer, true);
    gfx::SetCopyFilter(xMode.antiAliasing, xMode.samplePattern, true, xMode.verticalFilter);
    // Keeps later drawing from overtaking the copy, since the water samples the image just
    // written.
    gfx::PixModeSync();
    // Runs even when the blend was 0, so hardware fog set before this pass is off afterwards and
    // has to be set again by whoever needs it.
    Tavik_GX_Fog::DisableHardwareFog();
    ++s_uReflectionsRendered;
}

void Tavik_GX_Water::BeginRender() {
    Tavik_Render_States& xStates = Tavik_Render::CurrentStates;
    xStates.SetZBufferEnabled(true);
    xStates.SetZBufferCompareMode(TAVIK_ZBUFFERCMP_LESSEQUAL);
    xStates.SetZBufferWriteEnabled(true);
    xStates.SetCullMode(TAVIK_CULLMODE_NONE);
    xStates.SetAlphaTest(false);
    xStates.SetTranslucencyMode(TAVIK_TRANSLUCENCY_OPAQUE);
    // This pass binds maps 0-2 itself: the next pass that wants a texture binds it again.
    for (int32_t iStage = 0; iStage < 3; ++iStage) {
        xStates.SetTextureIndexOrMark(iStage, Tavik_Render_States::kTextureIndexUnknown);
    }
    BindTexture(Tavik_Water_System::s_xEnvController.GetTextureIndex(0), kWaterTextureMap);
    BindTexture(s_iBumpMapTexture, kBumpMap);
    if (s_pucSkyReflectionBuffer != nullptr) {
        gfx::LoadTexObj(&s_xSkyReflectionTex, kReflectionMap);
    }
    // Keep this ahead of the screen matrix below, which is built from s_xProjMatrix and must match
    // the projection the water is drawn with.
    Tavik_GX::Set3DProjection(true, false);

    const float fStep = Tavik_Timers::s_fGameTime;
    // The offsets advance once per call, so a second BeginRender in the same frame scrolls the
    // bumps twice as far.
    s_fBumpOffsetU += kBumpScrollU * fStep;
    s_fBumpOffsetV += kBumpScrollV * fStep;
    float afFirst[3][4];
    gfx::MakeIdentity34(afFirst);
    // The first layer scrolls along V at its original size; the second is scaled and scrolls along
    // U, so the two drift across each other.
    afFirst[1][3] = s_fBumpOffsetV;
    gfx::LoadTexMtx(afFirst, kFirstBumpMatrix, gfx::TexMtxType::Mtx2x4);
    float afSecond[3][4];
    gfx::MakeIdentity34(afSecond);
    afSecond[0][0] = afSecond[1][1] = afSecond[2][2] = kSecondLayerScale;
    afSecond[0][3] = s_fBumpOffsetU;
    gfx::LoadTexMtx(afSecond, kSecondBumpMatrix, gfx::TexMtxType::Mtx2x4);

    // Coordinate 0 is the vertex's place on the screen, where the reflection image holds what mirrors
    // there: s = -p0 x + z, t = p2 y + z, q = 2z in view space.
    const float p0 = Tavik_GX::s_xProjMatrix[0][0];
    const float p2 = Tavik_GX::s_xProjMatrix[1][1];
    // Dividing by q gives the place in the image. With p0 = p2 = 1, the view-space point (5, 5,
    // -10) gives s = -15, t = -5 and q = -20, so (0.75, 0.25): right of the centre and above it,
    // as t grows downwards.
    const float afScreen[3][4] = {{-p0, 0.0f, 1.0f, 0.0f}, {0.0f, p2, 1.0f, 0.0f}, {0.0f, 0.0f, 2.0f, 0.0f}};
    float afScreenFromWorld[3][4];
    // The generator for coordinate 0 reads the raw vertex position, so the view matrix is folded
    // in here and packet vertices must be in world space.
    gfx::Concat34(afScreen, Tavik_GX::s_xViewMatrix, afScreenFromWorld);
    gfx::LoadTexMtx(afScreenFromWorld, kScreenMatrix, gfx::TexMtxType::Mtx3x4);

    // Colour from the vertex, unlit; alpha lit by a white light at the eye, so it is the cosine between
    // the surface's normal and the way to the camera.
    gfx::SetNumChans(1);
    // Ids 0 and 1 are the colour and alpha halves of the single channel enabled above, which is
    // why they can be lit differently.
    gfx::SetChanCtrl(0, false, gfx::ColourSource::Register, gfx::ColourSource::Vertex, 0, gfx::DiffuseFn::None,
                     gfx::AttnFn::None);
    gfx::SetChanCtrl(1, true, gfx::ColourSource::Register, gfx::ColourSource::Register, gfx::LightBit(0),
                     gfx::DiffuseFn::Clamp, gfx::AttnFn::None);
    // With black ambient and a white material, nothing but the light's cosine reaches the alpha;
    // the vertex colour's own alpha is not used.
    gfx::SetChanAmbColour(1, gfx::Colour{0, 0, 0, 0});
    gfx::SetChanMatColour(1, gfx::Colour{255, 255, 255, 255});
    gfx::LightObj xLight;
    gfx::InitLightPos(&xLight, 0.0f, 0.0f, 0.0f);
    gfx::InitLightDir(&xLight, 0.0f, 0.0f, -1.0f);
    gfx::InitLightColour(&xLight, gfx::Colour{255, 255, 255, 255});
    gfx::InitLightAttnA(&xLight, 1.0f, 0.0f, 0.0f);
    gfx::InitLightAttnK(&xLight, 1.0f, 0.0f, 0.0f);
    gfx::LoadLightObj(&xLight, gfx::LightBit(0));

    // RenderPacket must send exactly these attributes for each vertex, in this order.
    gfx::ClearVertexDescription();
    gfx::SetVertexDescription(gfx::Attribute::Position, gfx::InputType::Direct);
    gfx::SetVertexDescription(gfx::Attribute::Normal, gfx::InputType::Direct);
    gfx::SetVertexDescription(gfx::Attribute::Colour0, gfx::InputType::Direct);
    gfx::SetVertexDescription(gfx::Attribute::TexCoord0, gfx::InputType::Direct);

    gfx::SetNumTexGens(3);
    // The 3x4 matrix supplies the q that the perspective divide needs; the two bump coordinates
    // need no divide and use 2x4.
    gfx::SetTexCoordGen(0, gfx::TexGenSource::Position, kScreenMatrix, gfx::TexMtxType::Mtx3x4);
    gfx::SetTexCoordGen(1, gfx::TexGenSource::TexCoord0, kFirstBumpMatrix, gfx::TexMtxType::Mtx2x4);
    gfx::SetTexCoordGen(2, gfx::TexGenSource::TexCoord0, kSecondBumpMatrix, gfx::TexMtxType::Mtx2x4);

    // Two indirect lookups of the bump map, each moving coordinate 0 by a quarter of the bump's bytes.
    const float afBumpMatrix[2][3] = {{0.25f, 0.0f, 0.0f}, {0.0f, 0.25f, 0.0f}};
    gfx::SetNumIndStages(2);
    gfx::SetIndTexOrder(0, 1, kBumpMap);
    gfx::SetIndTexOrder(1, 2, kBumpMap);
    gfx::SetIndTexMtx(0, afBumpMatrix, 0);
    gfx::SetTevIndirectOffset(0, 0, 0, true, false);
    gfx::SetTevIndirectOffset(1, 1, 0, true, true);

    // Stage 0: the water's texture times the vertex colour. Stage 1: the reflection, giving way to stage
    // 0's colour as the view turns towards the surface's normal.
    gfx::SetNumTevStages(2);
    // Both stages sample with coordinate 0, so the water's texture is laid across the screen as
    // well; the vertex's own texture coordinates only steer the bump lookups.
    gfx::SetTevOrder(0, 0, kWaterTextureMap, gfx::kColourChannel0);
    // Table 0 is selected because LoadAlphaMap reprograms table 1 for textures with alpha maps.
    gfx::SetTevSwapMode(0, 0, 0);
    gfx::SetTevColourIn(0, gfx::TevColourArg::Zero, gfx::TevColourArg::TexColour, gfx::TevColourArg::RasColour,
                        gfx::TevColourArg::Zero);
    // The output alpha is fixed at one, so the cosine only weights the blend in stage 1 and is not
    // written out as alpha.
    gfx::SetTevAlphaIn(0, gfx::TevAlphaArg::Zero, gfx::TevAlphaArg::Zero, gfx::TevAlphaArg::Zero,
                       gfx::TevAlphaArg::Konst);
    gfx::SetTevKAlphaSel(0, gfx::KonstSel::One);
    gfx::SetTevColourOp(0, gfx::TevOp::Add, gfx::TevBias::Zero, gfx::TevScale::One, true, gfx::TevRegister::Prev);
    gfx::SetTevAlphaOp(0, gfx::TevOp::Add, gfx::TevBias::Zero, gfx::TevScale::One, true, gfx::TevRegister::Prev);
    gfx::SetTevOrder(1, 0, kReflectionMap, gfx::kColourChannel0);
    gfx::SetTevSwapMode(1, 0, 0);
    // The third argument blends from the first to the second. A lit alpha of 51 (cosine 0.2) gives
    // 0.8 of the reflection plus 0.2 of stage 0's colour; at 255 the reflection is gone.
    gfx::SetTevColourIn(1, gfx::TevColourArg::TexColour, gfx::TevColourArg::PrevColour, gfx::TevColourArg::RasAlpha,
                        gfx::TevColourArg::Zero);
    gfx::SetTevAlphaIn(1, gfx::TevAlphaArg::Zero, gfx::TevAlphaArg::Zero, gfx::TevAlphaArg::Zero,
                       gfx::TevAlphaArg::Konst);
    gfx::SetTevKAlphaSel(1, gfx::KonstSel::One);
    gfx::SetTevColourOp(1, gfx::TevOp::Add, gfx::TevBias::Zero, gfx::TevScale::One, true, gfx::TevRegister::Prev);
    gfx::SetTevAlphaOp(1, gfx::TevOp::Add, gfx::TevBias::Zero, gfx::TevScale::One, true, gfx::TevRegister::Prev);
}

void Tavik_GX_Water::RenderPacket(const Tavik_Platform_Water_Packet& xPacket) {
    const uint32_t uCount = xPacket.GetNumAdded();
    // Begin takes a 16-bit count, so a larger packet is dropped whole: 65536 would otherwise be
    // cast to 0.
    if (!s_bWaterOn || uCount == 0 || uCount > 0xFFFFu) {
        return;
    }
    const Tavik_GX_Water_Vertex* const pxVertices = xPacket.GetVertices();
    // The GPU now expects exactly uCount complete vertices, so nothing inside the loop may skip
    // one.
    gfx::Begin(gfx::Primitive::Triangles, kWaterVertexFormat, static_cast<uint16_t>(uCount));
    for (uint32_t uVertex = 0; uVertex < uCount; ++uVertex) {
        const Tavik_GX_Water_Vertex& xVertex = pxVertices[uVertex];
        gfx::Position3f(xVertex.m_fX, xVertex.m_fY, xVertex.m_fZ);
        // Up, with y pointing down.
        gfx::Normal3f(0.0f, -1.0f, 0.0f);
        gfx::Colour1u32(xVertex.m_uColour);
        gfx::TexCoord2f(xVertex.m_fU, xVertex.m_fV);
    }
    gfx::End();
    // Three vertices make a triangle, so a packet of 300 adds 100.
    Tavik_Render::s_iNumTriPassesRendered += static_cast<int32_t>(uCount / 3);
}

// Without this, later passes using these stages would still have their texture coordinates shifted
// by the bump map. The other state set by BeginRender, such as the vertex layout, light and stage
// inputs, stays in place for the next pass to replace.
void Tavik_GX_Water::EndRender() {
    for (uint8_t ucStage = 0; ucStage < 3; ++ucStage) {
        gfx::SetTevDirect(ucStage);
    }
    gfx::SetNumIndStages(0);
}
