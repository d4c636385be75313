#include "engine/entity/Tavik_Message_Door_ClientUpdate.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/net/Tavik_NetMsg.h"

bool Tavik_Message_Door_ClientUpdate::Read(Tavik_DataReader& reader) {
    if (reader.IsInError() || reader.BytesLeft() < kDataSize) {
        reader.SetError();
        *this = Tavik_Message_Door_ClientUpdate();
        return false;
    }
    return m_xPhysical.Read(reader) && reader.ReadU32(m_uState);
}

bool Tavik_Message_Door_ClientUpdate::Write(Tavik_DataWriter& writer) const {
    return m_xPhysical.Write(writer) && writer.WriteU32(m_uState);
}

bool Tavik_Message_Door_ClientUpdate::RegisterFields(uint16_t id, uint16_t classification) {
    // The state needs three bits on the wire and goes whenever it changes.
    return Tavik_Message_PhysicalObject_ClientUpdate::RegisterRecord(
        id, classification, kFieldCount, kDataSize,
        [](Tavik_NetMsg* descriptor) {
            return Tavik_Message_PhysicalObject_ClientUpdate::RegisterFields(descriptor) &&
                   descriptor->RegisterIntFieldBits("door state", TAVIK_NETMSG_FIELD_UINT_BITS, kOffsetState, 32,
                                                    kStateBits, 1, TAVIK_NETMSG_THRESHOLD_ANY_CHANGE);
        });
}

bool Tavik_Msg_DoorCreate::Read(Tavik_DataReader& reader) {
    if (reader.IsInError() || reader.BytesLeft() < kDataSize) {
        reader.SetError();
        *this = Tavik_Msg_DoorCreate();
        return false;
    }
    bool read = m_xUpdate.Read(reader);
    for (uint32_t& sound : m_auSounds) {
        read = read && reader.ReadU32(sound);
    }
    return read;
}

bool Tavik_Msg_DoorCreate::Write(Tavik_DataWriter& writer) const {
    bool written = m_xUpdate.Write(writer);
    for (const uint32_t sound : m_auSounds) {
        written = written && writer.WriteU32(sound);
    }
    return written;
}
