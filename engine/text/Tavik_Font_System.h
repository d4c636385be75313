// The font system: holds the loaded bitmap font, measures characters and strings, draws glyphs as
// overlay quads (with drop shadows and clipping), and lays out and prints whole texts: alignment,
// word wrap with hyphenation and the Japanese break rules, justification and inline scale.
#pragma once

#include "engine/core/Tavik_Base.h"

#include <cstdarg>

#include "engine/core/Tavik_Bounding_Rectangle.h"
#include "engine/text/Tavik_Font.h"

class Tavik_Font_System {
public:
    // Print format flags.
    static constexpr uint32_t FORMAT_SCREEN_FRACTIONS = 0x0001;
    static constexpr uint32_t FORMAT_CENTRE_X = 0x0004;
    static constexpr uint32_t FORMAT_RIGHT_ALIGN = 0x0008;
    static constexpr uint32_t FORMAT_CAMERA_RELATIVE = 0x0010;
    static constexpr uint32_t FORMAT_BOTTOM_ALIGN = 0x0020;
    static constexpr uint32_t FORMAT_CENTRE_Y = 0x0040;
    static constexpr uint32_t FORMAT_WORD_WRAP = 0x0080;
    static constexpr uint32_t FORMAT_IN_RECTANGLE = 0x0100;
    static constexpr uint32_t FORMAT_UPPERCASE = 0x0200;
    static constexpr uint32_t FORMAT_MEASURE_ONLY = 0x0400;
    static constexpr uint32_t FORMAT_JUSTIFY = 0x0800;
    static constexpr uint32_t FORMAT_FORMAT_STRING = 0x1000;
    static constexpr uint32_t FORMAT_SHADOW = 0x2000;
    static constexpr uint32_t FORMAT_LIGHT_SHADOW = 0x4000;

    // Characters inside texts.
    static constexpr char16_t kInlineScaleMarker = 0xE000;
    static constexpr char16_t kFirstColourCode = 0xE8A0;
    static constexpr char16_t kLastColourCode = 0xE8AA;
    static constexpr char16_t kFirstProjectGlyph = 0xE800;

    static constexpr uint32_t kNumFontSlots = 1;
    // Room for a formatted text, terminator included.
    static constexpr uint32_t kFormatBufferSize = 255;

    // ---- Life cycle and the font store -------------------------------------------------------------
    static void Initialise();
    // Frees the font and clears s_bAnyFontHasLoaded.
    static void Shutdown();
    // Puts the font into the slot when it is empty and makes it current; false when the slot is taken
    // (the caller keeps and frees the font).
    static bool StoreFontDetails(Tavik_Font* pxFont);
    // Attaches kerning words (allocated with new[]) to the current font; without a font they are freed.
    static bool StoreKerningData(uint16_t* puWords, uint32_t uNumWords);
    // An id of -1 or of an empty slot selects font 0.
    static void SetFont(int32_t iFontID);
    static void SetFontScale(int32_t iFontID, float fScale);
    // 0 when the loaded font's name equals the name ignoring case, else -1.
    static int32_t GetFontHandle(const char* pszName);
    static Tavik_Font* GetCurrentFont();
    // The current font's line height at its scale (times the platform's vertical factor when
    // s_bUsePlatformYScaleFactor is set); 0 without a font.
    static float GetFontHeight();
    static float GetPlatformYScaleFactor() { return 1.0f; }

    // ---- Measuring -----------------------------------------------------------------------------------
    // The width of one character at the scale, times the font's scale.
    static float GetWidthOfChar(char16_t wcCharacter, float fScale);
    // Kerning (at the scale) plus the game's extra spacing between two characters.
    static float GetCharSpacing(char16_t wcLeft, char16_t wcRight, float fScale);
    // The widest line of at most uCount characters.
    static float GetWidthOfString(const char16_t* pwszText, float fScale, uint32_t uCount = UINT32_MAX);
    static float GetWidthOfString(const char* pszText, float fScale, uint32_t uCount = UINT32_MAX);

    // ---- Drawing one glyph ----------------------------------------------------------------------------
    // Draws the glyph as an overlay quad at (x, y), cut to the clip rectangle (the whole display when
    // null), with a drop shadow when the current format asks for one. Returns whether it drew.
    static bool PrintChar(const Tavik_Bounding_Rectangle* pxClip, float fX, float fY, float fScale, uint32_t uColour,
                          const Tavik_Font_Glyph* pxGlyph, const Tavik_Font_GlyphPage* pxPage);

    // ---- Printing texts --------------------------------------------------------------------------------
    // Lays out and prints a text; returns whether any character was drawn. The rectangle may be null.
    static bool PrintLongString(const char16_t* pwszText, const Tavik_Bounding_Rectangle* pxRect, float fX, float fY,
                                float fLineSpacing, float fScale, uint32_t uColour, uint32_t uFormat);
    // With FORMAT_FORMAT_STRING the text is formatted with the arguments first. Texts that belong to the
    // loaded language data are never used as formats: they are printed as they stand.
    static bool Print(float fX, float fY, uint32_t uColour, uint32_t uFormat, const char16_t* pwszText, ...);
    static bool Print(float fX, float fY, float fScale, uint32_t uColour, uint32_t uFormat, const char16_t* pwszText,
                      ...);
    static bool Print(float fX, float fY, float fScale, uint32_t uColour, uint32_t uFormat, const char* pszText, ...);
    static bool Print(const Tavik_Bounding_Rectangle* pxRect, float fX, float fY, float fLineSpacing, float fScale,
                      uint32_t uColour, uint32_t uFormat, const char16_t* pwszText, ...);
    static bool PrintShortString(const char* pszText, const Tavik_Bounding_Rectangle* pxRect, float fX, float fY,
                                 float fLineSpacing, float fScale, uint32_t uColour, uint32_t uFormat);

