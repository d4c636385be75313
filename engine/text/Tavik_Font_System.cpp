/*
 * Measures, wraps, aligns and draws text as textured quads, using the font held in the first
 * storage slot. The Print overloads and PrintShortString expand format arguments, widen narrow
 * text and end in PrintLongString, which turns coordinates into pixels, takes one line at a time
 * from FindLineSplit and passes each glyph to PrintChar or to a Project_ hook. The format and
 * colour of a print are kept in statics that the measuring and drawing methods read, so
 * PrintLongString stores them before it measures. A font has to be stored before kerning data or a
 * print can take effect.
 */
#include "engine/text/Tavik_Font_System.h"

#include <cmath>

#include "engine/core/Tavik_PrintfToBfr.h"
#include "engine/core/Tavik_Round.h"
#include "engine/core/Tavik_StringUtil.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_DisplayLimits.h"
#include "engine/render/Tavik_Overlay_Quad.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/text/Tavik_Chunk_Font.h"
#include "engine/text/Tavik_Chunk_Font_Kerning.h"
#include "engine/text/Tavik_HashedLocalisedText.h"
#include "engine/text/Tavik_LocalisedText.h"

// The store owns its fonts: Shutdown deletes every slot. StoreFontDetails fills slot 0 alone, and
// the other slots are still range-checked and null-checked wherever an ID comes in.
Tavik_Font* Tavik_Font_System::s_apxFontStorage[kNumFontSlots] = {};
int32_t Tavik_Font_System::s_iCurrentFontID = 0;
// Gate for the printing entry points: until a font is stored they return through PrintedNothing
// without formatting or widening the text.
bool Tavik_Font_System::s_bAnyFontHasLoaded = false;
// Alpha sits in the top byte, as PrintChar's shadow code reads it, so the default is fully opaque.
// It is read afresh for each glyph, so a change in the middle of a text colours the glyphs after
// it.
uint32_t Tavik_Font_System::s_uCharacterColour = 0xFFFFFFFFu;
// Receives the same colour as s_uCharacterColour when a print starts. Glyphs are drawn with the
// character colour, so this one keeps the print's starting colour if the other is changed on the
// way.
uint32_t Tavik_Font_System::s_uStringColour = 0xFFFFFFFFu;
// Besides steering PrintChar's shadow, this is passed to the glyph lookup when widths and kerning
// are measured. A measurement made outside a print therefore uses whatever format was stored last.
uint32_t Tavik_Font_System::s_uCharacterFormat = 0;
// A whole pixel: glyphs stand on whole pixels, and a shadow half a pixel off is filtered into two pixels
// at half strength, too faint to carry a pale text over a bright picture; a whole pixel off it stays at
// full strength, right against the strokes.
float Tavik_Font_System::s_fShadowOffsetX = 1.0f;
float Tavik_Font_System::s_fShadowOffsetY = 1.0f;
bool Tavik_Font_System::s_bUsePlatformYScaleFactor = true;
int32_t Tavik_Font_System::s_eTranslucencyMode = 1;  // alpha blend
float Tavik_Font_System::s_fPixelSpacing = 0.0f;
// Says whether the glyph just looked up is to be drawn by Project_PrintChar instead of PrintChar.
// PrintLongString copies it right after each lookup.
bool Tavik_Font_System::s_bNextGlyphRequiresProjectRender = false;
// These three are the results of the last print, given back in the units the caller passed in:
// pixels, display fractions or fractions of the camera's viewing area.
float Tavik_Font_System::s_fLastPrintedYHeight = 0.0f;
float Tavik_Font_System::s_fLastPrintedXCoord = 0.0f;
float Tavik_Font_System::s_fMaxPrintedXCoord = 0.0f;
// Optional. When set, it is called with the text before a drawing print and with null after it;
// measure-only prints do not call it.
Tavik_Font_System::PrintObserver Tavik_Font_System::s_pfnPrintObserver = nullptr;

namespace {

// Lines are not wrapped: no line is ever this wide.
constexpr float kUnlimitedWidth = 1.0e30f;

// Line splitting and drawing both round the pen position with this before adding a glyph's width.
// Rounding differently in one of them would make the measured widths disagree with where the
// glyphs land.
float RoundPixel(float fValue) { return static_cast<float>(Tavik_RoundHalfAwayFromZero(fValue)); }

// The current camera's viewport as fractions of the display (width, height, left, top); false without
// a current camera.
bool GetCurrentCameraViewport(float* pfWidth, float* pfHeight, float* pfLeft, float* pfTop) {
    const Tavik_CameraData* pxCamera = Tavik_Camera::s_pxCurrentCamera;
    // The outputs are left untouched on this path, so callers set them to zero first and use them
    // only after a true result.
    if (pxCamera == nullptr) {
        return false;
    }
    *pfWidth = pxCamera->m_xViewingArea.m_fWidth;
    *pfHeight = pxCamera->m_xViewingArea.m_fHeight;
    *pfLeft = pxCamera->m_xViewingArea.m_fX;
    *pfTop = pxCamera->m_xViewingArea.m_fY;
    return true;
}

// Text without a rectangle of its own keeps to the part of the screen that is safe to draw into.
Tavik_Bounding_Rectangle GetDisplayRectangle() {
    Tavik_Bounding_Rectangle xRect;
    Tavik_DisplayLimits::Platform_GetBoundingRectangle(xRect);
    return xRect;
}

bool IsLetterOrDigit(char16_t wc) {
    // The second row covers the full-width forms of A to Z, a to z and 0 to 9, which Japanese text
    // uses beside the ASCII ones.
    return (wc >= u'a' && wc <= u'z') || (wc >= u'A' && wc <= u'Z') || (wc >= u'0' && wc <= u'9') ||
           (wc >= 0xFF21 && wc <= 0xFF3A) || (wc >= 0xFF41 && wc <= 0xFF5A) || (wc >= 0xFF10 && wc <= 0xFF19);
}

// Japanese line breaking: never before closing marks, never after opening ones, never inside a run of
// letters and digits.
bool JapaneseBreakAllowedBetween(char16_t wcBefore, char16_t wcAfter) {
    switch (wcAfter) {
        case 0x3002:  // ideographic full stop
        case u'!':
        case u'?':
        case 0x30FC:  // prolonged sound mark
        case 0x300D:  // closing corner bracket
        case 0x300F:  // closing white corner bracket
        case u')':
            return false;
        default:
            break;
    }
    if (wcBefore == 0x300C || wcBefore == 0x300E || wcBefore == u'(') {
        return false;
    }
    // Between A and 1 no break is allowed, while between a kana and A it is. A terminator as the
    // following character counts as neither letter nor digit, so it does not forbid a break.
    return !(IsLetterOrDigit(wcBefore) && IsLetterOrDigit(wcAfter));
}

// FormatAndPrint asks this before it treats a text as a format; a text that either store claims is
// printed as it stands.
bool IsLanguageData(const char16_t* pwszText) {
    return Tavik_LocalisedText::OwnsText(pwszText) || Tavik_HashedLocalisedText::OwnsText(pwszText);
}

// Gives the width of the widest line among the first uCount characters, stopping early at a
// terminator. Newlines alone end a line here, as no wrapping is done, and null text has width
// zero.
template <typename CharType>
float WidthOfString(const CharType* pText, float fScale, uint32_t uCount) {
    if (pText == nullptr) {
        return 0.0f;
    }
    float fWidest = 0.0f;
    float fLine = 0.0f;
    char16_t wcPrevious = 0;
    for (uint32_t u = 0; u < uCount && pText[u] != 0; ++u) {
        // Going through the unsigned type keeps a narrow character above 0x7F from being
        // sign-extended: the byte 0xE9 becomes 0x00E9 and not 0xFFE9, which would look up another
        // glyph.
        const char16_t wc = static_cast<char16_t>(static_cast<std::make_unsigned_t<CharType>>(pText[u]));
        if (wc == u'\n') {
            fWidest = fLine > fWidest ? fLine : fWidest;
            fLine = 0.0f;
            wcPrevious = wc;
            continue;
        }
        // Spacing belongs between two characters, so a line's first character gets none. The sum
        // is rounded before the next width is added, as the drawing code does: 10.4 with a spacing
        // of -0.7 gives 9.7, rounded to 10.
        if (fLine != 0.0f && wcPrevious != u'\n') {
            fLine = RoundPixel(fLine + Tavik_Font_System::GetCharSpacing(wcPrevious, wc, fScale));
        }
        fLine += Tavik_Font_System::GetWidthOfChar(wc, fScale);
        wcPrevious = wc;
    }
    // The last line has no newline to close it, so it is compared here.
    return fLine > fWidest ? fLine : fWidest;
}

}  // namespace

