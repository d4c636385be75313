/*
 * Draws text with the font that the console's library supplies, keeping the loaded font, the
 * character size and the last bound sheet in static members. Initialise has to run first, as it
 * loads the font block that the drawing code reads. RenderString then sets the graphics state once
 * per string, walks the text, binds a sheet when a character needs another one and passes each
 * cell to DrawFontChar. Sizes and screen positions are held in sixteenths of a pixel, so scaled
 * glyphs can be placed between whole pixels using integer arithmetic.
 */
#include "engine/platform/Tavik_Wii_ROMFont.h"

#include "console/graphics.h"
#include "console/os.h"
#include "console/romfont.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/platform/Tavik_GX_Texture_Management.h"
#include "engine/platform/Tavik_Wii_MEM2.h"
#include "engine/render/Tavik_Render.h"

void* Tavik_Wii_ROMFont::s_pxFontData = nullptr;
int16_t Tavik_Wii_ROMFont::s_sFontSize = 0;
int16_t Tavik_Wii_ROMFont::s_sFontSpace = 0;
const void* Tavik_Wii_ROMFont::s_pvLastSheet = nullptr;

namespace {

// The header stands at the start of the loaded block. The result is null until Initialise has
// allocated that block, which is what the drawing methods test for.
const console::romfont::FontHeader* Font() {
    return static_cast<const console::romfont::FontHeader*>(Tavik_Wii_ROMFont::s_pxFontData);
}

// The fraction bits that turn a texel position into a texture coordinate: the sheet's side is a power
// of two, so scaling by one over it is a shift (the host has no texture matrix).
uint8_t TexelFractionBits(uint16_t uSheetSide) {
    // Counts up to the first power of two that reaches the side: for 512 it stops at 9, so texel
    // 256 is read as 256 / 512 = 0.5.
    uint8_t ucBits = 0;
    while ((1u << ucBits) < uSheetSide && ucBits < 15) {
        ++ucBits;
    }
    return ucBits;
}

void SetUpDrawing(const console::romfont::FontHeader& xFont) {
    namespace gfx = console::gfx;
    Tavik_GX::Set3DProjection(false, false);
    gfx::ClearVertexDescription();
    gfx::SetVertexDescription(gfx::Attribute::Position, gfx::InputType::Direct);
    gfx::SetVertexDescription(gfx::Attribute::TexCoord0, gfx::InputType::Direct);
    gfx::SetVertexAttributeFormat(Tavik_Wii_ROMFont::kVertexFormat, gfx::Attribute::Position,
                                  gfx::ComponentCount::XYZ, gfx::ComponentType::S16, 4);
    gfx::SetVertexAttributeFormat(Tavik_Wii_ROMFont::kVertexFormat, gfx::Attribute::TexCoord0,
                                  gfx::ComponentCount::ST, gfx::ComponentType::S16,
                                  TexelFractionBits(xFont.sheetWidth));
    gfx::SetNumChans(0);
    gfx::SetNumTexGens(1);
    gfx::SetTexCoordGen(0, gfx::TexGenSource::TexCoord0);
    gfx::SetNumTevStages(1);
    gfx::SetTevOrder(0, 0, 0, gfx::kColourNull);
    // Replace passes the texel through unchanged, which is why no colour channel is set up above.
    gfx::SetTevOp(0, gfx::TevMode::Replace);
}

void LoadSheet(const console::romfont::FontHeader& xFont, const void* pvSheet) {
    namespace gfx = console::gfx;
    gfx::TexObj xTexture;
    gfx::InitTexObj(&xTexture, pvSheet, xFont.sheetWidth, xFont.sheetHeight, xFont.sheetFormat, gfx::Wrap::Clamp,
                    gfx::Wrap::Clamp, false);
    gfx::LoadTexObj(&xTexture, 0);
}

}  // namespace

void Tavik_Wii_ROMFont::Initialise() {
    const console::romfont::Encoding eEncoding = console::romfont::GetFontEncoding();
    // The same size governs both the allocation and the load, so the block always fits the font
    // chosen by the encoding.
    const uint32_t uSize = eEncoding == console::romfont::kEncodingSjis ? console::romfont::kSjisFontSize
                                                                        : console::romfont::kAnsiFontSize;
    s_pxFontData = Tavik_Wii_MEM2::Allocate(uSize);
    if (s_pxFontData == nullptr) {
        console::os::Panic("Tavik_Wii_ROMFont", __LINE__, "Ins. memory to load ROM font.");
    }
    const console::romfont::FontHeader* pxFont = console::romfont::Load(s_pxFontData, uSize);
    if (pxFont == nullptr) {
        console::os::Panic("Tavik_Wii_ROMFont", __LINE__, "ROM font is available in boot ROM ver 0.8 or later.");
    }
    // Natural size: with a cell 24 texels wide this gives 384, and 384 / 24 = 16 sixteenths, or
    // one pixel per texel. The spacing of -16 pulls characters one pixel closer together.
    s_sFontSize = static_cast<int16_t>(pxFont->cellWidth * 16);
    s_sFontSpace = -16;
}

// The size is the width of a full cell; heights follow from the font's proportions. Both values
// must lie between -2048 and 2047, since 2048 * 16 no longer fits in 16 bits.
void Tavik_Wii_ROMFont::SetSize(int16_t sSize, int16_t sSpace) {
    s_sFontSize = static_cast<int16_t>(sSize * 16);
    s_sFontSpace = static_cast<int16_t>(sSpace * 16);
}

