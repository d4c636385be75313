/*
 * Supplies the cursor's stream queries and its 16-bit read, which checks the chunk's remaining
 * bytes before touching the stream.
 */
#include "engine/resource/Tavik_Chunk_FieldCursor.h"

#include "engine/resource/Tavik_Chunk_Stream.h"

uint32_t Tavik_Chunk_FieldCursor::BytesLeft() const { return m_rxStream.GetChunkBytesLeft(); }

bool Tavik_Chunk_FieldCursor::IsInError() const { return m_bError || m_rxStream.IsInError(); }

bool Tavik_Chunk_FieldCursor::ReadU16(uint16_t& value) {
    return !m_bError && Take(BytesLeft() >= 2 && m_rxStream.ReadU16(value));
}