// ---- Life cycle and the font store -----------------------------------------------------------------

void Tavik_Font_System::Initialise() {
    // The readers are registered per chunk type. Font chunks have to be read before their kerning
    // chunks, because kerning is attached to the current font and is dropped when there is none.
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("FONT"), &Tavik_RunChunkReader<Tavik_Chunk_Font>);
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("FNTK"), &Tavik_RunChunkReader<Tavik_Chunk_Font_Kerning>);
    Project_Initialise();
}

// Deletes the fonts and clears the load flag, after which prints do nothing and StoreFontDetails
// accepts a font again. Colours, format and shadow offsets keep their values.
void Tavik_Font_System::Shutdown() {
    for (uint32_t uSlot = 0; uSlot < kNumFontSlots; ++uSlot) {
        delete s_apxFontStorage[uSlot];
        s_apxFontStorage[uSlot] = nullptr;
    }
    s_iCurrentFontID = 0;
    s_bAnyFontHasLoaded = false;
    s_fLastPrintedYHeight = 0.0f;
    s_fLastPrintedXCoord = 0.0f;
    s_fMaxPrintedXCoord = 0.0f;
}

// Takes ownership on success, so the font must come from new. While slot 0 is occupied a second
// font is refused with false and the pointer is not kept, which leaves it with the caller.
bool Tavik_Font_System::StoreFontDetails(Tavik_Font* pxFont) {
    if (pxFont == nullptr || s_apxFontStorage[0] != nullptr) {
        return false;
    }
    s_apxFontStorage[0] = pxFont;
    s_iCurrentFontID = 0;
    s_bAnyFontHasLoaded = true;
    return true;
}

bool Tavik_Font_System::StoreKerningData(uint16_t* puWords, uint32_t uNumWords) {
    Tavik_Font* pxFont = GetCurrentFont();
    if (pxFont == nullptr) {
        // Ownership of the words passes to this method in either case, so they must come from
        // new[]. With no font to attach them to they are freed here, and the result is still true.
        delete[] puWords;
        return true;
    }
    pxFont->SetKerningData(puWords, uNumWords);
    return true;
}

// An ID that is out of range or names an empty slot selects slot 0, so the -1 from GetFontHandle
// is accepted here. If slot 0 is empty too, GetCurrentFont returns null.
void Tavik_Font_System::SetFont(int32_t iFontID) {
    if (iFontID < 0 || static_cast<uint32_t>(iFontID) >= kNumFontSlots || s_apxFontStorage[iFontID] == nullptr) {
        iFontID = 0;
    }
    s_iCurrentFontID = iFontID;
}

void Tavik_Font_System::SetFontScale(int32_t iFontID, float fScale) {
    // Unlike SetFont, a bad ID does not fall back to slot 0: rescaling a font the caller did not
    // name would change all text drawn with it.
    if (iFontID < 0 || static_cast<uint32_t>(iFontID) >= kNumFontSlots || s_apxFontStorage[iFontID] == nullptr) {
        return;
    }
    s_apxFontStorage[iFontID]->m_fScale = fScale;
}

// Compares the name with the font in slot 0, ignoring the case of ASCII letters, and returns 0 on
// a match or -1 otherwise.
int32_t Tavik_Font_System::GetFontHandle(const char* pszName) {
    const Tavik_Font* pxFont = s_apxFontStorage[0];
    if (pxFont == nullptr || pszName == nullptr) {
        return -1;
    }
    const char* pA = pxFont->m_szName;
    const char* pB = pszName;
    for (;; ++pA, ++pB) {
        const char cA = (*pA >= 'A' && *pA <= 'Z') ? static_cast<char>(*pA - 'A' + 'a') : *pA;
        const char cB = (*pB >= 'A' && *pB <= 'Z') ? static_cast<char>(*pB - 'A' + 'a') : *pB;
        if (cA != cB) {
            return -1;
        }
        // Reached only when both characters are equal, so a terminator here means both names ended
        // together. A name that is merely the beginning of the other fails the comparison above.
        if (cA == '\0') {
            return 0;
        }
    }
}

// Null is a normal result while no font is stored, so callers have to check it.
Tavik_Font* Tavik_Font_System::GetCurrentFont() {
    if (s_iCurrentFontID < 0 || static_cast<uint32_t>(s_iCurrentFontID) >= kNumFontSlots) {
        return nullptr;
    }
    return s_apxFontStorage[s_iCurrentFontID];
}

// Applies to heights only; glyph widths and kerning are not multiplied by it.
float Tavik_Font_System::GetVerticalFactor() { return s_bUsePlatformYScaleFactor ? GetPlatformYScaleFactor() : 1.0f; }

