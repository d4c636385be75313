/*
 * Loads zones, each a set of oriented boxes with an ID and flags, and finds the zone that holds a
 * point. The controller has two loaders, one for a byte buffer and one for a chunk stream; both
 * let the zones read themselves one after another and install the new array only when all have
 * succeeded, so a failed load leaves the former zones in place. Point lookups try the last hit
 * first, in the controller and again inside each zone, and the const lookups update those
 * remembered indices. Every zone draws on one shared ID counter.
 */
#include "engine/physics/Tavik_Zone.h"

#include <cstring>
#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/resource/Tavik_Chunk_CountedRead.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

uint32_t Tavik_Zone::s_uNextZoneID = 0;

namespace {

bool ReadVolume(Tavik_DataReader& xReader, Tavik_OrientedVolume& xVolume) {
    float afBox[6] = {};
    for (float& fValue : afBox) {
        xReader >> fValue;
    }
    xVolume.m_xBox = Tavik_Bounding_Box(afBox[0], afBox[1], afBox[2], afBox[3], afBox[4], afBox[5]);
    xReader >> xVolume.m_xOrientation;
    return !xReader.IsInError();
}

void NoteID(uint32_t uID) {
    // Keeps the counter above the IDs read from data, so zones made later do not repeat them. With
    // the counter at 5, ID 9 moves it to 10 and ID 3 leaves it alone; 0xFFFFFFFF wraps to 0 and
    // changes nothing.
    if (uID + 1u > Tavik_Zone::s_uNextZoneID) {
        Tavik_Zone::s_uNextZoneID = uID + 1u;
    }
}

}  // namespace

Tavik_Zone::Tavik_Zone(bool bFromData) {
    // A zone about to be read takes no number here, as its reader sets the ID; otherwise each load
    // would use up counter values.
    if (!bFromData) {
        m_uID = s_uNextZoneID++;
    }
}

Tavik_Zone::~Tavik_Zone() { delete[] m_pxVolumes; }

// Takes ownership of an array made with new[]. Passing the array already held only changes the
// count, and null empties the zone.
void Tavik_Zone::SetVolumes(Tavik_OrientedVolume* pxVolumes, int32_t iCount) {
    if (pxVolumes != m_pxVolumes) {
        delete[] m_pxVolumes;
    }
    m_pxVolumes = pxVolumes;
    m_iNumVolumes = pxVolumes != nullptr ? iCount : 0;
    // The index belonged to the former array and means nothing in the new one.
    m_iLastHitVolume = -1;
}

bool Tavik_Zone::Contains(const Tavik_Vector_3& xPoint) const {
    // A point that stays in one box costs a single test. A miss leaves the index as it was, so the
    // same box is still tried first next time.
    if (m_iLastHitVolume >= 0 && m_iLastHitVolume < m_iNumVolumes && m_pxVolumes[m_iLastHitVolume].Contains(xPoint)) {
        return true;
    }
    for (int32_t i = 0; i < m_iNumVolumes; ++i) {
        if (i != m_iLastHitVolume && m_pxVolumes[i].Contains(xPoint)) {
            m_iLastHitVolume = i;
            return true;
        }
    }
    return false;
}

