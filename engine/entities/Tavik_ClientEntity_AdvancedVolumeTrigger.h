// The client half of a volume trigger: the same volumes and the same occupancy edges as the server
// half, run on a client. Its own occupancy test reports the volumes empty; subclasses (the camera-driven
// client volume trigger, the game's client triggers) supply the real one.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_ClientEntity_Trigger.h"
#include "engine/entities/Tavik_ServerEntity_AdvancedVolumeTrigger.h"
#include "engine/physics/Tavik_OrientedVolume.h"

class Tavik_Vector_3;

class Tavik_ClientEntity_AdvancedVolumeTrigger : public Tavik_ClientEntity_Trigger {
public:
    // The flags word is read and stepped by the server half's helpers, so both halves take its bits.
    static constexpr uint32_t kFlagTriggered = Tavik_ServerEntity_AdvancedVolumeTrigger::kFlagTriggered;
    static constexpr uint32_t kFlagDeactivateAfterUnTrigger =
        Tavik_ServerEntity_AdvancedVolumeTrigger::kFlagDeactivateAfterUnTrigger;
    static constexpr uint32_t kFlagInverted = Tavik_ServerEntity_AdvancedVolumeTrigger::kFlagInverted;

    // Reads the trigger's parts and then the volume part in any of its layouts. Malformed data leaves
    // the stream in error.
    Tavik_ClientEntity_AdvancedVolumeTrigger(uint32_t guid, Tavik_Chunk_Stream& data);
    // Frees the volumes.
    ~Tavik_ClientEntity_AdvancedVolumeTrigger() override;

    // The untrigger set (where this half sends sets), then, when set to deactivate after untriggering
    // and still active, deactivation.
    void OnUnTrigger() override;
    bool IsTriggered() override;
    bool IsUnTriggered() override;

    // Whether any volume, tested in order, holds the point.
    bool Contains(const Tavik_Vector_3& point) const;
    // This frame's occupancy; the engine's own test reports the volumes empty.
    virtual bool IsVolumeOccupied();

    uint32_t GetObjectMask() const { return m_uObjectMask; }
    uint32_t GetWatchedEntity() const { return m_uWatchedEntity; }
    uint32_t GetFlags() const { return m_uFlags; }
    int32_t GetVolumeCount() const { return m_iVolumeCount; }
    const Tavik_OrientedVolume* GetVolumes() const { return m_pxVolumes; }

protected:
    uint32_t m_uObjectMask = 0;
    uint32_t m_uWatchedEntity = kGuidNone;
    int32_t m_iVolumeCount = 0;
    Tavik_OrientedVolume* m_pxVolumes = nullptr;
    uint32_t m_uFlags = 0;
};