    // The height of a text in pixels, its first line fFirstLineHeight high and each further one fLineStep.
    static float GetTextHeight(const char16_t* pwszText, uint32_t uFormat, float fFirstLineHeight, float fWidth,
                               float fScale, float fLineStep);
    // The height the text takes printed into the rectangle, in the units of the format.
    static float GetHeightOfText(const char16_t* pwszText, const Tavik_Bounding_Rectangle* pxRect,
                                 float fLineSpacing, float fScale, uint32_t uFormat);
    // Finds where the line starting at the text ends and returns the start of the next line. Glyph
    // widths are taken at fScale as it is (the caller includes the font's scale).
    static const char16_t* FindSplitPoint_Unscaled(const char16_t* pwszText, float fMaxWidth, float fScale,
                                                   float* pfWidth, int32_t* piWordCount, bool* pbHyphenate);
    // The clip rectangle and the position in pixels.
    static void GetPixelClipRectAndScaleOffsets(Tavik_Bounding_Rectangle* pxClip, float* pfX, float* pfY,
                                                const Tavik_Bounding_Rectangle* pxRect, uint32_t uFormat);
    // The scale factor of a text that begins with the inline marker U+E000; 1.0 otherwise.
    static float GetInlinedScaleFactor(const char16_t* pwszText);

    // ---- Game hooks -------------------------------------------------------------------------------------
    static void Project_Initialise();
    // A glyph the game supplies for a character (button icons, colour codes), or null. Sets
    // s_bNextGlyphRequiresProjectRender when the game must draw it.
    static const Tavik_Font_Glyph* Project_GetGlyphData(char16_t wcCharacter, uint32_t uFormatFlags,
                                                        const Tavik_Font_GlyphPage** ppxPage);
    static float Project_GetWidthOfChar(char16_t wcCharacter, float fScale);
    static float Project_GetCharSpacing(char16_t wcLeft, char16_t wcRight, float fScale);
    // Draws a character the game supplied a glyph for; the scale excludes the font's scale.
    static bool Project_PrintChar(const Tavik_Bounding_Rectangle* pxClip, float fX, float fY, float fScale,
                                  uint32_t uColour, char16_t wcCharacter);
    static char16_t Project_GetUnsupportedGlyphReplacementCharacter(char16_t wcCharacter);

    // ---- State -------------------------------------------------------------------------------------------
    static Tavik_Font* s_apxFontStorage[kNumFontSlots];
    static int32_t s_iCurrentFontID;
    static bool s_bAnyFontHasLoaded;
    static uint32_t s_uCharacterColour;  // ARGB
    static uint32_t s_uStringColour;     // ARGB
    static uint32_t s_uCharacterFormat;
    static float s_fShadowOffsetX;
    static float s_fShadowOffsetY;
    static bool s_bUsePlatformYScaleFactor;
    static int32_t s_eTranslucencyMode;
    static float s_fPixelSpacing;
    static bool s_bNextGlyphRequiresProjectRender;
    static float s_fLastPrintedYHeight;
    static float s_fLastPrintedXCoord;
    static float s_fMaxPrintedXCoord;

    // Tests of the code that prints watch every text it draws through this (null: nobody): called with
    // the text before its first glyph is drawn and with null after its last, so that each glyph quad
    // drawn in between is known to belong to that text.
    using PrintObserver = void (*)(const char16_t* pwszText);
    static PrintObserver s_pfnPrintObserver;

private:
    // How a line found by the splitter ends.
    enum SplitKind : int32_t {
        SPLIT_NEWLINE = 0,
        SPLIT_SPACE = 1,
        SPLIT_HYPHEN_CHARACTER = 2,
        SPLIT_INSIDE_WORD = 3,  // hyphenated, outside Japanese
        SPLIT_FIRST_CHARACTER = 4,
        SPLIT_END_OF_TEXT = 5,
    };
    struct LineSplit {
        const char16_t* m_pwszNext = nullptr;  // the start of the next line
        float m_fWidth = 0.0f;
        int32_t m_iWordCount = 0;
        bool m_bHyphenate = false;
        SplitKind m_eKind = SPLIT_END_OF_TEXT;
    };
    static LineSplit FindLineSplit(const char16_t* pwszText, float fMaxWidth, float fScale);
    // Width of a character at the scale as given (no font scale).
    static float GetWidthOfCharUnscaled(char16_t wcCharacter, float fScale);
    static float GetVerticalFactor();
    // Sets the last print's results to the given position and returns false.
    static bool PrintedNothing(float fX, float fY);
    static bool FormatAndPrint(const char16_t* pwszText, const Tavik_Bounding_Rectangle* pxRect, float fX, float fY,
                               float fLineSpacing, float fScale, uint32_t uColour, uint32_t uFormat, va_list* pxArgs);
    static bool PrintNarrow(const char* pszText, const Tavik_Bounding_Rectangle* pxRect, float fX, float fY,
                            float fLineSpacing, float fScale, uint32_t uColour, uint32_t uFormat, va_list* pxArgs);
};
