/*
 * Puts a test of the chunk's remaining bytes in front of stream reads, so a refusal comes before
 * the stream moves. The fixed-size reads pass their byte count to Tavik_ChunkHasBytes and, through
 * the short-circuit of &&, touch the stream only when it agrees. A string's length is not known
 * ahead, so the string reads leave the bounding to ReadStringWithinChunk.
 */
#include "engine/resource/Tavik_Chunk_BoundedRead.h"

#include <cstring>

#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_StoredString.h"
#include "engine/core/Tavik_String.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

bool Tavik_ChunkHasBytes(const Tavik_Chunk_Stream& xStream, uint32_t uBytes, Tavik_OutsideChunk eOutside) {
    if (xStream.IsInError()) {
        return false;
    }
    // A negative chunk end means that no chunk is being read.
    if (xStream.GetChunkEnd() < 0 && eOutside == Tavik_OutsideChunk::STREAM) {
        return true;  // the stream's own end bounds the read
    }
    // Asking for exactly what is left passes: 4 bytes left allow a 4-byte read, 3 do not.
    return xStream.GetChunkBytesLeft() >= uBytes;
}

bool Tavik_ReadChunkU32(Tavik_Chunk_Stream& xStream, uint32_t& uValue, Tavik_OutsideChunk eOutside) {
    // Set first, because a refused read never reaches ReadU32 to give the caller a value.
    uValue = 0;
    return Tavik_ChunkHasBytes(xStream, 4, eOutside) && xStream.ReadU32(uValue);
}

bool Tavik_ReadChunkS32(Tavik_Chunk_Stream& xStream, int32_t& iValue, Tavik_OutsideChunk eOutside) {
    iValue = 0;
    return Tavik_ChunkHasBytes(xStream, 4, eOutside) && xStream.ReadS32(iValue);
}

bool Tavik_ReadChunkU8(Tavik_Chunk_Stream& xStream, uint8_t& ucValue) {
    ucValue = 0;
    return Tavik_ChunkHasBytes(xStream, 1) && xStream.ReadU8(ucValue);
}

bool Tavik_ReadChunkFloat(Tavik_Chunk_Stream& xStream, float& fValue, Tavik_OutsideChunk eOutside) {
    fValue = 0.0f;
    return Tavik_ChunkHasBytes(xStream, 4, eOutside) && xStream.ReadFloat(fValue);
}

bool Tavik_SkipChunkBytes(Tavik_Chunk_Stream& xStream, uint32_t uBytes, Tavik_OutsideChunk eOutside) {
    return Tavik_ChunkHasBytes(xStream, uBytes, eOutside) && xStream.SkipData(uBytes);
}

// Unlike the number reads, this and the next two clear nothing: when the bytes are missing, the
// caller's value stays as it was.
bool Tavik_ReadChunkVector3(Tavik_Chunk_Stream& xStream, Tavik_Vector_3& xValue) {
    return Tavik_ChunkHasBytes(xStream, 12) && xStream.ReadVector3(xValue);
}

bool Tavik_ReadChunkQuat(Tavik_Chunk_Stream& xStream, Tavik_Quat& xValue) {
    return Tavik_ChunkHasBytes(xStream, 16) && xStream.ReadQuat(xValue);
}

bool Tavik_ReadChunkBoundingBox(Tavik_Chunk_Stream& xStream, Tavik_Bounding_Box& xValue) {
    return Tavik_ChunkHasBytes(xStream, 24) && xStream.ReadBoundingBox(xValue);
}

bool Tavik_ReadChunkString(Tavik_Chunk_Stream& xStream, char* pBuffer, uint32_t uCapacity, bool* pbIsNull) {
    if (pbIsNull != nullptr) {
        *pbIsNull = false;
    }
    // Refused before the stream is touched; pbIsNull has already been reset.
    if (pBuffer == nullptr || uCapacity == 0) {
        return false;
    }
    return xStream.ReadStringWithinChunk(pBuffer, uCapacity, pbIsNull);
}

bool Tavik_ReadChunkStoredString(Tavik_Chunk_Stream& xStream, Tavik_String& value, Tavik_OutsideChunk eOutside) {
    value.Clear();
    if (xStream.IsInError() || (xStream.GetChunkEnd() < 0 && eOutside == Tavik_OutsideChunk::REFUSE)) {
        return false;
    }
    // One group more than the longest stored string, so that a longer one shows up as cut. A read that
    // succeeds always leaves its text ended by a NUL, so the buffer needs no clearing first.
    char buffer[Tavik_StoredString::kMaxStoredBytes + 4];
    bool isNull = false;
    if (!xStream.ReadStringWithinChunk(buffer, sizeof(buffer), &isNull)) {
        return false;
    }
    // Tested before the length, so the null form succeeds with value as Clear left it.
    if (isNull) {
        return true;
    }
    const size_t length = std::strlen(buffer);
    // The stored limit counts the NUL: were it 16, the buffer would hold 20 bytes, 15 characters
    // would pass and 16 would be refused. The stream has already passed the text by then.
    if (length >= Tavik_StoredString::kMaxStoredBytes) {
        return false;
    }
    return value.Set(buffer, static_cast<uint32_t>(length));
}