// A newline sets the advance back to zero, so the returned width is that of the text after the
// last newline.
uint32_t Tavik_Wii_ROMFont::RenderString(int32_t iX, int32_t iY, int32_t iZ, const char* pszText) {
    const console::romfont::FontHeader* pxFont = Font();
    if (!Tavik_GX::ReadyToDraw() || pxFont == nullptr || pszText == nullptr) {
        return 0;
    }
    SetUpDrawing(*pxFont);
    // Other drawing may have bound something else to stage 0 since the last call. Without this, an
    // equal sheet pointer would skip a load that is needed.
    s_pvLastSheet = nullptr;

    const int32_t iSize = s_sFontSize;
    const int32_t iSpace = s_sFontSpace;
    const int32_t iCellWidth = pxFont->cellWidth;
    const int32_t iLeft = iX * 16;
    int32_t iBaseline = iY * 16;
    int32_t iAdvance = 0;
    const char* p = pszText;
    while (*p != '\0') {
        if (*p == '\n') {
            // Multiplying before dividing keeps the fraction: leading 30 at size 384 and cell
            // width 24 gives 480, or 30 pixels.
            iBaseline += pxFont->leading * iSize / iCellWidth;
            iAdvance = 0;
            ++p;
            continue;
        }
        if (*p == '\t') {
            // A tab stop comes every eight full cells: size 384 and spacing -16 give 8 * 368 =
            // 2944, or 184 pixels.
            const int32_t iTabStep = 8 * (iSize + iSpace);
            // Spacing that cancels the size would make the step zero and the division below fail;
            // the tab then has no width.
            if (iTabStep > 0) {
                // Text already on a stop moves to the next one: 2944 / 2944 + 1 = 2, so the
                // advance becomes 5888. A negative advance returns to the left edge.
                iAdvance = (iAdvance >= 0 ? iAdvance / iTabStep + 1 : 0) * iTabStep;
            }
            ++p;
            continue;
        }
        const void* pvSheet = nullptr;
        int32_t iS = 0;
        int32_t iT = 0;
        int32_t iWidth = 0;
        // The returned pointer is what moves the loop on, so the library decides how many bytes a
        // character takes.
        p = console::romfont::GetFontTexture(pxFont, p, &pvSheet, &iS, &iT, &iWidth);
        if (pvSheet != s_pvLastSheet) {
            LoadSheet(*pxFont, pvSheet);
            s_pvLastSheet = pvSheet;
        }
        DrawFontChar(iLeft + iAdvance, iBaseline, iZ, iS, iT);
        // Narrow glyphs advance less: width 12 of 24 at size 384 gives 192 - 16 = 176, or 11
        // pixels.
        iAdvance += iSpace + iSize * iWidth / iCellWidth;
    }

    // Release stage 0; the renderer's record of what it holds is stale now, so its next texture is bound
    // again.
    Tavik_GX_Texture_Management::SetTextureIndex(0, -1);
    Tavik_Render::CurrentStates.m_aiTextureIndex[0] = Tavik_Render_States::kTextureIndexUnknown;
    // Rounds up, so 177 sixteenths give 12 pixels; negative spacing that outweighs the glyphs
    // gives 0.
    return iAdvance > 0 ? static_cast<uint32_t>((iAdvance + 15) / 16) : 0;
}

// Binds no sheet and sets no state itself: it relies on what RenderString has prepared.
void Tavik_Wii_ROMFont::DrawFontChar(int32_t iX, int32_t iY, int32_t iZ, int32_t iS, int32_t iT) {
    namespace gfx = console::gfx;
    const console::romfont::FontHeader* pxFont = Font();
    if (pxFont == nullptr) {
        return;
    }
    const int32_t iSize = s_sFontSize;
    const int32_t iCellWidth = pxFont->cellWidth;
    // y grows downwards, so the ascent is subtracted from the baseline and the descent added to
    // it.
    const int32_t iTop = iY - pxFont->ascent * iSize / iCellWidth;
    const int32_t iBottom = iY + pxFont->descent * iSize / iCellWidth;
    // Depth arrives in whole units, unlike x and y, which the caller has already scaled.
    const int16_t sZ = static_cast<int16_t>(iZ * 16);
    const int16_t sLeft = static_cast<int16_t>(iX);
    const int16_t sRight = static_cast<int16_t>(iX + iSize);
    const int16_t sS0 = static_cast<int16_t>(iS);
    const int16_t sS1 = static_cast<int16_t>(iS + pxFont->cellWidth);
    const int16_t sT0 = static_cast<int16_t>(iT);
    const int16_t sT1 = static_cast<int16_t>(iT + pxFont->cellHeight);
    // The count must match the four vertices below, each a position followed by its texture
    // coordinate, in order around the quad.
    gfx::Begin(gfx::Primitive::Quads, kVertexFormat, 4);
    gfx::Position3s16(sLeft, static_cast<int16_t>(iTop), sZ);
    gfx::TexCoord2s16(sS0, sT0);
    gfx::Position3s16(sRight, static_cast<int16_t>(iTop), sZ);
    gfx::TexCoord2s16(sS1, sT0);
    gfx::Position3s16(sRight, static_cast<int16_t>(iBottom), sZ);
    gfx::TexCoord2s16(sS1, sT1);
    gfx::Position3s16(sLeft, static_cast<int16_t>(iBottom), sZ);
    gfx::TexCoord2s16(sS0, sT1);
    gfx::End();
}