// Height of one line at a caller's scale of 1. The font's own scale is included, while a scale
// passed to a print or written into its text is not.
float Tavik_Font_System::GetFontHeight() {
    const Tavik_Font* pxFont = GetCurrentFont();
    if (pxFont == nullptr) {
        return 0.0f;
    }
    return pxFont->m_fHeight * pxFont->m_fScale * GetVerticalFactor();
}

// ---- Measuring -------------------------------------------------------------------------------------------

float Tavik_Font_System::GetWidthOfCharUnscaled(char16_t wcCharacter, float fScale) {
    const float fProjectWidth = Project_GetWidthOfChar(wcCharacter, fScale);
    // The game's hook has first say. A result of zero or less means it has no width for the
    // character, and the font's advance is used instead.
    if (fProjectWidth > 0.0f) {
        return fProjectWidth;
    }
    const Tavik_Font* pxFont = GetCurrentFont();
    if (pxFont == nullptr) {
        return 0.0f;
    }
    // The page goes into a local that is dropped, so measuring does not disturb the page
    // PrintLongString carries from glyph to glyph.
    const Tavik_Font_GlyphPage* pxPage = nullptr;
    const Tavik_Font_Glyph* pxGlyph = pxFont->GetGlyphData(wcCharacter, s_uCharacterFormat, &pxPage);
    return pxGlyph != nullptr ? pxGlyph->m_fAdvance * fScale : 0.0f;
}

float Tavik_Font_System::GetWidthOfChar(char16_t wcCharacter, float fScale) {
    // Asked here with the caller's scale alone, before the font's scale is multiplied in for the
    // font's own glyphs.
    const float fProjectWidth = Project_GetWidthOfChar(wcCharacter, fScale);
    if (fProjectWidth > 0.0f) {
        return fProjectWidth;
    }
    const Tavik_Font* pxFont = GetCurrentFont();
    if (pxFont == nullptr) {
        return 0.0f;
    }
    return GetWidthOfCharUnscaled(wcCharacter, fScale * pxFont->m_fScale);
}

// Space to add between two neighbouring characters, negative when they move closer. Kerning is
// looked up from the left character's glyph, and the game's own spacing is added even when there
// is no font or no kerning.
float Tavik_Font_System::GetCharSpacing(char16_t wcLeft, char16_t wcRight, float fScale) {
    float fSpacing = 0.0f;
    const Tavik_Font* pxFont = GetCurrentFont();
    if (pxFont != nullptr && pxFont->m_puKerningData != nullptr) {
        const Tavik_Font_GlyphPage* pxPage = nullptr;
        const Tavik_Font_Glyph* pxGlyph = pxFont->GetGlyphData(wcLeft, s_uCharacterFormat, &pxPage);
        if (pxGlyph != nullptr) {
            // Kerning follows the caller's scale only: the font's own scale is not applied to it.
            fSpacing += static_cast<float>(pxFont->GetKerning(*pxGlyph, wcRight)) * fScale;
        }
    }
    return fSpacing + Project_GetCharSpacing(wcLeft, wcRight, fScale);
}

float Tavik_Font_System::GetWidthOfString(const char16_t* pwszText, float fScale, uint32_t uCount) {
    return WidthOfString(pwszText, fScale, uCount);
}

float Tavik_Font_System::GetWidthOfString(const char* pszText, float fScale, uint32_t uCount) {
    return WidthOfString(pszText, fScale, uCount);
}

// ---- Drawing one glyph -------------------------------------------------------------------------------------

bool Tavik_Font_System::PrintChar(const Tavik_Bounding_Rectangle* pxClip, float fX, float fY, float fScale,
                                  uint32_t uColour, const Tavik_Font_Glyph* pxGlyph,
                                  const Tavik_Font_GlyphPage* pxPage) {
    const Tavik_Font* pxFont = GetCurrentFont();
    if (pxGlyph == nullptr || pxPage == nullptr || pxFont == nullptr) {
        return false;
    }
    float fU = pxGlyph->m_fU;
    float fV = pxGlyph->m_fV;
    // The glyph's cell in the texture is its advance wide and the font's height tall, in texels. A
    // page without a size gives a span of zero instead of a division by zero.
    float fUSpan = pxPage->m_uTextureWidth > 0 ? pxGlyph->m_fAdvance / static_cast<float>(pxPage->m_uTextureWidth)
                                               : 0.0f;
    float fVSpan = pxPage->m_uTextureHeight > 0 ? pxFont->m_fHeight / static_cast<float>(pxPage->m_uTextureHeight)
                                                : 0.0f;

    float fLeft = fX;
    float fTop = fY;
    float fRight = fX + pxGlyph->m_fAdvance * fScale;
    float fBottom = fY + GetVerticalFactor() * pxFont->m_fHeight * fScale;

    const Tavik_Bounding_Rectangle xClip = pxClip != nullptr ? *pxClip : GetDisplayRectangle();
    // A glyph that merely touches an edge has no visible area, so equality also rejects it. Past
    // this test at least part of the glyph overlaps the clip, if the clip itself is not empty.
    if (fRight <= xClip.m_fLeft || fLeft >= xClip.m_fRight || fBottom <= xClip.m_fTop || fTop >= xClip.m_fBottom) {
        return false;
    }

    // A glyph partly outside is cut at the clip edges, its texture rectangle in proportion.
    const float fWidth = fRight - fLeft;
    if (fWidth > 0.0f) {
        // The cuts are shares of the uncut width. A glyph from 100 to 120 with the clip's left
        // edge at 105 has 5/20 = 0.25 cut off: U moves in by a quarter of the span, and three
        // quarters of the span remain.
        const float fCutLeft = fLeft < xClip.m_fLeft ? (xClip.m_fLeft - fLeft) / fWidth : 0.0f;
        const float fCutRight = fRight > xClip.m_fRight ? (fRight - xClip.m_fRight) / fWidth : 0.0f;
        fU += fUSpan * fCutLeft;
        fUSpan *= 1.0f - fCutLeft - fCutRight;
        fLeft = fLeft < xClip.m_fLeft ? xClip.m_fLeft : fLeft;
        fRight = fRight > xClip.m_fRight ? xClip.m_fRight : fRight;
    }
    const float fHeight = fBottom - fTop;
    if (fHeight > 0.0f) {
        const float fCutTop = fTop < xClip.m_fTop ? (xClip.m_fTop - fTop) / fHeight : 0.0f;
        const float fCutBottom = fBottom > xClip.m_fBottom ? (fBottom - xClip.m_fBottom) / fHeight : 0.0f;
        fV += fVSpan * fCutTop;
        fVSpan *= 1.0f - fCutTop - fCutBottom;
        fTop = fTop < xClip.m_fTop ? xClip.m_fTop : fTop;
        fBottom = fBottom > xClip.m_fBottom ? xClip.m_fBottom : fBottom;
    }

    // The overlay quad is shared, so everything it needs is set for each glyph. Texture, blend
    // mode and texture rectangle serve both shadow and glyph; only colour and position change
    // between the two.
    Tavik_Overlay_Quad& xQuad = Tavik_Render::Overlay;
    xQuad.m_iTextureIndex = pxPage->m_iTextureIndex;
    xQuad.m_eBlendMode = s_eTranslucencyMode;
    xQuad.SetRectUV(fU, fV, fUSpan, fVSpan);

    if ((s_uCharacterFormat & (FORMAT_SHADOW | FORMAT_LIGHT_SHADOW)) != 0) {
        // The shadow is black and fades with the text. At full alpha it gets 160, or 64 when
        // light; at a text alpha of 128 the normal one gets 128 * 160 / 255, rounded to 80. The
        // light flag wins if both are set.
        const float fShadowShare = (s_uCharacterFormat & FORMAT_LIGHT_SHADOW) != 0 ? 64.0f / 255.0f : 160.0f / 255.0f;
        const int32_t iAlpha = Tavik_RoundHalfAwayFromZero(static_cast<float>(uColour >> 24) * fShadowShare);
        xQuad.m_uColour = static_cast<uint32_t>(iAlpha) << 24;
        xQuad.SetRectXY(fLeft + s_fShadowOffsetX, fTop + s_fShadowOffsetY, fRight - fLeft, fBottom - fTop);
        xQuad.Render(false);
    }
    // The glyph is drawn after its shadow so that it covers it.
    xQuad.m_uColour = uColour;
    xQuad.SetRectXY(fLeft, fTop, fRight - fLeft, fBottom - fTop);
    xQuad.Render(true);
    return true;
}

