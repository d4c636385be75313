/*
 * Streams the reason and then the level; a message with only the first byte fails Read, which
 * clears the reason along with the level.
 */
#include "game/core/KX_Msg_Termination.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"

bool KX_Msg_Termination::Read(Tavik_DataReader& reader) {
    reader >> m_ucReason >> m_ucLevel;
    if (reader.IsInError()) {
        *this = KX_Msg_Termination{};
        return false;
    }
    return true;
}

bool KX_Msg_Termination::Write(Tavik_DataWriter& writer) const {
    writer << m_ucReason << m_ucLevel;
    return !writer.IsInError();
}
