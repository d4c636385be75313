// krtv: one vehicle track (versions 0 to 2): its points, names, orientations and per-point values.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class KX_Chunk_VehicleTrack {
public:
    explicit KX_Chunk_VehicleTrack(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    bool Process(Tavik_Chunk_Stream& xStream);

private:
    const Tavik_Chunk_Header& m_xHeader;
};