// ---- Coordinates ----------------------------------------------------------------------------------------------

void Tavik_Font_System::GetPixelClipRectAndScaleOffsets(Tavik_Bounding_Rectangle* pxClip, float* pfX, float* pfY,
                                                        const Tavik_Bounding_Rectangle* pxRect, uint32_t uFormat) {
    const float fW = static_cast<float>(Tavik_Viewport::Width);
    const float fH = static_cast<float>(Tavik_Viewport::Height);
    *pxClip = pxRect != nullptr ? *pxRect : GetDisplayRectangle();
    if ((uFormat & FORMAT_SCREEN_FRACTIONS) != 0) {
        // Only a rectangle from the caller is in fractions; scaling the display rectangle as well
        // would push its edges far off the screen.
        if (pxRect != nullptr) {
            pxClip->m_fLeft *= fW;
            pxClip->m_fRight *= fW;
            pxClip->m_fTop *= fH;
            pxClip->m_fBottom *= fH;
        }
        *pfX *= fW;
        *pfY *= fH;
    }
    float fCamWidth = 0.0f;
    float fCamHeight = 0.0f;
    float fCamLeft = 0.0f;
    float fCamTop = 0.0f;
    if ((uFormat & FORMAT_CAMERA_RELATIVE) != 0 &&
        GetCurrentCameraViewport(&fCamWidth, &fCamHeight, &fCamLeft, &fCamTop)) {
        // Camera-relative values are fractions of the camera's viewing area. With screen fractions they
        // were already scaled to the display's pixels above; without, the display's size is applied here,
        // so both forms land on the same pixels.
        const bool bAlreadyInPixels = (uFormat & FORMAT_SCREEN_FRACTIONS) != 0;
        // On a display 1280 wide, with a camera area starting at 0.5 and 0.5 wide, the value 0.25
        // lands on 800 either way: 640 + 320 * 0.5 with screen fractions, 640 + 0.25 * 640
        // without.
        const float fAreaWidth = fCamWidth * (bAlreadyInPixels ? 1.0f : fW);
        const float fAreaHeight = fCamHeight * (bAlreadyInPixels ? 1.0f : fH);
        // With a rectangle only the rectangle is moved into the camera's area, and the position
        // stays an offset from it. Without one the position itself is moved.
        if (pxRect != nullptr) {
            pxClip->m_fLeft = fCamLeft * fW + pxClip->m_fLeft * fAreaWidth;
            pxClip->m_fRight = fCamLeft * fW + pxClip->m_fRight * fAreaWidth;
            pxClip->m_fTop = fCamTop * fH + pxClip->m_fTop * fAreaHeight;
            pxClip->m_fBottom = fCamTop * fH + pxClip->m_fBottom * fAreaHeight;
        } else {
            *pfX = fCamLeft * fW + *pfX * fAreaWidth;
            *pfY = fCamTop * fH + *pfY * fAreaHeight;
        }
    }
}

// A text may begin with a marker, a number and a closing marker to set its own scale. Without the
// leading marker, or when the number cannot be read, the factor is 1.
float Tavik_Font_System::GetInlinedScaleFactor(const char16_t* pwszText) {
    if (pwszText == nullptr || pwszText[0] != kInlineScaleMarker) {
        return 1.0f;
    }
    // The number's characters are read as ASCII from their low 8 bits.
    char szNumber[10];
    uint32_t uLength = 0;
    // At most nine characters are taken, which leaves room for the terminator in the ten-character
    // buffer. The end of the text also ends the number, so a missing closing marker does not run
    // past it.
    for (const char16_t* p = pwszText + 1; *p != 0 && *p != kInlineScaleMarker && uLength < 9; ++p) {
        szNumber[uLength++] = static_cast<char>(*p & 0xFF);
    }
    szNumber[uLength] = '\0';
    float fFactor = 1.0f;
    return Tavik_StringUtil::GetFloatValue(szNumber, &fFactor) ? fFactor : 1.0f;
}


// ---- Line splitting --------------------------------------------------------------------------------------------

