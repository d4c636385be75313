// The cursor a field list is read through from a chunk stream when a record must not read past its
// chunk: every read is bounded by the chunk (outside a chunk, as the bound given says), and a refused
// read latches this cursor's own error without touching the stream, so the loader can still skip the
// chunk and go on with the file.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_String.h"
#include "engine/resource/Tavik_Chunk_BoundedRead.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_FieldCursor {
public:
    Tavik_Chunk_FieldCursor(Tavik_Chunk_Stream& stream, Tavik_OutsideChunk outside)
        : m_rxStream(stream), m_eOutside(outside) {}

    // After a refused read nothing more is taken from the stream.
    bool ReadU32(uint32_t& value) { return !m_bError && Take(Tavik_ReadChunkU32(m_rxStream, value, m_eOutside)); }
    bool ReadS32(int32_t& value) { return !m_bError && Take(Tavik_ReadChunkS32(m_rxStream, value, m_eOutside)); }
    bool ReadU16(uint16_t& value);
    bool ReadFloat(float& value) { return !m_bError && Take(Tavik_ReadChunkFloat(m_rxStream, value, m_eOutside)); }
    bool Skip(uint32_t bytes) { return !m_bError && Take(Tavik_SkipChunkBytes(m_rxStream, bytes, m_eOutside)); }
    // A stored string, ending within the chunk and within the longest stored length.
    bool ReadString(Tavik_String& value) {
        return !m_bError && Take(Tavik_ReadChunkStoredString(m_rxStream, value, m_eOutside));
    }

    // What the chunk still holds (0 outside one).
    uint32_t BytesLeft() const;
    bool IsInError() const;
    void SetError() { m_bError = true; }

private:
    bool Take(bool read) {
        m_bError = !read;
        return read;
    }

    Tavik_Chunk_Stream& m_rxStream;
    Tavik_OutsideChunk m_eOutside;
    bool m_bError = false;
};
