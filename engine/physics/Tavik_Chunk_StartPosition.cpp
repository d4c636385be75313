#include "engine/physics/Tavik_Chunk_StartPosition.h"

#include <bit>

#include "engine/physics/Tavik_Environment_System.h"
#include "engine/resource/Tavik_Chunk_BoundedRead.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace {

float HeaderFloat(const Tavik_Chunk_Header& xHeader, uint32_t uExtraWord) {
    return std::bit_cast<float>(xHeader.GetExtraWord(uExtraWord));
}

}  // namespace

bool Tavik_Chunk_StartPosition::Process(Tavik_Chunk_Stream& xStream) const {
    Tavik_Environment* const pxEnvironment = Tavik_Environment_System::s_pxCurrentEnvironment;
    const uint32_t uVersion = m_xHeader.GetVersion();
    // A newer version reads like the newest known one: its later fields are not ours to know.
    if (pxEnvironment == nullptr) {
        return false;
    }
    uint32_t uSlot = 0;
    if (uVersion >= 2 && !Tavik_ReadChunkU32(xStream, uSlot)) {
        return false;
    }
    uint32_t uValue = 0;
    if (uVersion >= 3 && !Tavik_ReadChunkU32(xStream, uValue)) {
        return false;
    }
    if (uSlot >= kMaxSlots) {
        return false;
    }
    Tavik_Matrix_3x3 xOrientation;
    for (uint32_t uRow = 0; uRow < 3; ++uRow) {
        for (uint32_t uColumn = 0; uColumn < 3; ++uColumn) {
            xOrientation.m[uRow][uColumn] = HeaderFloat(m_xHeader, uRow * 3 + uColumn);
        }
    }
    const Tavik_Vector_3 xPosition(HeaderFloat(m_xHeader, 9), HeaderFloat(m_xHeader, 10), HeaderFloat(m_xHeader, 11));
    // Players start here, facing this way: a place that is not a number is malformed, and leaves the
    // slots as they were.
    if (!xPosition.IsFinite() || !xOrientation.IsFinite()) {
        return false;
    }
    const int32_t iSlot = static_cast<int32_t>(uSlot);
    if (iSlot >= pxEnvironment->GetNumStartPositions()) {
        // A slot beyond the array starts a new array of defaults: the slots read so far are dropped.
        // Levels store their start positions highest slot first, so the first chunk makes the array
        // whole and the others fill it.
        pxEnvironment->ResizeStartPositions(0);
        if (!pxEnvironment->ResizeStartPositions(iSlot + 1)) {
            return false;
        }
    }
    Tavik_Environment_StartPosition& xStart = *pxEnvironment->GetStartPositionRecord(iSlot);
    xStart.m_xOrientation = xOrientation;
    xStart.m_xPosition = xPosition;
    // Older files carry no value: the slot keeps the one it had.
    if (uVersion >= 3) {
        xStart.m_uValue = uValue;
    }
    return true;
}
