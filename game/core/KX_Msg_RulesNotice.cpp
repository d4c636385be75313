/*
 * Streams the notice kind and then its value; a short message resets both to 0, which is also a
 * valid kind, so Read's result must be checked.
 */
#include "game/core/KX_Msg_RulesNotice.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"

bool KX_Msg_RulesNotice::Read(Tavik_DataReader& reader) {
    reader >> m_uKind >> m_uValue;
    if (reader.IsInError()) {
        *this = KX_Msg_RulesNotice{};
        return false;
    }
    return true;
}

bool KX_Msg_RulesNotice::Write(Tavik_DataWriter& writer) const {
    writer << m_uKind << m_uValue;
    return !writer.IsInError();
}