Tavik_Font_System::LineSplit Tavik_Font_System::FindLineSplit(const char16_t* pwszText, float fMaxWidth,
                                                              float fScale) {
    const bool bJapanese = Tavik_LocalisedText::GetCurrentLanguage() == TAVIK_LANGUAGE_JAPANESE;
    const float fHyphenWidth = GetWidthOfCharUnscaled(u'-', fScale);

    float fWidth = 0.0f;    // up to and including the previous character
    float fSpacing = 0.0f;  // between the previous character and the current one
    const char16_t* pwszSplit = nullptr;
    float fSplitWidth = 0.0f;
    SplitKind eKind = SPLIT_INSIDE_WORD;
    int32_t iWords = 0;
    bool bInWord = false;

    const char16_t* p = pwszText;
    for (; *p != 0; ++p) {
        const char16_t wc = *p;
        if (wc == u'\n') {
            // The newline belongs to the line it ends but adds no width. It overrides any split
            // remembered earlier, since everything before it fitted.
            pwszSplit = p + 1;
            fSplitWidth = fWidth;
            eKind = SPLIT_NEWLINE;
            break;
        }
        const float fCharWidth = GetWidthOfCharUnscaled(wc, fScale);
        // Follows the pen as drawing does: round the start, then add the width. After 10.4 with a
        // spacing of -0.7, a glyph 8.2 wide starts at 10 and ends at 18.2.
        const float fCandidate = RoundPixel(fWidth + fSpacing) + fCharWidth;
        if (fCandidate > fMaxWidth) {
            // No split was found, for example because the first character alone is too wide.
            // Taking it anyway keeps the line from being empty and the callers from looping
            // forever.
            if (pwszSplit == nullptr) {
                // Every line holds at least one character.
                pwszSplit = pwszText + 1;
                fSplitWidth = GetWidthOfCharUnscaled(pwszText[0], fScale);
                eKind = SPLIT_FIRST_CHARACTER;
                bInWord = pwszText[0] != u' ';
            }
            break;
        }
        if (bJapanese) {
            // Japanese text may break after nearly any character, so the split moves along with
            // each permitted position and no hyphen is added.
            if (JapaneseBreakAllowedBetween(wc, p[1]) && fWidth + fCharWidth <= fMaxWidth) {
                pwszSplit = p + 1;
                fSplitWidth = fCandidate;
                eKind = SPLIT_INSIDE_WORD;
                iWords += bInWord ? 1 : 0;
                bInWord = false;
            }
        } else {
            if (wc == u' ') {
                // The space itself is laid out but not counted in the line's width.
                pwszSplit = p + 1;
                // With characters 10 wide and a limit of 45, "one two" splits here with a width of
                // 30; the t would end at 50. Alignment thus ignores the space at the line's end.
                fSplitWidth = fWidth;
                eKind = SPLIT_SPACE;
                iWords += bInWord ? 1 : 0;
                bInWord = false;
            } else if (wc == u'-') {
                pwszSplit = p + 1;
                fSplitWidth = fCandidate;
                eKind = SPLIT_HYPHEN_CHARACTER;
            }
            // Until a space or hyphen is met, a long first word is hyphenated at the last position
            // where the hyphen still fits.
            if (eKind == SPLIT_INSIDE_WORD && p != pwszText && RoundPixel(fWidth + fSpacing) + fHyphenWidth <= fMaxWidth) {
                pwszSplit = p;
                fSplitWidth = fWidth;
            }
        }
        if (wc != u' ') {
            bInWord = true;
        }
        fWidth = fCandidate;
        fSpacing = GetCharSpacing(wc, p[1], fScale);
    }

    LineSplit xSplit;
    // The rest of the text fitted, so the splits remembered on the way are ignored.
    if (*p == 0) {
        xSplit.m_pwszNext = p;
        xSplit.m_fWidth = fWidth;
        xSplit.m_eKind = SPLIT_END_OF_TEXT;
    } else {
        const char16_t* pwszNext = pwszSplit;
        // Spaces after the split go with the finished line, so the next one starts at visible
        // text. If nothing but spaces was left, the next pointer reaches the terminator and the
        // caller sees this as the last line.
        while (*pwszNext == u' ') {
            ++pwszNext;
        }
        xSplit.m_pwszNext = pwszNext;
        xSplit.m_fWidth = fSplitWidth;
        xSplit.m_eKind = eKind;
        if (eKind == SPLIT_INSIDE_WORD && !bJapanese) {
            xSplit.m_bHyphenate = true;
            // The hyphen is not in the text, so its spacing and width are added here; otherwise
            // centred and right-aligned lines would be placed without room for it.
            xSplit.m_fWidth = RoundPixel(fSplitWidth + GetCharSpacing(pwszSplit[-1], u'-', fScale)) + fHyphenWidth;
        }
    }
    // After a split at a space, an open word is the one that did not fit and belongs to the next
    // line. For the other kinds the open word, or its first part, is on this line and is counted.
    if (xSplit.m_eKind != SPLIT_SPACE) {
        iWords += bInWord ? 1 : 0;
    }
    xSplit.m_iWordCount = iWords;
    return xSplit;
}

// Gives other code access to the line splitting. The width is in pixels and the scale must already
// include the font's. Each output may be null; for null text none is written and null is returned.
const char16_t* Tavik_Font_System::FindSplitPoint_Unscaled(const char16_t* pwszText, float fMaxWidth, float fScale,
                                                           float* pfWidth, int32_t* piWordCount, bool* pbHyphenate) {
    if (pwszText == nullptr) {
        return nullptr;
    }
    const LineSplit xSplit = FindLineSplit(pwszText, fMaxWidth, fScale);
    if (pfWidth != nullptr) {
        *pfWidth = xSplit.m_fWidth;
    }
    if (piWordCount != nullptr) {
        *piWordCount = xSplit.m_iWordCount;
    }
    if (pbHyphenate != nullptr) {
        *pbHyphenate = xSplit.m_bHyphenate;
    }
    return xSplit.m_pwszNext;
}

// ---- Heights ----------------------------------------------------------------------------------------------------

float Tavik_Font_System::GetTextHeight(const char16_t* pwszText, uint32_t uFormat, float fFirstLineHeight,
                                       float fWidth, float fScale, float fLineStep) {
    if (pwszText == nullptr) {
        return 0.0f;
    }
    // Wrapped text is split just as printing splits it, so both see the same lines. With a first
    // line of 20 and a step of 24, three lines take 20 + 24 + 24 = 68. Empty text has height 0
    // here, but one line's height when not wrapped.
    if ((uFormat & FORMAT_WORD_WRAP) != 0) {
        float fHeight = 0.0f;
        bool bFirst = true;
        for (const char16_t* p = pwszText; *p != 0; p = FindLineSplit(p, fWidth, fScale).m_pwszNext) {
            fHeight += bFirst ? fFirstLineHeight : fLineStep;
            bFirst = false;
        }
        return fHeight;
    }
    float fHeight = fFirstLineHeight;
    for (const char16_t* p = pwszText; *p != 0; ++p) {
        if (*p == u'\n') {
            fHeight += fLineStep;
        }
    }
    return fHeight;
}

