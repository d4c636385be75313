/*
 * Carries the one reason byte; when it is absent, Read returns false and the reason goes back to
 * 0.
 */
#include "game/core/KX_Msg_LevelFailed.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"

bool KX_Msg_LevelFailed::Read(Tavik_DataReader& reader) {
    reader >> m_ucReason;
    if (reader.IsInError()) {
        *this = KX_Msg_LevelFailed{};
        return false;
    }
    return true;
}

bool KX_Msg_LevelFailed::Write(Tavik_DataWriter& writer) const {
    writer << m_ucReason;
    return !writer.IsInError();
}
