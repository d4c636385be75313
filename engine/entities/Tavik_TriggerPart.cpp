/*
 * Reads the version word first, because it decides which fields follow, and keeps it only once
 * they are read.
 */
#include "engine/entities/Tavik_TriggerPart.h"

#include "engine/resource/Tavik_Chunk_Stream.h"

bool Tavik_TriggerPart::Read(Tavik_Chunk_Stream& data) {
    uint32_t version = 0;
    if (!data.ReadU32(version) || !Tavik_FieldList::Read(data, *this, version)) {
        return false;
    }
    m_uVersion = version;
    return true;
}
