// FONT: one bitmap font. Body: the font file's name (100 bytes), the line height, the page count, then
// per page its texture name (100 bytes), two words, the first and last character, the texture's width
// and height, the glyph count and that many 16-byte glyph records.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_Font {
public:
    static constexpr uint32_t HEADER_SIZE = 16;
    static constexpr uint32_t VERSION = 3;
    static constexpr uint32_t NAME_SIZE = 100;
    static constexpr uint32_t PAGE_HEADER_SIZE = 124;
    static constexpr uint32_t GLYPH_SIZE = 16;
    // The tallest line a font may give, in pixels: a glyph is one line high on its page, and no page's
    // texture is taller than this.
    static constexpr float MAX_HEIGHT = 1024.0f;

    explicit Tavik_Chunk_Font(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    // Version 3 only. The first font loaded is kept; a later one is read and dropped. Pages without
    // glyphs are left out. A line height that is not a number from 0 to MAX_HEIGHT refuses the chunk.
    bool Process(Tavik_Chunk_Stream& xStream);

    // The texture index of a page's texture: the registered texture of that name (its extension aside),
    // else the texture newly registered under the current reset group; -1 when it cannot be.
    static int32_t FindOrAddTexture(const char* pszTextureName);

private:
    const Tavik_Chunk_Header& m_xHeader;
};
