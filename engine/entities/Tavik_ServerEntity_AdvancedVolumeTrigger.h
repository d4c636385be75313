// A trigger over a set of oriented boxes: it fires its trigger set once when the boxes become occupied
// and its untrigger set once when they are empty again (the other way round when inverted). Which
// objects count is the game's to say: its subclasses answer IsVolumeOccupied, which reports the boxes
// empty here. The volume helpers below are shared with the client twin and the counted volume trigger,
// whose level data holds volumes the same way.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_ServerEntity_Trigger.h"
#include "engine/physics/Tavik_OrientedVolume.h"

class Tavik_Vector_3;

class Tavik_ServerEntity_AdvancedVolumeTrigger : public Tavik_ServerEntity_Trigger {
public:
    static constexpr uint16_t kClassification = 20;

    static constexpr uint32_t kFlagTriggered = 0x80000000u;
    static constexpr uint32_t kFlagDeactivateAfterUnTrigger = 0x40000000u;
    static constexpr uint32_t kFlagInverted = 0x20000000u;

    // The part's version word as written, and its bytes before the volumes.
    static constexpr uint32_t kPartVersion = 4;
    static constexpr uint32_t kPartHeaderBytes = 20;
    // A volume in level and save data: the box (six floats) and the rotation (four floats).
    static constexpr uint32_t kVolumeBytes = 40;

    // Builds the trigger and reads the volume part of its level record. Malformed data (short, a
    // negative volume count or one larger than the record holds) leaves the stream in error.
    Tavik_ServerEntity_AdvancedVolumeTrigger(uint32_t guid, Tavik_Chunk_Stream& data);
    // Frees the volumes.
    ~Tavik_ServerEntity_AdvancedVolumeTrigger() override;

    uint32_t GetChunkBufferSize() override;
    // The trigger part, then the volume part of version 4.
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // The trigger's save record, then s32 4, the mask, flags, watched entity, count and volumes.
    bool WriteToChunkStream(Tavik_Chunk_Stream& stream) const override;

    // The untrigger set, then deactivation when the trigger is set to deactivate after untriggering.
    void OnUnTrigger() override;
    // The edges of occupancy: each asks IsVolumeOccupied only while it is the edge that can come next.
    bool IsTriggered() override;
    bool IsUnTriggered() override;
    // The triggered flag survives deactivation and reactivation.
    void Reset() override;

    // Whether any volume, tested in order, holds the point.
    virtual bool Contains(const Tavik_Vector_3& point) const;
    // This frame's occupancy; the engine's own test reports the volumes empty.
    virtual bool IsVolumeOccupied();

    uint32_t GetObjectMask() const { return m_uObjectMask; }
    uint32_t GetWatchedEntity() const { return m_uWatchedEntity; }
    uint32_t GetFlags() const { return m_uFlags; }
    int32_t GetVolumeCount() const { return m_iVolumeCount; }
    const Tavik_OrientedVolume* GetVolumes() const { return m_pxVolumes; }

    // ---- Shared volume data ----------------------------------------------------------------------------
    // The fields of the volume part, as both twins read them.
    struct VolumePart {
        uint32_t m_uVersion = 0;
        uint32_t m_uObjectMask = 0;
        uint32_t m_uFlags = 0;
        uint32_t m_uWatchedEntity = kGuidNone;
        int32_t m_iVolumeCount = 0;
        Tavik_OrientedVolume* m_pxVolumes = nullptr;  // the caller's to free
    };
    // Reads a volume part in any of its layouts: versions 2 to 4 hold a volume array, 1 a single box
    // with the watched entity, 0 and versions above 4 a single box without it. False (stream in error,
    // nothing allocated) on malformed data or when memory runs out.
    static bool ReadVolumePart(Tavik_Chunk_Stream& data, VolumePart& part);
    // count volumes read as box then rotation; the count is checked against the bytes the record has
    // left before anything is allocated. Null for a count of 0.
    static bool ReadVolumes(Tavik_Chunk_Stream& data, int32_t count, Tavik_OrientedVolume*& volumes);
    static bool WriteVolumes(Tavik_DataWriter& writer, const Tavik_OrientedVolume* volumes, int32_t count);
    static bool WriteVolumes(Tavik_Chunk_Stream& stream, const Tavik_OrientedVolume* volumes, int32_t count);
    static bool AnyVolumeContains(const Tavik_OrientedVolume* volumes, int32_t count, const Tavik_Vector_3& point);
    // One edge of the triggered latch held in flags: rising (towards triggered) or falling. occupied()
    // is asked only while that edge is the one that can come next; the latch moves and true comes back
    // when the occupancy, read through the inverted flag, has reached the edge's side. The latch is set
    // or cleared, never flipped: an occupancy test may mark the trigger itself (a checkpoint marks itself
    // reached before the save it asks for is written).
    template <typename OccupancyTest>
    static bool TakeOccupancyEdge(uint32_t& flags, bool rising, OccupancyTest occupied) {
        if (((flags & kFlagTriggered) != 0) == rising) {
            return false;
        }
        const bool inverted = (flags & kFlagInverted) != 0;
        if ((occupied() != inverted) != rising) {
            return false;
        }
        flags = rising ? (flags | kFlagTriggered) : (flags & ~kFlagTriggered);
        return true;
    }

protected:
    uint32_t m_uObjectMask = 0;
    uint32_t m_uWatchedEntity = kGuidNone;
    int32_t m_iVolumeCount = 0;
    Tavik_OrientedVolume* m_pxVolumes = nullptr;
    uint32_t m_uFlags = 0;
};