// Measures with the same scale product and clip conversion as PrintLongString, so the result
// matches the height used there for centring and bottom alignment. The result is in the units that
// uFormat selects.
float Tavik_Font_System::GetHeightOfText(const char16_t* pwszText, const Tavik_Bounding_Rectangle* pxRect,
                                         float fLineSpacing, float fScale, uint32_t uFormat) {
    const Tavik_Font* pxFont = GetCurrentFont();
    if (pxFont == nullptr || pwszText == nullptr) {
        return 0.0f;
    }
    const float fTextScale = fScale * GetInlinedScaleFactor(pwszText) * pxFont->m_fScale;
    const float fLineHeight = GetVerticalFactor() * fTextScale * pxFont->m_fHeight;
    const float fLineStep = fLineHeight * fLineSpacing;
    Tavik_Bounding_Rectangle xClip;
    float fX = 0.0f;
    float fY = 0.0f;
    GetPixelClipRectAndScaleOffsets(&xClip, &fX, &fY, pxRect, uFormat);
    // Written as a negated test so that a NaN size is rejected along with zero and negative ones.
    if (!(xClip.GetWidth() > 0.0f) || !(xClip.GetHeight() > 0.0f)) {
        return 0.0f;
    }
    float fHeight = GetTextHeight(pwszText, uFormat, fLineHeight, xClip.GetWidth(), fTextScale, fLineStep);
    float fCamWidth = 0.0f;
    float fCamHeight = 0.0f;
    float fCamLeft = 0.0f;
    float fCamTop = 0.0f;
    // With a camera area of 0.5 on a display 720 high, 36 pixels become 36 / 360 = 0.1. This is
    // tested before the screen fractions because it already includes the division by the display's
    // height.
    if ((uFormat & FORMAT_CAMERA_RELATIVE) != 0 &&
        GetCurrentCameraViewport(&fCamWidth, &fCamHeight, &fCamLeft, &fCamTop)) {
        // A fraction of the camera's viewing area, as the position was given.
        return fHeight / (fCamHeight * static_cast<float>(Tavik_Viewport::Height));
    }
    if ((uFormat & FORMAT_SCREEN_FRACTIONS) != 0) {
        fHeight /= static_cast<float>(Tavik_Viewport::Height);
    }
    return fHeight;
}

// ---- Printing ----------------------------------------------------------------------------------------------------

// A print that lays out nothing ends where it began, in the units it was given: callers place what follows
// from the last print's results, and what an earlier text left there says nothing of this one.
bool Tavik_Font_System::PrintedNothing(float fX, float fY) {
    s_fLastPrintedYHeight = fY;
    s_fLastPrintedXCoord = fX;
    s_fMaxPrintedXCoord = fX;
    return false;
}

