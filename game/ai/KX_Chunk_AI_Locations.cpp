#include "game/ai/KX_Chunk_AI_Locations.h"

#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/ai/KX_AI_Location_System.h"
#include "game/core/KX_Connection.h"

bool KX_Chunk_AI_Locations::Process(Tavik_Chunk_Stream& xStream) {
    if (m_xHeader.GetVersion() != 0) {
        return false;
    }
    int32_t coverCapacity = 0;
    int32_t coverCount = 0;
    int32_t emergeCapacity = 0;
    int32_t emergeCount = 0;
    if (!xStream.ReadS32(coverCapacity) || !xStream.ReadS32(coverCount) || !xStream.ReadS32(emergeCapacity) ||
        !xStream.ReadS32(emergeCount) || coverCount < 0 || emergeCount < 0) {
        return false;
    }
    // The stored records must be in the chunk before anything is allocated for them.
    const uint64_t needed = static_cast<uint64_t>(emergeCount) * KX_AI_EmergePoint::kRecordSize +
                            static_cast<uint64_t>(coverCount) * KX_AI_Coverpoint::kRecordSize;
    if (needed > xStream.GetChunkBytesLeft() ||
        !KX_AI_Location_System::SetSizeOfEmergePointArray(emergeCapacity, emergeCount) ||
        !KX_AI_Location_System::SetSizeOfCoverpointArray(coverCapacity, coverCount)) {
        KX_AI_Location_System::Shutdown();
        return false;
    }
    KX_AI_EmergePoint* const emerge = KX_AI_Location_System::s_pxEmergePoints;
    KX_AI_Coverpoint* const cover = KX_AI_Location_System::s_pxCoverpoints;
    bool read = true;
    for (int32_t index = 0; index < emergeCount && read; ++index) {
        read = emerge[index].Read(xStream);
    }
    for (int32_t index = 0; index < coverCount && read; ++index) {
        read = cover[index].Read(xStream);
    }
    if (!read || xStream.IsInError()) {
        KX_AI_Location_System::Shutdown();
        return false;
    }
    // Each coverpoint owns the next run of emerge points; a run that passes the emerge points read
    // would link a coverpoint to records that are not there, so the chunk is refused.
    int32_t next = 0;
    for (int32_t index = 0; index < coverCount; ++index) {
        KX_AI_Coverpoint& coverpoint = cover[index];
        coverpoint.SetInUse(true);
        const int32_t count = coverpoint.m_iNumEmergePoints;
        if (count > 0) {
            if (count > emergeCount - next) {
                KX_AI_Location_System::Shutdown();
                return false;
            }
            coverpoint.m_iFirstEmergePoint = next;
            next += count;
        } else {
            // The stored count stays as stored (every reader takes a count of 0 or below as none); only
            // the pointer, which would name nothing, is cleared.
            coverpoint.m_iFirstEmergePoint = -1;
        }
    }
    for (int32_t index = coverCount; index < coverCapacity; ++index) {
        cover[index].SetInUse(false);
        cover[index].m_iFirstEmergePoint = -1;
    }
    for (int32_t index = emergeCount; index < emergeCapacity; ++index) {
        emerge[index].SetInUse(false);
    }
    KX_Connection::Log(2, u"AI: %d coverpoints, %d emerge points", coverCount, emergeCount);
    return true;
}
