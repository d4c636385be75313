#include "game/vehicles/KX_Chunk_VehicleTrack.h"

#include <new>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/vehicles/KX_Vehicle_Track.h"

namespace {
constexpr uint32_t kFirstUnknownVersion = 3;
constexpr uint32_t kNameCapacity = 512;
}  // namespace

bool KX_Chunk_VehicleTrack::Process(Tavik_Chunk_Stream& xStream) {
    const uint32_t uVersion = m_xHeader.GetVersion();
    if (uVersion >= kFirstUnknownVersion) {
        return false;
    }
    uint32_t uCount = 0;
    char szName[kNameCapacity] = {};
    char szSecondName[kNameCapacity] = {};
    if (!xStream.ReadU32(uCount) || !xStream.ReadString(szName, kNameCapacity)) {
        return false;
    }
    if (uVersion >= 1 && !xStream.ReadString(szSecondName, kNameCapacity)) {
        return false;
    }
    // Points (12), orientations (16), values (4) and, from version 2, the track's own values (4) per
    // point, and the one value of the track: all must be in the chunk before anything is allocated.
    const uint32_t uBytesPerPoint = uVersion >= 2 ? 36 : 32;
    const uint32_t uLeft = xStream.GetChunkBytesLeft();
    if (uLeft < 4 || uCount > (uLeft - 4) / uBytesPerPoint) {
        return false;
    }
    KX_Vehicle_Track* pxTrack = new (std::nothrow) KX_Vehicle_Track();
    if (pxTrack == nullptr) {
        return false;
    }
    pxTrack->m_uNameHash = Tavik_GetHashID(szName);
    pxTrack->m_xName.Set(szName);
    pxTrack->SetNextName(szSecondName);

    Tavik_Vector_3* pxPoints = uCount > 0 ? new (std::nothrow) Tavik_Vector_3[uCount] : nullptr;
    if (uCount > 0 && pxPoints == nullptr) {
        delete pxTrack;
        return false;
    }
    for (uint32_t i = 0; i < uCount; ++i) {
        xStream.ReadVector3(pxPoints[i]);
    }
    const bool bPointsSet = !xStream.IsInError() && pxTrack->SetPoints(uCount, pxPoints);
    delete[] pxPoints;
    if (!bPointsSet) {
        delete pxTrack;
        return false;
    }
    for (uint32_t i = 0; i < uCount; ++i) {
        xStream.ReadQuat(pxTrack->m_pxOrientations[i]);
    }
    for (uint32_t i = 0; i < uCount; ++i) {
        xStream.ReadU32(pxTrack->m_puPointFlags[i]);
    }
    xStream.ReadU32(pxTrack->m_uTrackFlags);
    if (uVersion >= 2) {
        for (uint32_t i = 0; i < uCount; ++i) {
            xStream.ReadFloat(pxTrack->m_pfSpeedChanges[i]);
        }
    }
    if (xStream.IsInError()) {
        delete pxTrack;
        return false;
    }
    pxTrack->CalculateLengths();
    // Listed only once whole, so that a refused chunk leaves no half-read track behind; at the head, so
    // that a track loaded later hides an older one of the same name.
    KX_Vehicle_Track::s_xList.Prepend(pxTrack);
    return true;
}
