// Set-up shared by the effects sent to the GPU vertex by vertex (coronas, particles, beams, the sky box):
// each call sequence here is exactly the one those passes issue, so sharing it keeps their logs alike.
#pragma once

#include "console/graphics.h"

namespace Tavik_GX_ImmediateDraw {

// Every vertex sent directly as a position, a colour and one pair of texture coordinates.
inline void DescribeDirectVertices() {
    namespace gfx = console::gfx;
    gfx::ClearVertexDescription();
    gfx::SetVertexDescription(gfx::Attribute::Position, gfx::InputType::Direct);
    gfx::SetVertexDescription(gfx::Attribute::Colour0, gfx::InputType::Direct);
    gfx::SetVertexDescription(gfx::Attribute::TexCoord0, gfx::InputType::Direct);
}

// One direct stage, without swapping, on texture map 0 and colour channel 0; no indirect stages.
inline void SetOneStageOnMap0() {
    namespace gfx = console::gfx;
    gfx::SetNumIndStages(0);
    gfx::SetNumTevStages(1);
    gfx::SetTevDirect(0);
    gfx::SetTevSwapMode(0, 0, 0);
    gfx::SetTevOrder(0, 0, 0, gfx::kColourChannel0);
}

// The stage's colour and alpha are the sums of their inputs as the inputs say, clamped, into the
// previous-result register.
inline void SetAddOps(uint8_t stage) {
    namespace gfx = console::gfx;
    gfx::SetTevColourOp(stage, gfx::TevOp::Add, gfx::TevBias::Zero, gfx::TevScale::One, true, gfx::TevRegister::Prev);
    gfx::SetTevAlphaOp(stage, gfx::TevOp::Add, gfx::TevBias::Zero, gfx::TevScale::One, true, gfx::TevRegister::Prev);
}

// Stage 0's colour is the texture's colour times the vertex colour; its alpha comes from the given inputs.
inline void SetStage0TextureTimesVertexColour(console::gfx::TevAlphaArg a, console::gfx::TevAlphaArg b,
                                              console::gfx::TevAlphaArg c, console::gfx::TevAlphaArg d) {
    namespace gfx = console::gfx;
    gfx::SetTevColourIn(0, gfx::TevColourArg::Zero, gfx::TevColourArg::TexColour, gfx::TevColourArg::RasColour,
                        gfx::TevColourArg::Zero);
    gfx::SetTevAlphaIn(0, a, b, c, d);
    SetAddOps(0);
}

}  // namespace Tavik_GX_ImmediateDraw
