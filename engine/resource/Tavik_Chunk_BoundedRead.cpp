#include "engine/resource/Tavik_Chunk_BoundedRead.h"

#include "engine/resource/Tavik_Chunk_Stream.h"

bool Tavik_ChunkHasBytes(const Tavik_Chunk_Stream& xStream, uint32_t uBytes) {
    return !xStream.IsInError() && xStream.GetChunkBytesLeft() >= uBytes;
}

bool Tavik_ReadChunkU32(Tavik_Chunk_Stream& xStream, uint32_t& uValue) {
    uValue = 0;
    return Tavik_ChunkHasBytes(xStream, 4) && xStream.ReadU32(uValue);
}

bool Tavik_ReadChunkString(Tavik_Chunk_Stream& xStream, char* pBuffer, uint32_t uCapacity, bool* pbIsNull) {
    if (pbIsNull != nullptr) {
        *pbIsNull = false;
    }
    if (pBuffer == nullptr || uCapacity == 0) {
        return false;
    }
    return xStream.ReadStringWithinChunk(pBuffer, uCapacity, pbIsNull);
}
