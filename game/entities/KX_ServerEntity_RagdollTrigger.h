// Level entity type 0x8046, server half: a volume trigger that the client half drives. Its own occupancy
// test stays the engine's (never occupied): it fires only on its client half's trigger and untrigger
// messages. It keeps the filter word so that it is written back with the record.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_ServerEntity_AdvancedVolumeTrigger.h"
#include "game/entities/KX_RagdollTriggerFilter.h"

class Tavik_Chunk_Stream;
class Tavik_DataWriter;

class KX_ServerEntity_RagdollTrigger : public Tavik_ServerEntity_AdvancedVolumeTrigger {
public:
    static constexpr uint16_t kClassification = 0x8046;

    // Reads the engine's volume trigger record, then the filter part. Malformed data leaves the stream in
    // error.
    KX_ServerEntity_RagdollTrigger(uint32_t guid, Tavik_Chunk_Stream& data);
    ~KX_ServerEntity_RagdollTrigger() override;

    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;

    uint32_t GetRagdollFilter() const { return m_xFilter.m_uFilter; }

private:
    KX_RagdollTriggerFilter m_xFilter;
};
