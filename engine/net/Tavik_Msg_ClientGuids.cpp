/*
 * Streams the payload's one field in and out; a failed read puts the record back to its defaults
 * before returning false.
 */
#include "engine/net/Tavik_Msg_ClientGuids.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"

bool Tavik_Msg_ClientGuids::Read(Tavik_DataReader& reader) {
    reader >> m_uFirstGuid;
    if (reader.IsInError()) {
        *this = Tavik_Msg_ClientGuids{};
        return false;
    }
    return true;
}

bool Tavik_Msg_ClientGuids::Write(Tavik_DataWriter& writer) const {
    writer << m_uFirstGuid;
    return !writer.IsInError();
}
