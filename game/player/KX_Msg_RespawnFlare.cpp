/*
 * Moves the flare's position through the data streams; a failed read restores the default
 * position, so a partly read one is not kept.
 */
#include "game/player/KX_Msg_RespawnFlare.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"

bool KX_Msg_RespawnFlare::Read(Tavik_DataReader& reader) {
    reader >> m_xPosition;
    if (reader.IsInError()) {
        *this = KX_Msg_RespawnFlare{};
        return false;
    }
    return true;
}

bool KX_Msg_RespawnFlare::Write(Tavik_DataWriter& writer) const {
    writer << m_xPosition;
    return !writer.IsInError();
}
