/*
 * Streams the GUID and then the reason, in the same order both ways; a failed read resets them to
 * 999 and 0.
 */
#include "engine/net/Tavik_Msg_PlayerRemoved.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"

bool Tavik_Msg_PlayerRemoved::Read(Tavik_DataReader& reader) {
    reader >> m_uGuid >> m_uReason;
    if (reader.IsInError()) {
        *this = Tavik_Msg_PlayerRemoved{};
        return false;
    }
    return true;
}

bool Tavik_Msg_PlayerRemoved::Write(Tavik_DataWriter& writer) const {
    writer << m_uGuid << m_uReason;
    return !writer.IsInError();
}
