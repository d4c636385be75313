/*
 * Moves the salvage pile's create record to and from a byte stream, testing for room before
 * touching any field.
 */
#include "game/entities/KX_Msg_ScavPile_Create.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"

bool KX_Msg_ScavPile_Create::Read(Tavik_DataReader& reader) {
    if (reader.IsInError() || reader.BytesLeft() < kDataSize) {
        reader.SetError();
        return false;
    }
    m_xUsable.Read(reader);
    reader >> m_uSalvage;
    return !reader.IsInError();
}

bool KX_Msg_ScavPile_Create::Write(Tavik_DataWriter& writer) const {
    if (writer.IsInError() || writer.BytesLeft() < kDataSize) {
        writer.SetError();
        return false;
    }
    // Must stay ahead of the salvage word, because Read takes the two in this same order.
    m_xUsable.Write(writer);
    writer << m_uSalvage;
    return !writer.IsInError();
}
