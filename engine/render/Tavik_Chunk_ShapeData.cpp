/*
 * Reads a shape's id, flags and optional box, and passes them to the shape registry only once the
 * reads have succeeded.
 */
#include "engine/render/Tavik_Chunk_ShapeData.h"

#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/render/Tavik_Shape_System.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

bool Tavik_Chunk_ShapeData::Process(Tavik_Chunk_Stream& xStream) {
    uint32_t uShapeID = 0;
    uint32_t uFlags = 0;
    if (xStream.GetChunkBytesLeft() < 8 || !xStream.ReadU32(uShapeID) || !xStream.ReadU32(uFlags)) {
        return false;
    }
    Tavik_Bounding_Box xBox;
    const bool bHasBox = (uFlags & Tavik_Shape::DATA_HAS_BOX) != 0;
    if (bHasBox && (xStream.GetChunkBytesLeft() < BOX_SIZE || !xStream.ReadBoundingBox(xBox))) {
        return false;
    }
    // A null pointer stands for a chunk without a box, so an unread xBox is not passed on.
    Tavik_Shape_System::s_xHandler.SetShapeData(uShapeID, uFlags, bHasBox ? &xBox : nullptr);
    return true;
}
