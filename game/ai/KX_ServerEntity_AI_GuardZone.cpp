/*
 * Holds a zone's guard points in a singly linked list that the zone owns, and reads and writes
 * them as versioned records. Each load empties the list first and then adds points one at a time
 * at the front. Guards can refer to a point by a handle of zone guid and number instead of a
 * pointer, and the handle is resolved by a fresh lookup each time it is used. Occupied flags are
 * changed either through the owning zone or through such a handle.
 */
#include "game/ai/KX_ServerEntity_AI_GuardZone.h"

#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/core/KX_Connection.h"

Tavik_Hashed_List<KX_ServerEntity_AI_GuardZone> KX_ServerEntity_AI_GuardZone::s_xList(4);

KX_ServerEntity_AI_GuardZone::KX_ServerEntity_AI_GuardZone(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
    // Server-only: nothing of it ever goes to the clients.
    SetNeverUpdateClient();
    s_xList.AddToList(this);
}

// The points belong to the zone and go with it, so a raw point pointer must not outlive the zone.
KX_ServerEntity_AI_GuardZone::~KX_ServerEntity_AI_GuardZone() {
    s_xList.Remove(this);
    FreePoints();
}

// Returns null if the zone cannot be allocated, without marking the stream. After a failed read
// the stream is marked, but the zone is still returned with whatever points it had taken in.
KX_ServerEntity_AI_GuardZone* KX_ServerEntity_AI_GuardZone::CreateFromChunkBuffer(uint32_t uGuid,
                                                                                  Tavik_Chunk_Stream& xData) {
    KX_ServerEntity_AI_GuardZone* const zone = new (std::nothrow) KX_ServerEntity_AI_GuardZone(uGuid);
    if (zone != nullptr && !zone->InitialiseFromChunkBuffer(xData)) {
        xData.SetError();
    }
    if (zone != nullptr) {
        KX_Connection::Log(2, u"AI: guard zone %u with %u points", uGuid, zone->GetNumPoints());
    }
    return zone;
}

void KX_ServerEntity_AI_GuardZone::FreePoints() {
    while (m_pxFirstPoint != nullptr) {
        // The link is read before the delete, as it lives in the point being freed. The loop ends
        // with a null head, so the list can be filled again or freed twice.
        KX_AI_GuardPoint* const next = m_pxFirstPoint->m_pxNext;
        delete m_pxFirstPoint;
        m_pxFirstPoint = next;
    }
}

// Walks the whole list on every call, as no count is stored.
uint32_t KX_ServerEntity_AI_GuardZone::GetNumPoints() const {
    uint32_t count = 0;
    for (const KX_AI_GuardPoint* point = m_pxFirstPoint; point != nullptr; point = point->m_pxNext) {
        ++count;
    }
    return count;
}

bool KX_ServerEntity_AI_GuardZone::AddPoint(const Tavik_Vector_3& position, const Tavik_Vector_3& facing,
                                            float lookInterval, float lookArc) {
    KX_AI_GuardPoint* const point = new (std::nothrow) KX_AI_GuardPoint;
    if (point == nullptr) {
        return false;
    }
    point->m_xPosition = position;
    point->m_xFacing = facing;
    point->m_fLookInterval = lookInterval;
    point->m_fLookArc = lookArc;
    // The old head becomes the second point, so the last point added is the first one walked. The
    // new point starts unoccupied.
    point->m_pxNext = m_pxFirstPoint;
    m_pxFirstPoint = point;
    return true;
}

namespace {
// These two overloads give the shared record template one name for the bytes left, which the
// reader and the stream each report through a different method.
uint32_t BytesLeftOf(Tavik_DataReader& reader) { return reader.BytesLeft(); }
uint32_t BytesLeftOf(Tavik_Chunk_Stream& stream) { return stream.GetChunkBytesLeft(); }
}  // namespace

template <class Source>
bool KX_ServerEntity_AI_GuardZone::ReadRecord(Source& source) {
    uint32_t version = 0;
    if (!source.ReadU32(version)) {
        return false;
    }
    if (version > kVersion) {
        return true;
    }
    uint32_t unused = 0;
    // Version 0 has six extra words before the count, which are read and dropped. Its points
    // therefore start after 4 + 24 + 8 = 36 bytes, against 12 in version 1.
    for (int word = 0; version == 0 && word < 6; ++word) {
        if (!source.ReadU32(unused)) {
            return false;
        }
    }
    uint32_t count = 0;
    uint32_t pointVersion = 0;
    if (!source.ReadU32(count) || !source.ReadU32(pointVersion)) {
        return false;
    }
    // As with an unknown zone version, this is not a failure: the zone is left without points,
    // since the callers emptied it first.
    if (pointVersion > 1) {
        return true;
    }
    // The count comes from the file: it may not promise more records than the bytes that follow.
    const uint32_t recordSize = pointVersion == 1 ? kPointRecordSize : kOldPointRecordSize;
    // Dividing the bytes left avoids the overflow that count * recordSize could have. With 100
    // bytes left and 32 per record, 100 / 32 = 3, so a count of 4 fails before any point is added.
    if (count > BytesLeftOf(source) / recordSize) {
        return false;
    }
    for (uint32_t record = 0; record < count; ++record) {
        Tavik_Vector_3 position;
        Tavik_Vector_3 facing;
        // These two values stay in force for point version 0, whose 24-byte record ends after the
        // facing.
        float lookInterval = 5.0f;
        float lookArc = 1.5707964f;
        bool read = source.ReadFloat(position.x) && source.ReadFloat(position.y) && source.ReadFloat(position.z) &&
                    source.ReadFloat(facing.x) && source.ReadFloat(facing.y) && source.ReadFloat(facing.z);
        if (read && pointVersion == 1) {
            read = source.ReadFloat(lookInterval) && source.ReadFloat(lookArc);
        }
        if (!read) {
            return false;
        }
        // A point that cannot be had is skipped; the rest are still read.
        AddPoint(position, facing, lookInterval, lookArc);
    }
    return true;
}

