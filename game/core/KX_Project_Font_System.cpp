// The game's side of the engine's fonts: glyphs of its own inside texts (colour codes, button icons
// drawn as tiles, controller-input names) and the spacing between letters.
#include "engine/core/Tavik_Round.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/text/Tavik_Font_System.h"
#include "game/menus/KX_SpecialCharSystem.h"

#include <cmath>

namespace {

// Both ranges include their ends: 16 characters from 0xE900 to 0xE90F and 21 from 0xE920 to
// 0xE934. The gap from 0xE910 to 0xE91F belongs to neither.
constexpr char16_t kFirstVirtualKeyChar = 0xE900;
constexpr char16_t kLastVirtualKeyChar = 0xE90F;
constexpr char16_t kFirstVirtualPhraseChar = 0xE920;
constexpr char16_t kLastVirtualPhraseChar = 0xE934;
// Colour codes take no room on the line but still count as glyphs.
constexpr float kColourCodeAdvance = 0.0001f;
constexpr float kPi = 3.14159265358979323846f;

// A special character drawn as a tile of a tiled texture.
struct SpecialCharTile {
    int32_t m_iTextureIndex = -1;
    float m_fLeftU = 0.0f;
    float m_fTopV = 0.0f;
    float m_fRightU = 0.0f;
    float m_fBottomV = 0.0f;
    float m_fTextureWidth = 0.0f;   // pixels
    float m_fTextureHeight = 0.0f;  // pixels
    bool m_bTint = false;           // drawn in the character colour, else white with its alpha
};

// The tile handle of a special character (button glyphs and icons) and whether it takes the text's
// colour.
bool FindSpecialChar(char16_t wcCharacter, int32_t* piTileHandle, bool* pbTint) {
    const KX_SpecialChar* pxEntry = KX_SpecialCharSystem::FindSpecialChar(wcCharacter);
    if (pxEntry == nullptr) {
        return false;
    }
    *piTileHandle = pxEntry->m_iTileHandle;
    *pbTint = pxEntry->m_bTint;
    return true;
}

// Fails if the character has no special-character entry or its handle yields no tile info, and
// pxTile is then left as it was. Lookup and drawing both go through here, so the advance and the
// drawn width come from the same tile.
bool FindSpecialCharTile(char16_t wcCharacter, SpecialCharTile* pxTile) {
    int32_t iTileHandle = -1;
    bool bTint = false;
    if (!FindSpecialChar(wcCharacter, &iTileHandle, &bTint)) {
        return false;
    }
    const InternalTiledTextureInfo* pxInfo = Tavik_TiledTextureManagement::GetTileInfo(iTileHandle);
    if (pxInfo == nullptr) {
        return false;
    }
    pxTile->m_iTextureIndex = pxInfo->m_iTextureIndex;
    pxTile->m_fLeftU = pxInfo->m_fLeft;
    pxTile->m_fTopV = pxInfo->m_fTop;
    pxTile->m_fRightU = pxInfo->m_fRight;
    pxTile->m_fBottomV = pxInfo->m_fBottom;
    pxTile->m_fTextureWidth = pxInfo->m_fWidth;
    pxTile->m_fTextureHeight = pxInfo->m_fHeight;
    pxTile->m_bTint = bTint;
    return true;
}

// The width, at scale 1, of the controller input a virtual control character stands for.
float GetVirtualControlCharWidth(char16_t wcCharacter) {
    return KX_SpecialCharSystem::GetVirtualControlCharWidth(wcCharacter);
}

bool IsColourCode(char16_t wc) {
    return wc >= Tavik_Font_System::kFirstColourCode && wc <= Tavik_Font_System::kLastColourCode;
}

bool IsVirtualControlChar(char16_t wc) {
    return (wc >= kFirstVirtualKeyChar && wc <= kLastVirtualKeyChar) ||
           (wc >= kFirstVirtualPhraseChar && wc <= kLastVirtualPhraseChar);
}

// Project_GetGlyphData rewrites one of these and returns its address, so a returned glyph keeps
// its values only until the next lookup of the same kind.
Tavik_Font_Glyph g_xColourCodeGlyph;
Tavik_Font_Glyph g_xSpecialCharGlyph;
Tavik_Font_Glyph g_xVirtualControlGlyph;

// Works from the string's own colour, not the current character colour, so successive codes
// replace each other rather than add up. Most codes keep the string's alpha; 0xE8A4 is always
// opaque and the pulsing colour brings its own alpha.
uint32_t ColourCodeColour(char16_t wc) {
    const uint32_t uString = Tavik_Font_System::s_uStringColour;
    const uint32_t uAlpha = uString & 0xFF000000u;
    const uint32_t uRed = (uString >> 16) & 0xFFu;
    const uint32_t uGreen = (uString >> 8) & 0xFFu;
    const uint32_t uBlue = uString & 0xFFu;
    switch (wc) {
        case 0xE8A0:
            return uAlpha | 0xFF0000u;
        case 0xE8A1:
        case 0xE8A2:
            return uAlpha | 0x00FF00u;
        case 0xE8A3:
            return uAlpha | 0xFFFFFFu;
        case 0xE8A4:
            return 0xFF000000u;
        case 0xE8A5:
            return uAlpha | 0xAAAAAAu;
        case 0xE8A6:
            // Gives back the string's colour unchanged, which ends the effect of an earlier code.
            return uString;
        case 0xE8A7:
            // Tints towards red by halving every channel and adding 0x7F to red; the next two
            // cases do the same for green and blue. A channel reaches at most 0x7F + 0x7F = 0xFE,
            // so it never carries into its neighbour. For example, 0xFF804020 becomes 0xFFBF2010.
            return uAlpha | ((0x7Fu + uRed / 2u) << 16) | ((uGreen / 2u) << 8) | (uBlue / 2u);
        case 0xE8A8:
            return uAlpha | ((uRed / 2u) << 16) | ((0x7Fu + uGreen / 2u) << 8) | (uBlue / 2u);
        case 0xE8A9:
            return uAlpha | ((uRed / 2u) << 16) | ((uGreen / 2u) << 8) | (0x7Fu + uBlue / 2u);
        default: {
            // 0xE8AA pulses with the unscaled local time.
            const float fTime = Tavik_Timers::s_fLocalUnscaledTime;
            // Alpha swings between 255 at time 0 and about 128 at time 2/3, where the cosine is
            // -1, and repeats every 4/3. It stays within one byte, so the shift below is sound.
            const int32_t iAlpha = Tavik_RoundHalfAwayFromZero(255.0f * (0.75f + 0.25f * std::cos(1.5f * kPi * fTime)));
            return (static_cast<uint32_t>(iAlpha) << 24) | 0x8BCCB4u;
        }
    }
}

}  // namespace

