// Level entity type 41 as the game builds it: the engine's start point with a crouched flag, a
// reservation by one player and a second point, and the choice of the start point where a player is to
// appear (the first free one in a story game, a random free one in multiplayer).
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entities/Tavik_ServerEntity_StartPoint.h"
#include "engine/entity/Tavik_Hashed_List.h"

class Tavik_Chunk_Stream;

class KX_ServerEntity_StartPoint : public Tavik_ServerEntity_StartPoint {
public:
    static constexpr uint16_t kClassification = 41;
    static constexpr uint32_t kVersion = 1;
    static constexpr uint32_t kFlagCrouched = 0x80000000u;
    // Occupants stand strictly closer than this (squared distance).
    static constexpr float kOccupiedDistanceSquared = 1.0f;

    // A start point with no second point, not crouched, reserved by nobody, filed in s_xList.
    explicit KX_ServerEntity_StartPoint(uint32_t guid);
    ~KX_ServerEntity_StartPoint() override;

    // Makes the start point for a level record and reads it. Malformed data leaves the stream in error.
    // Null when memory runs out.
    static KX_ServerEntity_StartPoint* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);

    // Saved through its level-data layout.
    bool IsFilledFromChunkBuffer() const override;
    uint32_t GetChunkBufferSize() override;
    // Version 1, the engine part, the second point and the flags word (bit 31 only).
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // Version 0 has no second point (it becomes the position minus 4 along x); another version is
    // passed over after its version word. False on malformed data, a place or second point that is not
    // a number included.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    bool InitialiseFromChunkBuffer(Tavik_Chunk_Stream& stream);

    // The GUID of a living entity (other than the asking player) standing within a metre of the start
    // point: a player when playersOnly, any physical object otherwise; 999 when nobody stands there.
    uint32_t IsStartPointOccupied(uint32_t playerGuid, bool playersOnly) const;

    // Where the player is to appear: in a story game the first enabled, unoccupied start point; in
    // multiplayer a random free start point among the enabled, unreserved ones, or a random one of those
    // when none is free. Null when there is none.
    static KX_ServerEntity_StartPoint* GetValidStartPoint(uint32_t playerGuid);
    // In multiplayer, the start point the player holds in reserve; null otherwise.
    static KX_ServerEntity_StartPoint* GetStartPointReservedByPlayer(uint32_t playerGuid);
    static KX_ServerEntity_StartPoint* FindStartPoint(uint32_t guid) { return s_xList.FindObject(guid); }

    bool IsCrouched() const { return (m_uGameFlags & kFlagCrouched) != 0; }
    uint32_t GetReservedBy() const { return m_uReservedBy; }
    void SetReservedBy(uint32_t playerGuid) { m_uReservedBy = playerGuid; }
    const Tavik_Vector_3& GetSecondPoint() const { return m_xSecondPoint; }

    static Tavik_Hashed_List<KX_ServerEntity_StartPoint> s_xList;

private:
    uint32_t m_uGameFlags = 0;
    uint32_t m_uReservedBy = 999;
    Tavik_Vector_3 m_xSecondPoint{-4.0f, 0.0f, 0.0f};
};
