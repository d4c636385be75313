// A trigger that fires on changes of a count of objects inside its volumes: an increase set each time
// the count rises to a multiple of the increase step, a decrease set each time it falls to a multiple
// of the decrease step, and a target set when it changes to the target count. The count is the game's
// to make (GetTriggerObjectCount, 0 here); the level's counted volume triggers are built through the
// game's classes.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_ServerEntity_Trigger.h"
#include "engine/physics/Tavik_OrientedVolume.h"

class Tavik_Vector_3;

class Tavik_ServerEntity_CountedVolumeTrigger : public Tavik_ServerEntity_Trigger {
public:
    static constexpr uint16_t kClassification = 44;

    static constexpr uint32_t kFlagTriggered = 0x80000000u;
    static constexpr uint32_t kFlagDeactivateAfterUnTrigger = 0x40000000u;

    // Pending events of the frame.
    static constexpr uint32_t kEventIncrease = 1;
    static constexpr uint32_t kEventDecrease = 2;
    static constexpr uint32_t kEventTarget = 4;

    static constexpr uint32_t kPartVersion = 0;
    // The part's bytes besides the volumes: the header words, three sets and two bytes of padding.
    static constexpr uint32_t kPartFixedBytes = 48;
    static constexpr uint32_t kMessageSetCount = 3;

    // Builds the trigger and reads the counted part of its level record. A part of another version
    // leaves a trigger without volumes, sets, steps or counts. Malformed data (short, a negative volume
    // count or one larger than the record holds) leaves the stream in error.
    Tavik_ServerEntity_CountedVolumeTrigger(uint32_t guid, Tavik_Chunk_Stream& data);
    // Frees the volumes.
    ~Tavik_ServerEntity_CountedVolumeTrigger() override;

    // Takes this frame's count, then runs the trigger cycle.
    void Update() override;
    uint32_t GetChunkBufferSize() override;
    // The trigger part, then the counted part of version 0 with the counts as they stand.
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;

    // Sends the sets of the pending events (increase or decrease, then target) instead of the trigger
    // set, and marks the trigger triggered.
    void OnTrigger() override;
    // The untrigger set, then deactivation when set to deactivate after untriggering.
    void OnUnTrigger() override;
    // Whether the count's change this frame raised an event.
    bool IsTriggered() override;
    // With a step: the frame after a firing. Target only: once the count leaves the target.
    bool IsUnTriggered() override;

    // The number of counted objects inside the volumes this frame.
    virtual uint32_t GetTriggerObjectCount();

    bool Contains(const Tavik_Vector_3& point) const;

    uint32_t GetObjectMask() const { return m_uObjectMask; }
    int32_t GetVolumeCount() const { return m_iVolumeCount; }
    const Tavik_OrientedVolume* GetVolumes() const { return m_pxVolumes; }
    uint16_t GetIncreaseSet() const { return m_usIncreaseSet; }
    uint16_t GetDecreaseSet() const { return m_usDecreaseSet; }
    uint16_t GetTargetSet() const { return m_usTargetSet; }
    uint32_t GetIncreaseStep() const { return m_uIncreaseStep; }
    uint32_t GetDecreaseStep() const { return m_uDecreaseStep; }
    uint32_t GetTargetCount() const { return m_uTargetCount; }
    uint32_t GetFlags() const { return m_uFlags; }
    uint32_t GetPreviousCount() const { return m_uPreviousCount; }
    uint32_t GetCurrentCount() const { return m_uCurrentCount; }

protected:
    uint32_t m_uObjectMask = 0;
    int32_t m_iVolumeCount = 0;
    Tavik_OrientedVolume* m_pxVolumes = nullptr;
    uint16_t m_usIncreaseSet = kNoMessageSet;
    uint16_t m_usDecreaseSet = kNoMessageSet;
    uint16_t m_usTargetSet = kNoMessageSet;
    uint32_t m_uIncreaseStep = 0;
    uint32_t m_uDecreaseStep = 0;
    uint32_t m_uTargetCount = 0;
    uint32_t m_uFlags = 0;
    uint32_t m_uPreviousCount = 0;
    uint32_t m_uCurrentCount = 0;
    uint32_t m_uPendingEvents = 0;
};
