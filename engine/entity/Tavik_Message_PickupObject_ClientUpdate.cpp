#include "engine/entity/Tavik_Message_PickupObject_ClientUpdate.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/net/Tavik_NetMsg.h"

bool Tavik_Message_PickupObject_ClientUpdate::Read(Tavik_DataReader& reader) {
    if (reader.IsInError() || reader.BytesLeft() < kDataSize) {
        reader.SetError();
        *this = Tavik_Message_PickupObject_ClientUpdate();
        return false;
    }
    return m_xPhysical.Read(reader) && reader.ReadU32(m_uValue);
}

bool Tavik_Message_PickupObject_ClientUpdate::Write(Tavik_DataWriter& writer) const {
    return m_xPhysical.Write(writer) && writer.WriteU32(m_uValue);
}

bool Tavik_Message_PickupObject_ClientUpdate::RegisterFields(uint16_t id, uint16_t classification) {
    return Tavik_Message_PhysicalObject_ClientUpdate::RegisterRecord(
        id, classification, kFieldCount, kDataSize,
        [](Tavik_NetMsg* descriptor) {
            return Tavik_Message_PhysicalObject_ClientUpdate::RegisterFields(descriptor) &&
                   descriptor->RegisterField("pickup value", TAVIK_NETMSG_FIELD_INT32, kOffsetValue, 32, 1,
                                             TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f);
        });
}
