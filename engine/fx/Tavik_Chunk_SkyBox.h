// SKYB: the level's sky. Header words: the sky colour (three floats). Version 1 empties every texture
// slot and turns nothing. Other versions: the turn about the y axis, texture names (6 in version 2, 7
// in versions 3 and 4, 8 in versions 5 to 10, none otherwise; before version 6 the third and fourth
// swap places), the cloud switch (a flags word from version 6, a plain word in versions 4 and 5), the
// sky objects from version 7, their colour from version 8 and a dropped name from version 10.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_SkyBox {
public:
    static constexpr uint32_t FLAG_DRAW_CLOUDS = 0x1;
    static constexpr uint32_t FLAG_BACK_IS_FRONT_UPSIDE_DOWN = 0x2;
    static constexpr uint32_t FLAG_RIGHT_IS_LEFT_UPSIDE_DOWN = 0x4;
    // Position, orientation, shape hash and animation hash: the least a sky object takes.
    static constexpr uint32_t MIN_OBJECT_SIZE = 56;

    explicit Tavik_Chunk_SkyBox(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    // The chunk is read whole before the sky changes: a malformed one (short data, a name without its
    // end, more objects than the chunk can hold) returns false and leaves the sky as it was.
    bool Process(Tavik_Chunk_Stream& xStream);

    // The number of texture names a version carries.
    static uint32_t GetNumTextureNames(uint32_t uVersion);

private:
    const Tavik_Chunk_Header& m_xHeader;
};
