/*
 * Loads, keeps and saves one float on top of the engine's activatable record, and overrides the
 * trigger and the client update with empty bodies.
 */
#include "game/entities/KX_ServerEntity_ExplosionTrigger.h"

#include "engine/core/Tavik_DataWriter.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

KX_ServerEntity_ExplosionTrigger::KX_ServerEntity_ExplosionTrigger(uint32_t guid, Tavik_Chunk_Stream& data)
    : Tavik_ServerEntity_ActivatableWithPosition(guid, data) {
    m_usClassification = kClassification;
    uint32_t version = 0;
    float parameter = 0.0f;
    // The base constructor has already consumed its own record from the stream. On a failed read
    // the parameter stays 0.0.
    if (data.IsInError() || !data.ReadU32(version) || !data.ReadFloat(parameter)) {
        return;
    }
    m_fParameter = parameter;
}

KX_ServerEntity_ExplosionTrigger::~KX_ServerEntity_ExplosionTrigger() = default;

uint32_t KX_ServerEntity_ExplosionTrigger::GetChunkBufferSize() {
    // The 8 bytes are the version word and the float written below.
    return Tavik_ServerEntity_ActivatableWithPosition::GetChunkBufferSize() + 8;
}

bool KX_ServerEntity_ExplosionTrigger::FillInChunkBuffer(Tavik_DataWriter& writer) {
    return Tavik_ServerEntity_ActivatableWithPosition::FillInChunkBuffer(writer) && writer.WriteU32(kVersion) &&
           writer.WriteFloat(m_fParameter);
}

void KX_ServerEntity_ExplosionTrigger::MakeClientUpdateMessage() {}

void KX_ServerEntity_ExplosionTrigger::OnTrigger() {}
