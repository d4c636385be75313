#include "game/ai/KX_Chunk_AI_Locations.h"

#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/ai/KX_AI_Location_System.h"

bool KX_Chunk_AI_Locations::Process(Tavik_Chunk_Stream& xStream) {
    if (m_xHeader.GetVersion() != 0) {
        return false;
    }
    uint32_t uCoverCapacity = 0;
    uint32_t uCoverUsed = 0;
    uint32_t uEmergeCapacity = 0;
    uint32_t uEmergeUsed = 0;
    if (!xStream.ReadU32(uCoverCapacity) || !xStream.ReadU32(uCoverUsed) || !xStream.ReadU32(uEmergeCapacity) ||
        !xStream.ReadU32(uEmergeUsed)) {
        return false;
    }
    // The used records must be in the chunk before anything is allocated for them.
    const uint64_t uNeeded = static_cast<uint64_t>(uEmergeUsed) * KX_AI_EmergePoint::kRecordSize +
                             static_cast<uint64_t>(uCoverUsed) * KX_AI_Coverpoint::kRecordSize;
    if (uNeeded > xStream.GetChunkBytesLeft() || !KX_AI_Location_System::SetSizeOfEmergePointArray(uEmergeCapacity, uEmergeUsed) ||
        !KX_AI_Location_System::SetSizeOfCoverpointArray(uCoverCapacity, uCoverUsed)) {
        KX_AI_Location_System::Shutdown();
        return false;
    }
    KX_AI_EmergePoint* const pxEmerge = KX_AI_Location_System::s_pxEmergePoints;
    KX_AI_Coverpoint* const pxCover = KX_AI_Location_System::s_pxCoverpoints;
    for (uint32_t i = 0; i < uEmergeUsed; ++i) {
        xStream.ReadData(pxEmerge[i].m_aucRecord, KX_AI_EmergePoint::kRecordSize);
    }
    for (uint32_t i = 0; i < uCoverUsed; ++i) {
        xStream.ReadData(pxCover[i].m_aucRecord, KX_AI_Coverpoint::kRecordSize);
    }
    if (xStream.IsInError()) {
        KX_AI_Location_System::Shutdown();
        return false;
    }
    // Each coverpoint owns the next run of emerge points; a run that passes the emerge points read
    // would link a coverpoint to records that are not there, so the chunk is refused.
    uint32_t uEmergeIndex = 0;
    for (uint32_t i = 0; i < uCoverUsed; ++i) {
        KX_AI_Coverpoint& xCover = pxCover[i];
        xCover.SetInUse(true);
        const int32_t iCount = xCover.GetEmergeCount();
        if (iCount >= 1) {
            if (static_cast<uint32_t>(iCount) > uEmergeUsed - uEmergeIndex) {
                KX_AI_Location_System::Shutdown();
                return false;
            }
            xCover.m_iFirstEmergePoint = static_cast<int32_t>(uEmergeIndex);
            uEmergeIndex += static_cast<uint32_t>(iCount);
        } else {
            xCover.m_iFirstEmergePoint = -1;
        }
    }
    for (uint32_t i = uCoverUsed; i < uCoverCapacity; ++i) {
        pxCover[i].SetInUse(false);
        pxCover[i].m_iFirstEmergePoint = -1;
    }
    for (uint32_t i = uEmergeUsed; i < uEmergeCapacity; ++i) {
        pxEmerge[i].SetInUse(false);
    }
    return true;
}
