/*
 * Streams the wait and then the code; if either is cut short, Read resets both, so a caller never
 * keeps a wait without its code.
 */
#include "game/core/KX_Msg_RespawnAnswer.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"

bool KX_Msg_RespawnAnswer::Read(Tavik_DataReader& reader) {
    reader >> m_fSecondsUntilWave >> m_uCode;
    if (reader.IsInError()) {
        *this = KX_Msg_RespawnAnswer{};
        return false;
    }
    return true;
}

bool KX_Msg_RespawnAnswer::Write(Tavik_DataWriter& writer) const {
    writer << m_fSecondsUntilWave << m_uCode;
    return !writer.IsInError();
}