bool KX_ServerEntity_AI_GuardZone::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    // Loading replaces the points instead of adding to them, and every pointer to an old point is
    // dead from here on.
    FreePoints();
    return ReadRecord(reader);
}

bool KX_ServerEntity_AI_GuardZone::InitialiseFromChunkBuffer(Tavik_Chunk_Stream& xData) {
    FreePoints();
    return ReadRecord(xData);
}

bool KX_ServerEntity_AI_GuardZone::FillInChunkBuffer(Tavik_DataWriter& writer) {
    // The three header words take 12 bytes and each point 32, as GetChunkBufferSize computes: two
    // points make 76. The first failed write clears the flag and ends the loop.
    bool written = writer.WriteU32(kVersion) && writer.WriteU32(GetNumPoints()) && writer.WriteU32(kPointVersion);
    for (const KX_AI_GuardPoint* point = m_pxFirstPoint; written && point != nullptr; point = point->m_pxNext) {
        written = writer.WriteFloat(point->m_xPosition.x) && writer.WriteFloat(point->m_xPosition.y) &&
                  writer.WriteFloat(point->m_xPosition.z) && writer.WriteFloat(point->m_xFacing.x) &&
                  writer.WriteFloat(point->m_xFacing.y) && writer.WriteFloat(point->m_xFacing.z) &&
                  writer.WriteFloat(point->m_fLookInterval) && writer.WriteFloat(point->m_fLookArc);
    }
    return written;
}

void KX_ServerEntity_AI_GuardZone::SetOccupied(const KX_AI_GuardPoint* point, bool occupied) {
    for (KX_AI_GuardPoint* own = m_pxFirstPoint; own != nullptr; own = own->m_pxNext) {
        // Only addresses are compared and the argument is never dereferenced; the write goes
        // through the zone's own pointer, which is why a const point is enough.
        if (own == point) {
            own->m_bOccupied = occupied;
            return;
        }
    }
}

void KX_ServerEntity_AI_GuardZone::SetPointOccupied(const KX_AI_GuardPoint* point) { SetOccupied(point, true); }

KX_AI_GuardPointHandle KX_ServerEntity_AI_GuardZone::GetHandle(const KX_AI_GuardPoint* point) const {
    // Points are only ever put at the front of the list, so a point's number counts the points behind it.
    uint32_t behind = 0;
    // The flag is tested before it is updated, so the point itself is not counted. If A, B and C
    // were added in that order, the list runs C, B, A and B gets number 1; adding D in front
    // leaves that number unchanged.
    bool found = false;
    for (const KX_AI_GuardPoint* own = m_pxFirstPoint; own != nullptr; own = own->m_pxNext) {
        if (found) {
            ++behind;
        }
        found = found || own == point;
    }
    KX_AI_GuardPointHandle handle;
    if (found) {
        handle.m_uZoneGuid = GetGuid();
        handle.m_uIndex = behind;
    }
    return handle;
}

// Undoes the numbering of GetHandle by turning a count from the back into steps from the front. A
// zone already marked destroyed is treated as gone even if the list still finds it.
KX_AI_GuardPoint* KX_ServerEntity_AI_GuardZone::FindHeldPoint(const KX_AI_GuardPointHandle& handle) {
    KX_ServerEntity_AI_GuardZone* const zone = handle.IsHeld() ? FindEntity(handle.m_uZoneGuid) : nullptr;
    if (zone == nullptr || zone->IsDestroyed()) {
        return nullptr;
    }
    const uint32_t count = zone->GetNumPoints();
    // Keeps the unsigned subtraction below from wrapping and the walk from running off the end of
    // the list.
    if (handle.m_uIndex >= count) {
        return nullptr;
    }
    KX_AI_GuardPoint* point = zone->m_pxFirstPoint;
    // With three points and number 1, this takes 3 - 1 - 1 = 1 step, from the front point to the
    // middle one.
    for (uint32_t step = count - 1 - handle.m_uIndex; step > 0; --step) {
        point = point->m_pxNext;
    }
    return point;
}

void KX_ServerEntity_AI_GuardZone::ReleaseHeldPoint(KX_AI_GuardPointHandle& handle) {
    if (KX_AI_GuardPoint* const point = FindHeldPoint(handle)) {
        point->m_bOccupied = false;
    }
    // Cleared even when the point was not found, so a stale handle is not kept and a second
    // release does nothing.
    handle = KX_AI_GuardPointHandle();
}

void KX_ServerEntity_AI_GuardZone::SetPointUnoccupied(const KX_AI_GuardPoint* point) { SetOccupied(point, false); }
