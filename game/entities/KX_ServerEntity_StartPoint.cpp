/*
 * Keeps a registry of start points, loads and saves their game part, and picks the one at which a
 * player is to appear. Construction enters a start point in the registry and destruction removes
 * it, so the searches see whatever exists at that moment. Each search goes through Walk, which
 * passes over destroyed entries and stops at the first one its visitor accepts. Whether a start
 * point is occupied is tested where the given player would really respawn, so the answer can
 * differ from player to player.
 */
#include "game/entities/KX_ServerEntity_StartPoint.h"

#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Random.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/core/KX_Settings.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"
#include "game/player/KX_ServerActor_Player.h"

Tavik_Hashed_List<KX_ServerEntity_StartPoint> KX_ServerEntity_StartPoint::s_xList(4);

namespace {

// Stands for no guid in three places: no known player, no occupant found and no reservation.
constexpr uint32_t kNone = 999;

// The part of the record after the engine's. Version 0 holds the flags alone; from version 1 the
// second point comes before them.
struct GameTail {
    Tavik_Vector_3 m_xSecondPoint;
    uint32_t m_uFlags = 0;
    template <class Archive>
    void Fields(Archive& archive) {
        if (archive.GetVersion() >= 1) {
            archive(m_xSecondPoint);
        }
        archive(m_uFlags);
        // The respawn camera looks from the second point: one that is not a number is malformed.
        if constexpr (Archive::kReading) {
            // Compiled for reading archives only. A failure here makes the whole field list read
            // fail, so the start point's members are not assigned from the tail.
            if (!m_xSecondPoint.IsFinite()) {
                archive.Fail();
            }
        }
    }
};

// Bytes the engine part writes, counted with a counting writer.
uint32_t EnginePartSize(Tavik_ServerEntity_StartPoint& startPoint) {
    return startPoint.Tavik_ServerEntity_StartPoint::GetChunkBufferSize();
}

template <class Candidate>
uint32_t FirstOccupant(Tavik_Hashed_List<Candidate>& list, const Tavik_Vector_3& testPosition, uint32_t playerGuid) {
    Tavik_Hashed_List_It<Candidate> iterator(list, false);
    for (; !iterator.Done(); iterator.Next(false)) {
        Candidate* const candidate = iterator.GetCurrent();
        // The player who wants to appear must not block himself, so his own guid is passed over.
        if (candidate == nullptr || candidate->IsDestroyed() || candidate->GetGuid() == playerGuid) {
            continue;
        }
        // Candidates without health do not block. The distance is compared as a square, and one
        // exactly at the limit counts as clear.
        if (candidate->GetHealth() > 0.0f &&
            candidate->GetPosition().SqdDistanceTo(testPosition) < KX_ServerEntity_StartPoint::kOccupiedDistanceSquared) {
            return candidate->GetGuid();
        }
    }
    return kNone;
}

// Calls visit(startPoint) for each live start point in registry order until it answers true.
template <class Visit>
KX_ServerEntity_StartPoint* Walk(Visit visit) {
    Tavik_Hashed_List_It<KX_ServerEntity_StartPoint> iterator(KX_ServerEntity_StartPoint::s_xList, false);
    for (; !iterator.Done(); iterator.Next(false)) {
        KX_ServerEntity_StartPoint* const startPoint = iterator.GetCurrent();
        // The visitor runs last, so visitors that count or count down see live start points only.
        if (startPoint != nullptr && !startPoint->IsDestroyed() && visit(*startPoint)) {
            return startPoint;
        }
    }
    return nullptr;
}

// The shared generator's next value as a 31-bit draw, below the count.
uint32_t DrawBelow(uint32_t count) { return (Tavik_Random::s_xSharedGenerator.Step() >> 1) % count; }

}  // namespace

KX_ServerEntity_StartPoint::KX_ServerEntity_StartPoint(uint32_t guid)
    : Tavik_ServerEntity_StartPoint(guid, kClassification) {
    s_xList.AddToList(this);
}

KX_ServerEntity_StartPoint::~KX_ServerEntity_StartPoint() { s_xList.Remove(this); }

KX_ServerEntity_StartPoint* KX_ServerEntity_StartPoint::CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
    KX_ServerEntity_StartPoint* const startPoint = new (std::nothrow) KX_ServerEntity_StartPoint(guid);
    // A refused record still returns the start point, registered and with the stream in error;
    // null means that memory ran out.
    if (startPoint != nullptr && !startPoint->InitialiseFromChunkBuffer(data)) {
        data.SetError();
    }
    return startPoint;
}

bool KX_ServerEntity_StartPoint::IsFilledFromChunkBuffer() const { return true; }

// The 20 bytes are the version word (4), the second point (12) and the flags (4).
uint32_t KX_ServerEntity_StartPoint::GetChunkBufferSize() { return EnginePartSize(*this) + 20; }

bool KX_ServerEntity_StartPoint::FillInChunkBuffer(Tavik_DataWriter& writer) {
    GameTail tail;
    tail.m_xSecondPoint = m_xSecondPoint;
    tail.m_uFlags = m_uGameFlags & kFlagCrouched;
    // The version word comes before the engine's part although it describes the tail after it;
    // both readers rely on this order.
    return writer.WriteU32(kVersion) && Tavik_ServerEntity_StartPoint::FillInChunkBuffer(writer) &&
           Tavik_FieldList::Write(writer, tail, kVersion);
}

