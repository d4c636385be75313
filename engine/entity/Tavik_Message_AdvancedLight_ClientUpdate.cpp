#include "engine/entity/Tavik_Message_AdvancedLight_ClientUpdate.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/net/Tavik_NetMsg.h"

bool Tavik_Message_AdvancedLight_ClientUpdate::RegisterFields(uint16_t id, uint16_t classification) {
    return Tavik_Message_PhysicalObject_ClientUpdate::RegisterRecord(
        id, classification, kFieldCount, kDataSize,
        [](Tavik_NetMsg* descriptor) {
            return Tavik_Message_DestructibleLight_ClientUpdate::RegisterFields(descriptor) &&
                   descriptor->RegisterField("advanced flags", TAVIK_NETMSG_FIELD_INT8, kOffsetAdvancedFlags, 8, 1,
                                             TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f);
        });
}

bool Tavik_Msg_AdvancedLightCreate::Read(Tavik_DataReader& reader) {
    if (!reader.HasRoomFor(1, kDataSize)) {
        *this = Tavik_Msg_AdvancedLightCreate();
        return false;
    }
    Tavik_Msg_AdvancedLightCreate read;
    read.m_xUpdate.Read(reader);
    read.m_xSettings.ForEachFloat([&reader](float& value) { reader >> value; });
    reader >> read.m_uParentGuid >> read.m_xOffset >> read.m_uParentMarkerHash >> read.m_uAdvancedFlags;
    if (reader.IsInError()) {
        *this = Tavik_Msg_AdvancedLightCreate();
        return false;
    }
    *this = read;
    return true;
}

bool Tavik_Msg_AdvancedLightCreate::Write(Tavik_DataWriter& writer) const {
    if (!m_xUpdate.Write(writer)) {
        return false;
    }
    m_xSettings.ForEachFloat([&writer](const float& value) { writer << value; });
    writer << m_uParentGuid << m_xOffset << m_uParentMarkerHash << m_uAdvancedFlags;
    return !writer.IsInError();
}
