// The console's built-in (ROM) font: plain 8-bit text drawn before the game's own font exists and on
// screens that must work whatever state the game is in (the disc-error screen). The font is loaded
// into the second memory bank at start-up; strings are drawn straight through the graphics library,
// one textured quad per character, in the font's own colour.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Wii_ROMFont {
public:
    // Vertex format slot the ROM font declares for its quads (position 3 x s16 with 4 fraction bits,
    // texture coordinate 2 x s16 texels).
    static constexpr uint8_t kVertexFormat = 7;

    // Loads the font of the console's encoding; stops the program when that cannot be done.
    static void Initialise();
    // Character size and extra spacing in whole pixels.
    static void SetSize(int16_t sSize, int16_t sSpace);
    // Draws 8-bit text with its first character's left edge at x and its baseline at y, at depth z;
    // returns the width drawn in whole pixels, rounded up. Nothing is drawn (0) while the graphics back
    // end cannot draw or before the font is loaded.
    static uint32_t RenderString(int32_t iX, int32_t iY, int32_t iZ, const char* pszText);
    // One character quad: position in sixteenths of a pixel, (s, t) the cell's texel in its sheet.
    static void DrawFontChar(int32_t iX, int32_t iY, int32_t iZ, int32_t iS, int32_t iT);

    static void* s_pxFontData;
    static int16_t s_sFontSize;   // sixteenths of a pixel
    static int16_t s_sFontSpace;  // sixteenths of a pixel
    static const void* s_pvLastSheet;
};
