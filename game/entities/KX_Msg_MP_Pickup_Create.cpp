/*
 * Moves the pickup's create record to and from a byte stream, the nested usable record first and
 * the type word last.
 */
#include "game/entities/KX_Msg_MP_Pickup_Create.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"

bool KX_Msg_MP_Pickup_Create::Read(Tavik_DataReader& reader) {
    if (reader.IsInError() || reader.BytesLeft() < kDataSize) {
        reader.SetError();
        return false;
    }
    // The nested record takes 148 of the 152 bytes tested above, leaving four for the type.
    m_xUsable.Read(reader);
    reader >> m_uType;
    return !reader.IsInError();
}

bool KX_Msg_MP_Pickup_Create::Write(Tavik_DataWriter& writer) const {
    if (writer.IsInError() || writer.BytesLeft() < kDataSize) {
        writer.SetError();
        return false;
    }
    m_xUsable.Write(writer);
    writer << m_uType;
    return !writer.IsInError();
}
