/*
 * Turns one chunk into a fragment type: the id and count are checked, the pieces go into a single
 * array, and a newly made type receives that array. Until that hand-over the array belongs to this
 * code, so a failure after the allocation has to free it.
 */
#include "engine/entity/Tavik_Chunk_Fragment.h"

#include "engine/core/Tavik_ResourceAllocator.h"
#include "engine/entity/Tavik_Fragment_System.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

bool Tavik_Chunk_Fragment::Process(Tavik_Chunk_Stream& xStream) {
    uint32_t uTypeID = 0;
    int32_t iCount = 0;
    if (xStream.GetChunkBytesLeft() < 8 || !xStream.ReadU32(uTypeID) ||
        Tavik_Fragment_System::GetFragmentType(uTypeID) != nullptr) {
        return false;
    }
    // Dividing the bytes left avoids the overflow that multiplying the count could cause: 50 bytes
    // left allow 50 / 24 = 2 pieces.
    if (!xStream.ReadS32(iCount) || iCount < 0 ||
        static_cast<uint32_t>(iCount) > xStream.GetChunkBytesLeft() / PIECE_SIZE) {
        return false;
    }
    Tavik_Fragment* pxPieces = nullptr;
    if (iCount > 0) {
        Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_FRAGMENT);
        pxPieces = static_cast<Tavik_Fragment*>(Tavik_Malloc(sizeof(Tavik_Fragment) * static_cast<size_t>(iCount)));
        Tavik_ResourceAllocator::PopResource();
        if (pxPieces == nullptr) {
            return false;
        }
        for (int32_t iPiece = 0; iPiece < iCount; ++iPiece) {
            Tavik_Fragment& xPiece = pxPieces[iPiece];
            xPiece = Tavik_Fragment();
            xStream >> xPiece.m_uShapeHash >> xPiece.m_xOffset >> xPiece.m_uFlags >> xPiece.m_iCount;
        }
        // The reads in the loop go unchecked; this one test covers them all.
        if (xStream.IsInError()) {
            Tavik_Free(pxPieces);
            return false;
        }
    }
    Tavik_FragmentType* pxType = nullptr;
    if (!Tavik_Fragment_System::NewFragmentType(uTypeID, pxType) || pxType == nullptr) {
        Tavik_Free(pxPieces);
        return false;
    }
    pxType->m_bAnimated = (m_xHeader.GetFlags() & FLAG_ANIMATED) != 0;
    // Null when the count is 0.
    pxType->m_pxFragments = pxPieces;
    pxType->m_iNumFragments = iCount;
    return true;
}
