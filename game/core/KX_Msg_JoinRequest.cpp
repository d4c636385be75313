#include "game/core/KX_Msg_JoinRequest.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"

bool KX_Msg_JoinRequest::Read(Tavik_DataReader& reader) {
    *this = KX_Msg_JoinRequest();
    uint8_t count = 0;
    if (!reader.ReadU8(count) || !reader.ReadU8(m_ucLevel)) {
        return false;
    }
    // The records must be exactly the ones the count lists: fewer would be read past the end, more would
    // hide data that nothing reads.
    if (count > kMaxPlayers || reader.BytesLeft() != kRecordSize * count) {
        reader.SetError();
        *this = KX_Msg_JoinRequest();
        return false;
    }
    Tavik_FieldReader<Tavik_DataReader> archive(reader);
    for (uint32_t index = 0; index < count; ++index) {
        archive(m_axPlayers[index]);
    }
    if (reader.IsInError()) {
        *this = KX_Msg_JoinRequest();
        return false;
    }
    m_uPlayerCount = count;
    return true;
}

bool KX_Msg_JoinRequest::Write(Tavik_DataWriter& writer) const {
    if (m_uPlayerCount > kMaxPlayers) {
        writer.SetError();
        return false;
    }
    writer.WriteU8(static_cast<uint8_t>(m_uPlayerCount));
    writer.WriteU8(m_ucLevel);
    for (uint32_t index = 0; index < m_uPlayerCount; ++index) {
        Tavik_FieldList::Write(writer, m_axPlayers[index]);
    }
    return !writer.IsInError();
}