void Tavik_Font_System::Project_Initialise() {}

const Tavik_Font_Glyph* Tavik_Font_System::Project_GetGlyphData(char16_t wcCharacter, uint32_t /*uFormatFlags*/,
                                                                const Tavik_Font_GlyphPage** /*ppxPage*/) {
    // Cleared first so that an earlier colour code or icon does not leave it set; only those two
    // kinds set it again below.
    s_bNextGlyphRequiresProjectRender = false;
    if (wcCharacter < kFirstProjectGlyph) {
        return nullptr;
    }
    if (IsColourCode(wcCharacter)) {
        g_xColourCodeGlyph.m_fAdvance = kColourCodeAdvance;
        g_xColourCodeGlyph.m_uCharacter = wcCharacter;
        s_bNextGlyphRequiresProjectRender = true;
        return &g_xColourCodeGlyph;
    }
    SpecialCharTile xTile;
    // Tiles are tried before the virtual control ranges, so a character that has a tile is drawn
    // as that tile even if it also lies in one of those ranges.
    if (FindSpecialCharTile(wcCharacter, &xTile)) {
        // The tile's width in pixels at scale 1: a 256-pixel texture with U from 0.25 to 0.375
        // gives 32. Project_PrintChar applies the scale to the same product.
        g_xSpecialCharGlyph.m_fAdvance = xTile.m_fTextureWidth * (xTile.m_fRightU - xTile.m_fLeftU);
        g_xSpecialCharGlyph.m_uCharacter = wcCharacter;
        s_bNextGlyphRequiresProjectRender = true;
        return &g_xSpecialCharGlyph;
    }
    if (IsVirtualControlChar(wcCharacter)) {
        // Drawn as an ordinary glyph from the page of the glyph looked up before it.
        g_xVirtualControlGlyph.m_fU = 0.0f;
        g_xVirtualControlGlyph.m_fV = 0.0f;
        g_xVirtualControlGlyph.m_fAdvance = GetVirtualControlCharWidth(wcCharacter);
        g_xVirtualControlGlyph.m_uCharacter = wcCharacter;
        return &g_xVirtualControlGlyph;
    }
    return nullptr;
}

