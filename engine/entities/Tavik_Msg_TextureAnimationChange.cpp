/*
 * Carries the three fields between the struct and a data buffer in one fixed order; a failed read
 * puts the whole record back to its defaults.
 */
#include "engine/entities/Tavik_Msg_TextureAnimationChange.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"

bool Tavik_Msg_TextureAnimationChange::Read(Tavik_DataReader& reader) {
    reader >> m_uFlags >> m_uSequence >> m_fSpeed;
    if (reader.IsInError()) {
        *this = Tavik_Msg_TextureAnimationChange{};
        return false;
    }
    return true;
}

bool Tavik_Msg_TextureAnimationChange::Write(Tavik_DataWriter& writer) const {
    writer << m_uFlags << m_uSequence << m_fSpeed;
    return !writer.IsInError();
}