bool Tavik_Zone::InitialiseFromChunkBuffer(const uint8_t*& pCursor, const uint8_t* pEnd) {
    Tavik_DataReader xReader(pCursor, static_cast<uint32_t>(pEnd - pCursor));
    uint32_t uVersion = 0;
    xReader >> uVersion;
    int32_t iCount = 0;
    if (uVersion == 1) {
        xReader >> m_uID >> iCount >> m_uFlags;
    } else if (uVersion == 0) {
        // Version 0 stores no ID, so the zone takes the next free one, and its flags come before
        // the count instead of after it.
        m_uID = s_uNextZoneID++;
        xReader >> m_uFlags >> iCount;
    } else {
        // For other versions only the version word is consumed, and the next zone is read from
        // right behind it.
        pCursor += xReader.GetPosition();
        return !xReader.IsInError();
    }
    // The count is checked against the bytes left before anything is allocated.
    if (xReader.IsInError() || iCount < 0 || !xReader.HasRoomFor(static_cast<uint32_t>(iCount), VOLUME_BYTES)) {
        return false;
    }
    Tavik_OrientedVolume* pxVolumes = iCount > 0 ? new (std::nothrow) Tavik_OrientedVolume[iCount] : nullptr;
    if (iCount > 0 && pxVolumes == nullptr) {
        return false;
    }
    for (int32_t i = 0; i < iCount; ++i) {
        ReadVolume(xReader, pxVolumes[i]);
    }
    // From here the zone owns the array, so the failure returns below need not free it.
    SetVolumes(pxVolumes, iCount);
    // The name is skipped: its length with the two low bits cleared, plus 4, which keeps word alignment.
    const uint8_t* const pName = xReader.GetCurrent();
    const uint32_t uLeft = xReader.BytesLeft();
    const void* const pTerminator = pName != nullptr ? std::memchr(pName, 0, uLeft) : nullptr;
    if (pTerminator == nullptr) {
        return false;
    }
    const uint32_t uLength = static_cast<uint32_t>(static_cast<const uint8_t*>(pTerminator) - pName);
    // A 3-letter name takes 4 bytes with its terminator, a 4-letter one 8. The padding can run
    // past the end even when the terminator was found: with 5 bytes left, a 4-letter name is
    // refused.
    const uint32_t uSkip = (uLength & ~3u) + 4u;
    if (uSkip > uLeft) {
        return false;
    }
    pCursor += xReader.GetPosition() + uSkip;
    // Done last, so a zone that fails to load does not move the counter. A version 0 ID came from
    // the counter and is already accounted for.
    if (uVersion == 1) {
        NoteID(m_uID);
    }
    return true;
}

bool Tavik_Zone::ReadFromChunkStream(Tavik_Chunk_Stream& xStream) {
    int32_t iVersion = 0;
    if (!xStream.ReadS32(iVersion)) {
        return false;
    }
    // Unlike the buffer loader, this one has no layout for version 0: any version but 1 ends the
    // zone after its version word and counts as success.
    if (iVersion != 1) {
        return true;
    }
    int32_t iCount = 0;
    xStream >> m_uID >> iCount >> m_uFlags;
    if (xStream.IsInError() || iCount < 0 ||
        !Tavik_ChunkCanHold(xStream, static_cast<uint32_t>(iCount), VOLUME_BYTES)) {
        return false;
    }
    Tavik_OrientedVolume* pxVolumes = iCount > 0 ? new (std::nothrow) Tavik_OrientedVolume[iCount] : nullptr;
    if (iCount > 0 && pxVolumes == nullptr) {
        return false;
    }
    for (int32_t i = 0; i < iCount; ++i) {
        xStream >> pxVolumes[i].m_xBox >> pxVolumes[i].m_xOrientation;
    }
    // Handed over before the error test, so that after a failed read the array is freed along with
    // the zone.
    SetVolumes(pxVolumes, iCount);
    if (xStream.IsInError() || !Tavik_SkipChunkString(xStream)) {
        return false;
    }
    NoteID(m_uID);
    return true;
}

// ---- The controller ---------------------------------------------------------------------------------------------

Tavik_Zone_Controller::~Tavik_Zone_Controller() { SetZones(nullptr, 0); }

// Takes ownership of the array and of the zones in it. The array must not be the one already held,
// which is deleted first, and its entries must not be null, since the lookups use them untested.
// Zone pointers handed out earlier die here.
void Tavik_Zone_Controller::SetZones(Tavik_Zone** ppxZones, int32_t iCount) {
    for (int32_t i = 0; i < m_iNumZones; ++i) {
        delete m_ppxZones[i];
    }
    delete[] m_ppxZones;
    m_ppxZones = ppxZones;
    m_iNumZones = ppxZones != nullptr ? iCount : 0;
    m_iLastHitZone = -1;
}

Tavik_Zone* Tavik_Zone_Controller::AllocateZone(bool bFromData) { return new (std::nothrow) Tavik_Zone(bFromData); }

