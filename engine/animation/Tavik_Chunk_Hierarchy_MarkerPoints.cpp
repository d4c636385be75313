/*
 * Reads a skin's marker points from a chunk stream and hangs them on that skin. Process finds the
 * skin by the name that opens the chunk, takes the marker count from the header's extra word 0 and
 * has ReadMarker fill one array element at a time. The array reaches the skin only once it is
 * complete, so a refused chunk leaves the skin as it was. The skin must therefore be registered
 * before its markers are processed.
 */
#include "engine/animation/Tavik_Chunk_Hierarchy_MarkerPoints.h"

#include <new>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Chunk_HierarchyRead.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_ResourceAllocator.h"
#include "engine/resource/Tavik_Chunk_BoundedRead.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace {

// Position, orientation, bone index and at least the 4 bytes of an empty name.
constexpr uint32_t MIN_MARKER_BYTES = 12 + 36 + 4 + 4;
constexpr int32_t kNoBone = -1;

bool ReadMarker(Tavik_Chunk_Stream& xStream, int32_t iNumBones, Tavik_Hierarchy_Marker_Point& xMarker) {
    if (!Tavik_ReadChunkVector3(xStream, xMarker.m_xPos)) {
        return false;
    }
    for (int iRow = 0; iRow < 3; ++iRow) {
        for (int iColumn = 0; iColumn < 3; ++iColumn) {
            if (!Tavik_ReadChunkFloat(xStream, xMarker.m_xOri.m[iRow][iColumn])) {
                return false;
            }
        }
    }
    char acName[TAVIK_HIERARCHY_NAME_CAPACITY];
    if (!Tavik_ReadChunkS32(xStream, xMarker.m_iBoneIndex) ||
        !Tavik_HierarchyChunk_ReadName(xStream, acName)) {
        return false;
    }
    // A marker is placed through its bone's evaluated entry, so the bone must be one of the skin's; -1
    // is a marker on no bone, placed in the instance's own space.
    if (xMarker.m_iBoneIndex < kNoBone || xMarker.m_iBoneIndex >= iNumBones) {
        return false;
    }
    // The hash is taken from the name as read; a name the marker cannot store fails the whole
    // chunk.
    xMarker.m_uNameHash = Tavik_GetHashID(acName);
    return xMarker.m_xName.Set(acName);
}

}  // namespace

bool Tavik_Chunk_Hierarchy_MarkerPoints::Process(Tavik_Chunk_Stream& xStream) {
    char acSkinName[TAVIK_HIERARCHY_NAME_CAPACITY];
    if (!Tavik_HierarchyChunk_ReadName(xStream, acSkinName)) {
        return false;
    }
    Tavik_Hierarchy_Skin* const pxSkin = Tavik_Animation_System::s_xHandler.GetSkin(acSkinName);
    if (pxSkin == nullptr || pxSkin->m_pxMarkers != nullptr || pxSkin->m_iNumMarkers != 0) {
        return false;
    }
    const uint32_t uCount = m_xHeader.GetExtraWord(0);
    // The count ends up in a signed 32-bit field, hence the upper limit. The size test comes
    // before the allocation, so a count the stream cannot back is refused first: two markers need
    // at least 2 * 56 = 112 bytes.
    if (uCount > 0x7FFFFFFFu || !Tavik_HierarchyChunk_Has(xStream, uCount, MIN_MARKER_BYTES)) {
        return false;
    }
    // An empty chunk succeeds and changes nothing, so a later chunk may still bring this skin's
    // markers.
    if (uCount == 0) {
        return true;
    }
    Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_ANIMATION);
    Tavik_Hierarchy_Marker_Point* pxMarkers = new (std::nothrow) Tavik_Hierarchy_Marker_Point[uCount];
    Tavik_ResourceAllocator::PopResource();
    if (pxMarkers == nullptr) {
        return false;
    }
    for (uint32_t uMarker = 0; uMarker < uCount; ++uMarker) {
        if (!ReadMarker(xStream, pxSkin->m_iNumBones, pxMarkers[uMarker])) {
            delete[] pxMarkers;
            return false;
        }
    }
    pxSkin->m_pxMarkers = pxMarkers;
    pxSkin->m_iNumMarkers = static_cast<int32_t>(uCount);
    return true;
}