float Tavik_Font_System::Project_GetWidthOfChar(char16_t /*wcCharacter*/, float /*fScale*/) { return 0.0f; }

// Only a colour code on the left drops the spacing. In a letter, a code and a letter, the first
// pair gets the spacing and the second gets none, so the code does not widen the gap between the
// letters.
float Tavik_Font_System::Project_GetCharSpacing(char16_t wcLeft, char16_t wcRight, float fScale) {
    if (wcLeft == u' ' || wcRight == u' ' || IsColourCode(wcLeft)) {
        return 0.0f;
    }
    return s_fPixelSpacing * fScale;
}

// Returns true only when an icon was drawn. A colour code draws nothing: it stores the new
// character colour and returns false, as does a character without a tile.
bool Tavik_Font_System::Project_PrintChar(const Tavik_Bounding_Rectangle* /*pxClip*/, float fX, float fY, float fScale,
                                          uint32_t uColour, char16_t wcCharacter) {
    if (IsColourCode(wcCharacter)) {
        s_uCharacterColour = ColourCodeColour(wcCharacter);
        return false;
    }
    SpecialCharTile xTile;
    if (!FindSpecialCharTile(wcCharacter, &xTile)) {
        return false;
    }
    // The icon is centred on the line.
    const float fWidth = fScale * xTile.m_fTextureWidth * (xTile.m_fRightU - xTile.m_fLeftU);
    const float fHeight = fScale * xTile.m_fTextureHeight * (xTile.m_fBottomV - xTile.m_fTopV);
    // An icon taller than the line starts above it: line height 20 and icon height 32 give an
    // offset of -6. The floor keeps the offset whole, so -3.5 becomes -4.
    const float fTop = fY + std::floor((fScale * GetFontHeight() - fHeight) / 2.0f);
    // A reference to the renderer's shared quad, not a copy, so texture, blend mode, colour and
    // both rectangles are set before Render.
    Tavik_Overlay_Quad& xQuad = Tavik_Render::Overlay;
    xQuad.m_iTextureIndex = xTile.m_iTextureIndex;
    xQuad.m_eBlendMode = s_eTranslucencyMode;
    // An untinted icon keeps its own colours but still fades with the text: 0x80FF0000 becomes
    // 0x80FFFFFF.
    xQuad.m_uColour = xTile.m_bTint ? uColour : ((uColour & 0xFF000000u) | 0x00FFFFFFu);
    xQuad.SetRectUV(xTile.m_fLeftU, xTile.m_fTopV, xTile.m_fRightU - xTile.m_fLeftU, xTile.m_fBottomV - xTile.m_fTopV);
    xQuad.SetRectXY(fX, fTop, fWidth, fHeight);
    xQuad.Render(true);
    return true;
}

char16_t Tavik_Font_System::Project_GetUnsupportedGlyphReplacementCharacter(char16_t /*wcCharacter*/) { return 0; }