bool Tavik_Font_System::PrintLongString(const char16_t* pwszText, const Tavik_Bounding_Rectangle* pxRect, float fX,
                                        float fY, float fLineSpacing, float fScale, uint32_t uColour,
                                        uint32_t uFormat) {
    // Stored before any measuring, because the glyph lookups behind the widths read the format
    // from here.
    s_uCharacterColour = uColour;
    s_uStringColour = uColour;
    s_uCharacterFormat = uFormat;
    // The position is converted to pixels in place below, while a print that lays out nothing has
    // to report it in the caller's units.
    const float fGivenX = fX;
    const float fGivenY = fY;
    Tavik_Font* pxFont = GetCurrentFont();
    if (pxFont == nullptr || pwszText == nullptr) {
        return PrintedNothing(fGivenX, fGivenY);
    }

    // The font's scale is left out of this one: Project_PrintChar receives it, while the font's
    // own glyphs are laid out and drawn with fTextScale.
    const float fUnfontedScale = fScale * GetInlinedScaleFactor(pwszText);
    const float fTextScale = fUnfontedScale * pxFont->m_fScale;
    const float fLineHeight = GetVerticalFactor() * fTextScale * pxFont->m_fHeight;
    const float fLineStep = fLineHeight * fLineSpacing;

    Tavik_Bounding_Rectangle xClip;
    GetPixelClipRectAndScaleOffsets(&xClip, &fX, &fY, pxRect, uFormat);
    const float fClipWidth = xClip.GetWidth();
    const float fClipHeight = xClip.GetHeight();
    if (!(fClipWidth > 0.0f) || !(fClipHeight > 0.0f)) {
        return PrintedNothing(fGivenX, fGivenY);
    }
    const float fTextHeight = GetTextHeight(pwszText, uFormat, fLineHeight, fClipWidth, fTextScale, fLineStep);

    s_fMaxPrintedXCoord = fX;
    s_fLastPrintedYHeight = fY;

    const bool bInRectangle = (uFormat & FORMAT_IN_RECTANGLE) != 0;
    if (bInRectangle) {
        // Wrapped lines use the rectangle's full width, so they start at its left edge and the
        // given x is ignored; an offset would push them out on the right.
        fX = xClip.m_fLeft + ((uFormat & FORMAT_WORD_WRAP) != 0 ? 0.0f : fX);
        fY = xClip.m_fTop + fY;
    }
    if ((uFormat & FORMAT_CENTRE_Y) != 0) {
        // In a rectangle 200 high, a text of 60 moves down by 70. Without a rectangle it moves up
        // by 30, which makes the given y the text's middle.
        fY += bInRectangle ? (fClipHeight - fTextHeight) / 2.0f : -fTextHeight / 2.0f;
    }
    if ((uFormat & FORMAT_BOTTOM_ALIGN) != 0) {
        fY += bInRectangle ? fClipHeight - fTextHeight : -fTextHeight;
        // For bottom-aligned text the reported y is the top of the block and not its end, so that
        // another text can be stacked above it. The update after the loop skips this case to keep
        // the value.
        s_fLastPrintedYHeight = fY;
    }

    // Whole pixels; a position just inside the clip's edge must not round out of it.
    float fRoundedX = RoundPixel(fX);
    // With the clip's left edge at 10.3, an x of 10.4 rounds to 10 and would lose a strip of its
    // first glyph; it is moved to 11 instead.
    if (fX >= xClip.m_fLeft && fRoundedX < xClip.m_fLeft) {
        fRoundedX += 1.0f;
    }
    float fRoundedY = RoundPixel(fY);
    if (fY >= xClip.m_fTop && fRoundedY < xClip.m_fTop) {
        fRoundedY += 1.0f;
    }
    fX = fRoundedX;
    fY = fRoundedY;

    // Measure-only prints run the same loops and move the pen in the same way, so they leave the
    // same results behind but return false.
    const bool bDraw = (uFormat & FORMAT_MEASURE_ONLY) == 0;
    const float fMaxWidth = (uFormat & FORMAT_WORD_WRAP) != 0 ? fClipWidth : kUnlimitedWidth;
    bool bDrewAny = false;
    // Kept from one glyph to the next: the game's control characters draw from the previous page.
    const Tavik_Font_GlyphPage* pxPage = nullptr;

    // Draws one character at the rounded x and returns where the next one starts.
    auto DrawCharacter = [&](char16_t wc, const Tavik_Font_Glyph* pxGlyph, bool bProjectRender, float fAtX) {
        const float fDrawX = RoundPixel(fAtX);
        if (bDraw && bProjectRender) {
            // The game draws its own characters as it likes: what the batch holds goes first.
            const int32_t iBatch = Tavik_Overlay_Quad::SuspendBatch();
            // The call stands to the left of the || on purpose: the other way round, nothing more
            // would be drawn after the first success. The same holds for PrintChar below.
            bDrewAny = Project_PrintChar(&xClip, fDrawX, fY, fUnfontedScale, s_uCharacterColour, wc) || bDrewAny;
            Tavik_Overlay_Quad::ResumeBatch(iBatch);
        } else if (bDraw) {
            bDrewAny = PrintChar(&xClip, fDrawX, fY, fTextScale, s_uCharacterColour, pxGlyph, pxPage) || bDrewAny;
        }
        return fDrawX + GetWidthOfCharUnscaled(wc, fTextScale);
    };

    // The text's glyphs (and their shadows) go to the console as one draw rather than one each.
    if (bDraw) {
        if (s_pfnPrintObserver != nullptr) {
            s_pfnPrintObserver(pwszText);
        }
        // The batch stays open until EndBatch after the line loop, so any way out of that loop has
        // to pass through there.
        Tavik_Overlay_Quad::BeginBatch();
    }
    const char16_t* pwszLine = pwszText;
    for (;;) {
        const LineSplit xSplit = FindLineSplit(pwszLine, fMaxWidth, fTextScale);
        // Empty text is a last line as well: the loop runs once without drawing, and y still moves
        // on by one line step.
        const bool bLastLine = *xSplit.m_pwszNext == 0;
        // A line step can be fractional, and each line starts from the rounded one before it: from
        // 10 with a step of 22.5 the lines stand at 10, 33 and 56.
        fY = RoundPixel(fY);

        float fLineX = fX;
        if ((uFormat & FORMAT_CENTRE_X) != 0) {
            fLineX += bInRectangle ? (fClipWidth - xSplit.m_fWidth) / 2.0f : -xSplit.m_fWidth / 2.0f;
        }
        if ((uFormat & FORMAT_RIGHT_ALIGN) != 0) {
            fLineX += bInRectangle ? fClipWidth - xSplit.m_fWidth : -xSplit.m_fWidth;
        }
        float fJustify = 0.0f;
        // Last lines and lines ended by a newline keep their natural spacing, and a single word
        // offers no gap to widen.
        if ((uFormat & FORMAT_JUSTIFY) != 0 && xSplit.m_iWordCount > 1 && !bLastLine &&
            xSplit.m_eKind != SPLIT_NEWLINE) {
            fJustify = fClipWidth - xSplit.m_fWidth;
        }

        // A line wholly above or below the clip is not walked, which also leaves the reported x
        // values alone. Its step is still added to y further down.
        if (!(fY > xClip.m_fBottom || fY + fLineHeight < xClip.m_fTop)) {
            float fPending = 0.0f;
            int32_t iWordsLeft = xSplit.m_iWordCount;
            bool bAfterWord = false;
            // Stops once the pen has passed the right edge, since nothing further along the line
            // could be seen.
            for (const char16_t* p = pwszLine; p < xSplit.m_pwszNext && !(fLineX > xClip.m_fRight); ++p) {
                const char16_t wc = *p;
                if (wc == u'\n') {
                    continue;
                }
                const Tavik_Font_Glyph* pxGlyph = pxFont->GetGlyphData(wc, uFormat, &pxPage);
                // Copied at once, because measuring and kerning look up glyphs of their own before
                // the next character comes round.
                const bool bProjectRender = s_bNextGlyphRequiresProjectRender;
                if (pxGlyph == nullptr) {
                    continue;
                }
                fLineX += fPending;
                if (wc == u' ') {
                    if (bAfterWord && fJustify > 0.0f) {
                        --iWordsLeft;
                        // After the decrement the count equals the gaps left, this one included.
                        // Ten spare pixels over four words give 3, then 7 / 2 rounded to 4, then
                        // the remaining 3. Truncating the last gap keeps the line from growing
                        // past the clip, and a trailing space gets 0 of any leftover fraction.
                        const float fGap = iWordsLeft > 1 ? RoundPixel(fJustify / static_cast<float>(iWordsLeft))
                                                          : std::trunc(fJustify);
                        fLineX += fGap;
                        fJustify -= fGap;
                    }
                    // Only the first space after a word is widened; more spaces in the same gap
                    // keep their plain width, so the word count and the gaps stay in step.
                    bAfterWord = false;
                } else {
                    bAfterWord = true;
                }
                fLineX = DrawCharacter(wc, pxGlyph, bProjectRender, fLineX);
                // Held back until the next glyph of this line is placed. The spacing towards the
                // next line's first character is therefore never added to the line's end.
                fPending = GetCharSpacing(wc, p[1], fTextScale);
            }
            if (xSplit.m_bHyphenate) {
                // The last character on the line, needed for its spacing to the hyphen.
                // FindLineSplit allowed for the same spacing when it worked out the width.
                const char16_t wcLast = xSplit.m_pwszNext > pwszLine ? xSplit.m_pwszNext[-1] : u' ';
                const Tavik_Font_Glyph* pxGlyph = pxFont->GetGlyphData(u'-', uFormat, &pxPage);
                const bool bProjectRender = s_bNextGlyphRequiresProjectRender;
                if (pxGlyph != nullptr) {
                    fLineX = DrawCharacter(u'-', pxGlyph, bProjectRender,
                                           fLineX + GetCharSpacing(wcLast, u'-', fTextScale));
                }
            }
            s_fLastPrintedXCoord = fLineX;
            // The last x belongs to the latest line walked, while this keeps the furthest right
            // that any of them reached.
            if (fLineX > s_fMaxPrintedXCoord) {
                s_fMaxPrintedXCoord = fLineX;
            }
        }
        fY += fLineStep;
        if (bLastLine) {
            break;
        }
        pwszLine = xSplit.m_pwszNext;
    }
    if (bDraw) {
        Tavik_Overlay_Quad::EndBatch();
        if (s_pfnPrintObserver != nullptr) {
            s_pfnPrintObserver(nullptr);
        }
    }
    if ((uFormat & FORMAT_BOTTOM_ALIGN) == 0) {
        // Points one line step below the start of the last line, which is where a following text
        // can begin.
        s_fLastPrintedYHeight = fY;
    }

    const float fW = static_cast<float>(Tavik_Viewport::Width);
    const float fH = static_cast<float>(Tavik_Viewport::Height);
    float fCamWidth = 0.0f;
    float fCamHeight = 0.0f;
    float fCamLeft = 0.0f;
    float fCamTop = 0.0f;
    if ((uFormat & FORMAT_CAMERA_RELATIVE) != 0 &&
        GetCurrentCameraViewport(&fCamWidth, &fCamHeight, &fCamLeft, &fCamTop)) {
        // Back into fractions of the camera's viewing area, the units the position came in.
        s_fLastPrintedYHeight = (s_fLastPrintedYHeight - fCamTop * fH) / (fCamHeight * fH);
        s_fLastPrintedXCoord = (s_fLastPrintedXCoord - fCamLeft * fW) / (fCamWidth * fW);
        s_fMaxPrintedXCoord = (s_fMaxPrintedXCoord - fCamLeft * fW) / (fCamWidth * fW);
    } else if ((uFormat & FORMAT_SCREEN_FRACTIONS) != 0) {
        s_fLastPrintedYHeight /= fH;
        s_fLastPrintedXCoord /= fW;
        s_fMaxPrintedXCoord /= fW;
    }
    return bDrewAny;
}

