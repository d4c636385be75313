#include "engine/entities/Tavik_ServerEntity_FMVTrigger.h"

#include "engine/core/Tavik_DataWriter.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

Tavik_ServerEntity_FMVTrigger::Tavik_ServerEntity_FMVTrigger(uint32_t guid, Tavik_Chunk_Stream& data)
    : Tavik_ServerEntity_Trigger(guid, data) {
    m_usClassification = kClassification;
    uint32_t version = 0;
    if (!data.ReadU32(version) || !data.ReadU32(m_uWord)) {
        return;
    }
    // A name that runs past the record fails without reading past it; the record is then refused.
    bool isNull = false;
    char name[Tavik_Chunk_Stream::STRING_CAPACITY];
    if (!data.ReadStringWithinChunk(name, sizeof(name), &isNull)) {
        data.SetError();
        return;
    }
    if (!isNull && !m_xVideoName.Set(name)) {
        data.SetError();
    }
}

Tavik_ServerEntity_FMVTrigger::~Tavik_ServerEntity_FMVTrigger() = default;

uint32_t Tavik_ServerEntity_FMVTrigger::GetChunkBufferSize() {
    if (m_xVideoName.IsNull() || m_xVideoName.GetLength() == 0) {
        m_xVideoName.Set("");
    }
    return Tavik_ServerEntity_Trigger::GetChunkBufferSize() + 8 + GetNameBytes();
}

bool Tavik_ServerEntity_FMVTrigger::FillInChunkBuffer(Tavik_DataWriter& writer) {
    const uint32_t length = m_xVideoName.GetLength();
    return Tavik_ServerEntity_Trigger::FillInChunkBuffer(writer) && writer.WriteU32(kPartVersion) &&
           writer.WriteU32(m_uWord) && writer.WriteBytes(m_xVideoName.GetTextOrEmpty(), length) &&
           writer.WriteZeros(GetNameBytes() - length);
}

void Tavik_ServerEntity_FMVTrigger::OnTrigger() {
    PlatformProject_PlayFMV();
    Tavik_ServerEntity_Trigger::OnTrigger();
}

bool Tavik_ServerEntity_FMVTrigger::IsTriggered() { return false; }

uint32_t Tavik_ServerEntity_FMVTrigger::GetNameBytes() const { return (m_xVideoName.GetLength() + 1 + 3) & ~3u; }
