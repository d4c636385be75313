// Level entity type 0x8012: a set of guard points that guarding NPCs stand at and look around from. A
// guard takes a free point, marks it occupied while it holds it and frees it when it moves on. Server
// only, no update of its own; saved with the level state.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/ai/KX_AI_GuardPointHandle.h"

class Tavik_Chunk_Stream;

struct KX_AI_GuardPoint {
    Tavik_Vector_3 m_xPosition;
    Tavik_Vector_3 m_xFacing;
    // Seconds the guard stands here before looking for another point.
    float m_fLookInterval = 5.0f;
    // The cone around the facing in which the guard looks about, in radians.
    float m_fLookArc = 1.5707964f;
    bool m_bOccupied = false;
    KX_AI_GuardPoint* m_pxNext = nullptr;
};

class KX_ServerEntity_AI_GuardZone : public Tavik_Entity_Server {
public:
    static constexpr uint16_t kClassification = 0x8012;
    static constexpr uint32_t kVersion = 1;
    static constexpr uint32_t kPointVersion = 1;
    static constexpr uint32_t kPointRecordSize = 32;
    static constexpr uint32_t kOldPointRecordSize = 24;

    explicit KX_ServerEntity_AI_GuardZone(uint32_t uGuid);
    ~KX_ServerEntity_AI_GuardZone() override;

    // Made for a level record: constructed and filled from the record's data; the stream is put in
    // error when the data is malformed.
    static KX_ServerEntity_AI_GuardZone* CreateFromChunkBuffer(uint32_t uGuid, Tavik_Chunk_Stream& xData);

    // Version 1 (version 0 and point records of version 0 are read too). A point count larger than the
    // bytes left could hold fails the read, keeping the points read so far out of it.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    bool InitialiseFromChunkBuffer(Tavik_Chunk_Stream& xData);
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    uint32_t GetChunkBufferSize() override { return 12 + kPointRecordSize * GetNumPoints(); }
    bool CanBeSavedToChunk() const override { return true; }

    // Sets or clears the flag of a point of this zone; a point of another zone changes nothing.
    void SetPointOccupied(const KX_AI_GuardPoint* point);
    void SetPointUnoccupied(const KX_AI_GuardPoint* point);

    // The name a guard keeps for one of this zone's points; an unheld name for a point of another zone.
    KX_AI_GuardPointHandle GetHandle(const KX_AI_GuardPoint* point) const;
    // The point a name stands for while its zone lives (his own zone, or one he was moved from); null for
    // an unheld name or once the zone has gone.
    static KX_AI_GuardPoint* FindHeldPoint(const KX_AI_GuardPointHandle& handle);
    // Frees the named point in its zone, when that zone still lives, and clears the name.
    static void ReleaseHeldPoint(KX_AI_GuardPointHandle& handle);

    KX_AI_GuardPoint* GetFirstPoint() const { return m_pxFirstPoint; }
    uint32_t GetNumPoints() const;
    // Puts a point at the front of the list (as reading does); false when it cannot be had.
    bool AddPoint(const Tavik_Vector_3& position, const Tavik_Vector_3& facing, float lookInterval, float lookArc);
    void FreePoints();

    static KX_ServerEntity_AI_GuardZone* FindEntity(uint32_t guid) { return s_xList.FindObject(guid); }
    static Tavik_Hashed_List<KX_ServerEntity_AI_GuardZone> s_xList;

private:
    template <class Source>
    bool ReadRecord(Source& source);
    void SetOccupied(const KX_AI_GuardPoint* point, bool occupied);

    KX_AI_GuardPoint* m_pxFirstPoint = nullptr;
};
