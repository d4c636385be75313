// Host stand-in for the OS's built-in (ROM) font: a fixed-width bitmap font of our own design, loaded
// into memory the caller provides. Every printable ASCII character has a glyph in an 8 x 16 cell; the
// cells lie 16 to a row on one 128 x 128 intensity sheet (I8 texels, tiled as the sampler reads them).
// Characters the font lacks, and the double-byte characters of the Shift-JIS form, draw as a hollow
// box.
#pragma once

#include <cstdint>

#include "console/graphics.h"

namespace console::romfont {

enum Encoding : uint16_t {
    kEncodingAnsi = 0,
    kEncodingSjis = 1,
};

// The memory the caller provides for the font of each encoding.
constexpr uint32_t kAnsiFontSize = 131360;
constexpr uint32_t kSjisFontSize = 1183488;

// The loaded font's header, at the start of the caller's memory; the sheet follows it.
struct FontHeader {
    uint16_t fontType = kEncodingAnsi;
    uint16_t firstChar = 0;
    uint16_t lastChar = 0;
    uint16_t invalidChar = 0;  // the character drawn for those the font lacks
    uint16_t ascent = 0;       // pixels above the baseline
    uint16_t descent = 0;      // pixels below it
    uint16_t width = 0;        // the widest character
    uint16_t leading = 0;      // pixels from one baseline to the next
    uint16_t cellWidth = 0;
    uint16_t cellHeight = 0;
    uint32_t sheetSize = 0;  // bytes of the sheet
    gfx::TexelFormat sheetFormat = gfx::TexelFormat::I8;
    uint16_t sheetColumns = 0;  // cells per row
    uint16_t sheetRows = 0;
    uint16_t sheetWidth = 0;  // texels
    uint16_t sheetHeight = 0;
    uint32_t sheetOffset = 0;  // bytes from the header's start to the sheet
};

// The encoding of the font the console carries: Shift-JIS on a Japanese console, else ANSI.
Encoding GetFontEncoding();

// Loads the font of the console's encoding into the buffer and returns its header; null when the
// buffer is null or smaller than that encoding's size.
FontHeader* Load(void* buffer, uint32_t size);

// The glyph of the character the text starts with: its sheet, the cell's top-left texel (s, t) in the
// sheet and the character's width in pixels at cell size. Returns the text after the character (a
// Shift-JIS double-byte character takes two bytes). A null or empty text is returned as it is.
const char* GetFontTexture(const FontHeader* font, const char* text, const void** sheet, int32_t* s, int32_t* t,
                           int32_t* width);

// The sheet of a loaded font.
const uint8_t* GetSheet(const FontHeader* font);

}  // namespace console::romfont
