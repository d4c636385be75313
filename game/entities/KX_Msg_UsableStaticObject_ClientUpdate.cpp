#include "game/entities/KX_Msg_UsableStaticObject_ClientUpdate.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/net/Tavik_NetMsg.h"

bool KX_Msg_UsableStaticObject_ClientUpdate::Read(Tavik_DataReader& reader) {
    if (reader.IsInError() || reader.BytesLeft() < kDataSize) {
        reader.SetError();
        return false;
    }
    return m_xPhysical.Read(reader) && reader.ReadU32(m_uUsableFlags);
}

bool KX_Msg_UsableStaticObject_ClientUpdate::Write(Tavik_DataWriter& writer) const {
    if (writer.IsInError() || writer.BytesLeft() < kDataSize) {
        writer.SetError();
        return false;
    }
    return m_xPhysical.Write(writer) && writer.WriteU32(m_uUsableFlags);
}

bool KX_Msg_UsableStaticObject_ClientUpdate::RegisterFields(uint16_t id, uint16_t classification) {
    return Tavik_Message_PhysicalObject_ClientUpdate::RegisterRecord(
        id, classification, kFieldCount, kDataSize,
        [](Tavik_NetMsg* descriptor) { return RegisterFields(descriptor); });
}

bool KX_Msg_UsableStaticObject_ClientUpdate::RegisterFields(Tavik_NetMsg* descriptor) {
    // The flags go on any change, so a refusal (bit 30, set for one update only) is never held back.
    return Tavik_Message_PhysicalObject_ClientUpdate::RegisterFields(descriptor) &&
           descriptor->RegisterField("usable flags", TAVIK_NETMSG_FIELD_INT32, kOffsetUsableFlags, 32, 1,
                                     TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f);
}