Tavik_Zone* Tavik_Zone_Controller::GetZoneFromPosition(const Tavik_Vector_3& xPoint) const {
    // Where zones overlap, the last one found keeps winning until the point leaves it; after that
    // the lowest index wins.
    if (m_iLastHitZone >= 0 && m_iLastHitZone < m_iNumZones && m_ppxZones[m_iLastHitZone]->Contains(xPoint)) {
        return m_ppxZones[m_iLastHitZone];
    }
    for (int32_t i = 0; i < m_iNumZones; ++i) {
        if (i != m_iLastHitZone && m_ppxZones[i]->Contains(xPoint)) {
            m_iLastHitZone = i;
            return m_ppxZones[i];
        }
    }
    // Only the first zone can act as the default. It is not remembered as a hit, so the next
    // lookup still starts with the last zone that really held a point.
    if (m_iNumZones > 0 && (m_ppxZones[0]->GetFlags() & Tavik_Zone::FLAG_DEFAULT_ZONE) != 0) {
        return m_ppxZones[0];
    }
    return nullptr;
}

Tavik_Zone* Tavik_Zone_Controller::GetZoneByID(uint32_t uID) const {
    for (int32_t i = 0; i < m_iNumZones; ++i) {
        if (m_ppxZones[i]->GetID() == uID) {
            return m_ppxZones[i];
        }
    }
    return nullptr;
}

bool Tavik_Zone_Controller::InitialiseFromChunkBuffer(const uint8_t*& pCursor, const uint8_t* pEnd) {
    Tavik_DataReader xReader(pCursor, static_cast<uint32_t>(pEnd - pCursor));
    uint32_t uSkipped = 0;
    uint32_t uCount = 0;
    xReader >> uSkipped >> uCount;
    // A zone takes at least its version word.
    if (xReader.IsInError() || uCount > 0x7FFFFFFFu || !xReader.HasRoomFor(uCount, 4)) {
        return false;
    }
    // Each zone moves the cursor on past itself from here, and a failed load does not put it back.
    pCursor += xReader.GetPosition();
    Tavik_Zone** ppxZones = uCount > 0 ? new (std::nothrow) Tavik_Zone*[uCount]() : nullptr;
    if (uCount > 0 && ppxZones == nullptr) {
        return false;
    }
    bool bOk = true;
    uint32_t uMade = 0;
    for (; uMade < uCount && bOk; ++uMade) {
        ppxZones[uMade] = AllocateZone(true);
        bOk = ppxZones[uMade] != nullptr && ppxZones[uMade]->InitialiseFromChunkBuffer(pCursor, pEnd);
    }
    if (!bOk) {
        // The loop has already counted the zone that failed: if the third one does, uMade is 3 and
        // all three are freed. Deleting the null left by a failed allocation does nothing.
        for (uint32_t u = 0; u < uMade; ++u) {
            delete ppxZones[u];
        }
        delete[] ppxZones;
        return false;
    }
    SetZones(ppxZones, static_cast<int32_t>(uCount));
    return true;
}

bool Tavik_Zone_Controller::ReadZones(Tavik_Chunk_Stream& xStream) {
    int32_t iVersion = 0;
    int32_t iCount = 0;
    // The version is read only to get past it; the count follows in the same place whatever its
    // value.
    xStream >> iVersion >> iCount;
    if (xStream.IsInError() || iCount < 0 || !Tavik_ChunkCanHold(xStream, static_cast<uint32_t>(iCount), 4)) {
        return false;
    }
    Tavik_Zone** ppxZones = iCount > 0 ? new (std::nothrow) Tavik_Zone*[iCount]() : nullptr;
    if (iCount > 0 && ppxZones == nullptr) {
        return false;
    }
    bool bOk = true;
    int32_t iMade = 0;
    for (; iMade < iCount && bOk; ++iMade) {
        ppxZones[iMade] = AllocateZone(true);
        bOk = ppxZones[iMade] != nullptr && ppxZones[iMade]->ReadFromChunkStream(xStream);
    }
    if (!bOk) {
        for (int32_t i = 0; i < iMade; ++i) {
            delete ppxZones[i];
        }
        delete[] ppxZones;
        return false;
    }
    // A count of 0 is a valid load: the null array removes the former zones and leaves none.
    SetZones(ppxZones, iCount);
    return true;
}

bool Tavik_Zone_Controller::ReadFromChunkStream(Tavik_Chunk_Stream& xStream) { return ReadZones(xStream); }
