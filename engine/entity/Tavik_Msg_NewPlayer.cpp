/*
 * Reads and writes the new player's GUID, the message's only data, and reports stream errors to
 * the caller.
 */
#include "engine/entity/Tavik_Msg_NewPlayer.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"

bool Tavik_Msg_NewPlayer::Read(Tavik_DataReader& reader) {
    reader >> m_uGuid;
    // After a failed read the record holds the default GUID, 999, and not whatever the reader
    // left.
    if (reader.IsInError()) {
        *this = Tavik_Msg_NewPlayer{};
        return false;
    }
    return true;
}

bool Tavik_Msg_NewPlayer::Write(Tavik_DataWriter& writer) const {
    writer << m_uGuid;
    return !writer.IsInError();
}
