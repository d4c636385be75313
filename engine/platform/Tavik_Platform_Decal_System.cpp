// The console half of the decals: one vertex ring per template, all drawn once per frame.
#include "console/graphics.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/platform/Tavik_GX_DecalBuffer.h"
#include "engine/render/Tavik_Decal_System.h"
#include "engine/render/Tavik_Render.h"

namespace gfx = console::gfx;

namespace {

// Where a decal's picture is transparent the surface must come through unchanged: the surface is
// multiplied by twice this colour.
constexpr gfx::Colour kNeutralGrey{128, 128, 128, 255};

}  // namespace

// Buffers come into being on demand through FindOrCreate in Platform_AddStrip, so start-up has
// nothing to build; it frees them just as reset and shutdown do.
void Tavik_Decal_System::Platform_Initialise() { Tavik_GX_DecalBuffer::FreeAll(); }
void Tavik_Decal_System::Platform_Reset() { Tavik_GX_DecalBuffer::FreeAll(); }
void Tavik_Decal_System::Platform_Shutdown() { Tavik_GX_DecalBuffer::FreeAll(); }

void Tavik_Decal_Handler::Platform_AddStrip(const Tavik_Decal_Vertex* vertices, unsigned count,
                                            const Tavik_RGBA& /*colour*/, const Tavik_Decal_Template* decalTemplate) {
    if (vertices == nullptr || count == 0 || decalTemplate == nullptr) {
        return;
    }
    // The template is the key, so strips of the same template gather in one buffer. When none can
    // be had, the strip is dropped without a report.
    Tavik_GX_DecalBuffer* const buffer = Tavik_GX_DecalBuffer::FindOrCreate(decalTemplate);
    if (buffer != nullptr) {
        buffer->AddStrip(vertices, count);
    }
}

void Tavik_Decal_Handler::Platform_Render() {
    // Leaving here comes before the first graphics call, so an idle frame changes no render state.
    if (g_pxFirstDecalBuffer == nullptr || !Tavik_GX::ReadyToDraw()) {
        return;
    }
    gfx::ClearVertexDescription();
    gfx::SetVertexDescription(gfx::Attribute::Position, gfx::InputType::Direct);
    gfx::SetVertexDescription(gfx::Attribute::TexCoord0, gfx::InputType::Direct);
    gfx::SetNumChans(1);
    // Vertices carry position and texture coordinate but no colour, so the channel takes its
    // colour from the register set on the next line.
    gfx::SetChanCtrl(4, false, gfx::ColourSource::Register, gfx::ColourSource::Register, 0);
    gfx::SetChanMatColour(4, kNeutralGrey);
    gfx::SetNumTexGens(1);
    gfx::SetTexCoordGen(0, gfx::TexGenSource::TexCoord0, gfx::kTexMtxIdentity);
    gfx::SetNumIndStages(0);
    gfx::SetNumTevStages(1);
    gfx::SetTevDirect(0);
    gfx::SetTevOrder(0, 0, 0, gfx::kColourChannel0);
    // Decal mode blends from the channel's grey to the texture by texture alpha. At alpha 0 the
    // grey remains, and 2 x 128 / 255 is about 1.004, which leaves the surface as it was.
    gfx::SetTevOp(0, gfx::TevMode::Decal);
    gfx::SetTevSwapMode(0, 0, 0);

    Tavik_Render_States& states = Tavik_Render::CurrentStates;
    states.EnsureOverlayPass(TAVIK_TRANSLUCENCY_MULTIPLY_2X, true);
    if (states.m_eZBufferCompareMode != TAVIK_ZBUFFERCMP_LESSEQUAL) {
        states.SetZBufferCompareMode(TAVIK_ZBUFFERCMP_LESSEQUAL);
    }
    // The state above is set once for the whole list, so each buffer's Render runs under it.
    for (Tavik_GX_DecalBuffer* buffer = g_pxFirstDecalBuffer; buffer != nullptr; buffer = buffer->m_pxNext) {
        buffer->Render();
    }
}
