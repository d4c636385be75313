#include "engine/entities/Tavik_TriggerPart.h"

#include "engine/resource/Tavik_Chunk_Stream.h"

bool Tavik_TriggerPart::Read(Tavik_Chunk_Stream& data) {
    uint32_t version = 0;
    if (!data.ReadU32(version) || !data.ReadU16(m_usActivationSet) || !data.ReadU16(m_usDeactivationSet) ||
        !data.ReadU16(m_usTriggerSet) || !data.ReadU16(m_usDestructionSet)) {
        return false;
    }
    if (version <= 2) {
        m_usUnTriggerSet = kNoMessageSet;
        if (version == 1) {
            uint32_t active = 0;
            if (!data.ReadU32(active)) {
                return false;
            }
            m_bHasActiveWord = true;
            m_bActive = active != 0;
        }
        return true;
    }
    if (!data.ReadU16(m_usUnTriggerSet)) {
        return false;
    }
    return version == 3 || data.SkipData(2);
}
