// Level entity type 0x8046, client half: a volume that fires while dead bodies lie in it. Bodies exist
// on the client only, so this half watches them and tells the server half (trigger 5, untrigger 10),
// which runs the level's message sets.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_ClientEntity_AdvancedVolumeTrigger.h"
#include "game/entities/KX_RagdollTriggerFilter.h"

class Tavik_Chunk_Stream;

class KX_ClientEntity_RagdollTrigger : public Tavik_ClientEntity_AdvancedVolumeTrigger {
public:
    static constexpr uint16_t kClassification = 0x8046;
    static constexpr uint16_t kMessageTrigger = 5;
    static constexpr uint16_t kMessageUnTrigger = 10;

    // Reads the engine's volume trigger record, then the filter part. Malformed data leaves the stream in
    // error.
    KX_ClientEntity_RagdollTrigger(uint32_t guid, Tavik_Chunk_Stream& data);
    ~KX_ClientEntity_RagdollTrigger() override;

    void OnTrigger() override;
    void OnUnTrigger() override;
    // A simulated body whose position lies in a volume and that the filter lets count.
    bool IsVolumeOccupied() override;

    uint32_t GetRagdollFilter() const { return m_xFilter.m_uFilter; }

private:
    KX_RagdollTriggerFilter m_xFilter;
};
