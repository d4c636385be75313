/*
 * Copies a shape's body into temporary memory, reads the id from its first word and lets the shape
 * registry build the shape from the rest. The block is held only for this call and goes back
 * whether or not a shape was made.
 */
#include "engine/render/Tavik_Chunk_Shape.h"

#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_ResourceAllocator.h"
#include "engine/render/Tavik_Shape_System.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

bool Tavik_Chunk_Shape::Process(Tavik_Chunk_Stream& xStream) {
    // The body is what the chunk's size gives beyond the header, and never more than is left of it.
    const uint32_t uHeaderSize = m_xHeader.GetHeaderSize();
    // A size smaller than the header would wrap round in the subtraction, so it counts as an empty
    // body and is refused below.
    const uint32_t uSize = m_xHeader.GetSize() > uHeaderSize ? m_xHeader.GetSize() - uHeaderSize : 0u;
    if (uSize < 4 || uSize > xStream.GetChunkBytesLeft()) {
        return false;
    }
    Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_TEMPORARY);
    // Rounded up to a multiple of 4: a body of 13 bytes asks for 16, though only 13 are read.
    auto* pBlock = static_cast<uint8_t*>(Tavik_ChunkLoading_System::Platform_GetTempChunkMemory((uSize + 3u) & ~3u));
    Tavik_ResourceAllocator::PopResource();
    if (pBlock == nullptr) {
        return false;
    }
    bool bMade = false;
    if (xStream.ReadData(pBlock, uSize)) {
        const uint32_t uShapeID = Tavik_BigEndian::ReadU32(pBlock);
        Tavik_Chunk_Memory_Stream xPayload(pBlock, uSize);
        // The id was taken straight from the block, so the payload has to start behind it.
        xPayload.SkipData(4);
        bMade = Tavik_Shape_System::s_xHandler.NewShape(uShapeID, xPayload) != nullptr;
    }
    Tavik_ChunkLoading_System::Platform_ReturnTempChunkMemory(pBlock);
    return bMade;
}
