/*
 * Appends a filter part to the engine's volume trigger record and leaves that part's layout to
 * m_xFilter, for reading and writing alike.
 */
#include "game/entities/KX_ServerEntity_RagdollTrigger.h"

#include "engine/core/Tavik_DataWriter.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

KX_ServerEntity_RagdollTrigger::KX_ServerEntity_RagdollTrigger(uint32_t guid, Tavik_Chunk_Stream& data)
    : Tavik_ServerEntity_AdvancedVolumeTrigger(guid, data) {
    m_usClassification = kClassification;
    // The filter part follows the engine's record, so after a failed base read there is no known
    // place to read it from and the filter keeps its initial value.
    if (data.IsInError()) {
        return;
    }
    m_xFilter.Read(data);
}

KX_ServerEntity_RagdollTrigger::~KX_ServerEntity_RagdollTrigger() = default;

uint32_t KX_ServerEntity_RagdollTrigger::GetChunkBufferSize() {
    return Tavik_ServerEntity_AdvancedVolumeTrigger::GetChunkBufferSize() + KX_RagdollTriggerFilter::kPartBytes;
}

bool KX_ServerEntity_RagdollTrigger::FillInChunkBuffer(Tavik_DataWriter& writer) {
    return Tavik_ServerEntity_AdvancedVolumeTrigger::FillInChunkBuffer(writer) && m_xFilter.Write(writer);
}