// Common path of the wide Print overloads. pxArgs must point to a started list, as it is read
// whenever the text is used as a format.
bool Tavik_Font_System::FormatAndPrint(const char16_t* pwszText, const Tavik_Bounding_Rectangle* pxRect, float fX,
                                       float fY, float fLineSpacing, float fScale, uint32_t uColour,
                                       uint32_t uFormat, va_list* pxArgs) {
    if (!s_bAnyFontHasLoaded || pwszText == nullptr) {
        return PrintedNothing(fX, fY);
    }
    // Language data is never a format: a translated text holding a conversion would otherwise read
    // arguments the caller never passed.
    if ((uFormat & FORMAT_FORMAT_STRING) == 0 || IsLanguageData(pwszText)) {
        // The text is passed on directly, without a copy, so kFormatBufferSize does not limit its
        // length.
        return PrintLongString(pwszText, pxRect, fX, fY, fLineSpacing, fScale, uColour, uFormat);
    }
    char16_t awcBuffer[kFormatBufferSize];
    va_list xArgs;
    // Formatting consumes a list, so it works on a copy and leaves the caller's own list for the
    // caller to end. Each va_copy needs its va_end.
    va_copy(xArgs, *pxArgs);
    Tavik_PrintfToBfr(awcBuffer, pwszText, xArgs, kFormatBufferSize, true);
    va_end(xArgs);
    return PrintLongString(awcBuffer, pxRect, fX, fY, fLineSpacing, fScale, uColour, uFormat);
}

// Narrow counterpart of FormatAndPrint: arguments are expanded first in narrow form, then the
// result is widened for PrintLongString. Both steps go through buffers of kFormatBufferSize
// characters.
bool Tavik_Font_System::PrintNarrow(const char* pszText, const Tavik_Bounding_Rectangle* pxRect, float fX, float fY,
                                    float fLineSpacing, float fScale, uint32_t uColour, uint32_t uFormat,
                                    va_list* pxArgs) {
    if (!s_bAnyFontHasLoaded || pszText == nullptr) {
        return PrintedNothing(fX, fY);
    }
    char acFormatted[kFormatBufferSize];
    const char* pszNarrow = pszText;
    // A null list is allowed and turns formatting off even when the format flag is set;
    // PrintShortString relies on this.
    if ((uFormat & FORMAT_FORMAT_STRING) != 0 && pxArgs != nullptr) {
        va_list xArgs;
        va_copy(xArgs, *pxArgs);
        Tavik_PrintfToBfr(acFormatted, pszText, xArgs, kFormatBufferSize, true);
        va_end(xArgs);
        pszNarrow = acFormatted;
    }
    char16_t awcWide[kFormatBufferSize];
    // The text goes in as the argument of a fixed format, so a percent sign in it is not read as a
    // conversion a second time.
    Tavik_PrintfToBfr(awcWide, u"%S", kFormatBufferSize, true, pszNarrow);
    return PrintLongString(awcWide, pxRect, fX, fY, fLineSpacing, fScale, uColour, uFormat);
}

// Prints at scale 1 with the plain line step and no rectangle, so the display rectangle is the
// clip.
bool Tavik_Font_System::Print(float fX, float fY, uint32_t uColour, uint32_t uFormat, const char16_t* pwszText, ...) {
    va_list xArgs;
    va_start(xArgs, pwszText);
    // The result is kept in a local so that va_end runs before the return; the other overloads do
    // the same.
    const bool bResult = FormatAndPrint(pwszText, nullptr, fX, fY, 1.0f, 1.0f, uColour, uFormat, &xArgs);
    va_end(xArgs);
    return bResult;
}

bool Tavik_Font_System::Print(float fX, float fY, float fScale, uint32_t uColour, uint32_t uFormat,
                              const char16_t* pwszText, ...) {
    va_list xArgs;
    va_start(xArgs, pwszText);
    const bool bResult = FormatAndPrint(pwszText, nullptr, fX, fY, 1.0f, fScale, uColour, uFormat, &xArgs);
    va_end(xArgs);
    return bResult;
}

// Takes narrow text and goes through PrintNarrow, which widens it before layout.
bool Tavik_Font_System::Print(float fX, float fY, float fScale, uint32_t uColour, uint32_t uFormat,
                              const char* pszText, ...) {
    va_list xArgs;
    va_start(xArgs, pszText);
    const bool bResult = PrintNarrow(pszText, nullptr, fX, fY, 1.0f, fScale, uColour, uFormat, &xArgs);
    va_end(xArgs);
    return bResult;
}

bool Tavik_Font_System::Print(const Tavik_Bounding_Rectangle* pxRect, float fX, float fY, float fLineSpacing,
                              float fScale, uint32_t uColour, uint32_t uFormat, const char16_t* pwszText, ...) {
    va_list xArgs;
    va_start(xArgs, pwszText);
    const bool bResult = FormatAndPrint(pwszText, pxRect, fX, fY, fLineSpacing, fScale, uColour, uFormat, &xArgs);
    va_end(xArgs);
    return bResult;
}

bool Tavik_Font_System::PrintShortString(const char* pszText, const Tavik_Bounding_Rectangle* pxRect, float fX,
                                         float fY, float fLineSpacing, float fScale, uint32_t uColour,
                                         uint32_t uFormat) {
    // The text is only widened: without arguments it is never a format.
    return PrintNarrow(pszText, pxRect, fX, fY, fLineSpacing, fScale, uColour, uFormat, nullptr);
}