bool KX_ServerEntity_StartPoint::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    if (reader.IsInError() || !reader.ReadU32(version)) {
        return false;
    }
    // A newer version is accepted without reading further, so the start point keeps its
    // constructed values and the reader stays just past the version word.
    if (version > kVersion) {
        return true;
    }
    GameTail tail;
    if (!Tavik_ServerEntity_StartPoint::InitialiseFromChunkBuffer(reader) || !Tavik_FieldList::Read(reader, tail, version)) {
        return false;
    }
    // Version 0 has no second point, so one is placed 4 units down the x axis: position (10, 0, 5)
    // gives (6, 0, 5). This needs the position, so it has to follow the engine part's read.
    m_xSecondPoint = version >= 1 ? tail.m_xSecondPoint : m_xPosition - Tavik_Vector_3(4.0f, 0.0f, 0.0f);
    m_uGameFlags = tail.m_uFlags & kFlagCrouched;
    return true;
}

bool KX_ServerEntity_StartPoint::InitialiseFromChunkBuffer(Tavik_Chunk_Stream& stream) {
    uint32_t version = 0;
    if (stream.IsInError() || !stream.ReadU32(version)) {
        return false;
    }
    if (version > kVersion) {
        return true;
    }
    GameTail tail;
    if (!InitialiseFromChunkStream(stream) || !Tavik_FieldList::Read(stream, tail, version)) {
        return false;
    }
    m_xSecondPoint = version >= 1 ? tail.m_xSecondPoint : m_xPosition - Tavik_Vector_3(4.0f, 0.0f, 0.0f);
    m_uGameFlags = tail.m_uFlags & kFlagCrouched;
    return true;
}

uint32_t KX_ServerEntity_StartPoint::IsStartPointOccupied(uint32_t playerGuid, bool playersOnly) const {
    // A known player does not appear on the start point itself but where his respawn puts him (on the
    // ground, or beside the drop pod in multiplayer): that is where his way must be clear.
    Tavik_Vector_3 testPosition = m_xPosition;
    if (playerGuid != kNone) {
        // A guid that is not in the player list leaves the test at the start point's own position.
        const KX_ServerActor_Player* const player = KX_ServerActor_Player::s_xList.FindObject(playerGuid);
        if (player != nullptr) {
            player->GetRespawnPosition(testPosition, this);
        }
    }
    if (playersOnly) {
        return FirstOccupant(KX_ServerActor_Player::s_xList, testPosition, playerGuid);
    }
    return FirstOccupant(KX_ServerEntity_PhysicalObject::s_xList, testPosition, playerGuid);
}

KX_ServerEntity_StartPoint* KX_ServerEntity_StartPoint::GetValidStartPoint(uint32_t playerGuid) {
    // In game type 0 the first enabled start point clear of any physical object wins, in registry
    // order. If all are blocked the result is null, with no fallback to an occupied one.
    if (KX_Settings::s_eGameType == 0) {
        return Walk([playerGuid](const KX_ServerEntity_StartPoint& startPoint) {
            return startPoint.IsEnabled() && startPoint.IsStartPointOccupied(playerGuid, false) == kNone;
        });
    }
    auto isCandidate = [](const KX_ServerEntity_StartPoint& startPoint) {
        return startPoint.IsEnabled() && startPoint.GetReservedBy() == kNone;
    };
    auto isFree = [playerGuid](const KX_ServerEntity_StartPoint& startPoint) {
        return startPoint.IsStartPointOccupied(playerGuid, true) == kNone;
    };
    uint32_t candidates = 0;
    uint32_t free = 0;
    // Answering false each time makes the walk visit the whole registry, so both counts are
    // complete before the draw.
    Walk([&](const KX_ServerEntity_StartPoint& startPoint) {
        if (isCandidate(startPoint)) {
            ++candidates;
            free += isFree(startPoint) ? 1 : 0;
        }
        return false;
    });
    if (free > 0) {
        // Drawing needs a count above zero, since it is a remainder. With 3 free and a draw of 7,
        // the index is 1: the first free start point lowers it to 0 and the second is returned.
        uint32_t index = DrawBelow(free);
        return Walk([&](const KX_ServerEntity_StartPoint& startPoint) {
            // The index must be tested last, so that only free candidates lower it. The tests have
            // to match those of the counting walk, or the index could run past the last match.
            return isCandidate(startPoint) && isFree(startPoint) && index-- == 0;
        });
    }
    if (candidates == 0) {
        return nullptr;
    }
    // Every candidate is occupied, so one is drawn regardless and the player may appear close to
    // another.
    uint32_t index = DrawBelow(candidates);
    return Walk([&](const KX_ServerEntity_StartPoint& startPoint) { return isCandidate(startPoint) && index-- == 0; });
}

KX_ServerEntity_StartPoint* KX_ServerEntity_StartPoint::GetStartPointReservedByPlayer(uint32_t playerGuid) {
    if (KX_Settings::s_eGameType != 1) {
        return nullptr;
    }
    // Neither the enabled state nor occupation matters for a reservation. The guid must be a real
    // one, because 999 would match the first unreserved start point.
    return Walk([playerGuid](const KX_ServerEntity_StartPoint& startPoint) {
        return startPoint.GetReservedBy() == playerGuid;
    });
}
