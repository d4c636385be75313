#include "game/entities/KX_RagdollTriggerFilter.h"

#include "engine/core/Tavik_DataWriter.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

bool KX_RagdollTriggerFilter::Read(Tavik_Chunk_Stream& data) {
    m_uFilter = 0;
    uint32_t version = 0;
    if (!data.ReadU32(version)) {
        data.SetError();
        return false;
    }
    if (version != kVersion) {
        return true;
    }
    uint32_t filter = 0;
    if (!data.ReadU32(filter)) {
        data.SetError();
        return false;
    }
    m_uFilter = filter;
    return true;
}

bool KX_RagdollTriggerFilter::Write(Tavik_DataWriter& writer) const {
    return writer.WriteU32(kVersion) && writer.WriteU32(m_uFilter);
}

bool KX_RagdollTriggerFilter::Counts(bool burning) const {
    if ((m_uFilter & (kBurning | kNotBurning)) == 0) {
        return true;
    }
    return burning ? (m_uFilter & kBurning) != 0 : (m_uFilter & kNotBurning) != 0;
}
