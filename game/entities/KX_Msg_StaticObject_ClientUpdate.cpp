/*
 * Fills a static object's update from the server object and describes its fields for replication.
 * The physical part is delegated to the engine's record, and the two marker words are added behind
 * it.
 */
#include "game/entities/KX_Msg_StaticObject_ClientUpdate.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/net/Tavik_NetMsg.h"
#include "game/entities/KX_ServerEntity_StaticObject.h"

void KX_Msg_StaticObject_ClientUpdate::FillRTStatic(const KX_ServerEntity_StaticObject& object) {
    object.FillInClientUpdate(m_xPhysical);
    m_auMarkers[0] = object.GetAutoTargetMarker(0);
    m_auMarkers[1] = object.GetAutoTargetMarker(1);
}

bool KX_Msg_StaticObject_ClientUpdate::RegisterMarkerFields(Tavik_NetMsg* descriptor) {
    // A marker changes only when the prop's model does; any change is sent.
    const KX_Msg_StaticObject_ClientUpdate record;
    // Offsets are measured on a real record, so they follow the members if the layout changes.
    const auto at = [&record](const auto& field) {
        return Tavik_Message_PhysicalObject_ClientUpdate::OffsetOf(record, field);
    };
    // A null descriptor gives false, and the first refused field stops the rest.
    return descriptor != nullptr &&
           descriptor->RegisterField("auto-target marker 0", TAVIK_NETMSG_FIELD_INT32, at(record.m_auMarkers[0]), 32,
                                     1, TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f) &&
           descriptor->RegisterField("auto-target marker 1", TAVIK_NETMSG_FIELD_INT32, at(record.m_auMarkers[1]), 32,
                                     1, TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f);
}

bool KX_Msg_StaticObject_ClientUpdate::RegisterFields(uint16_t id, uint16_t classification) {
    return Tavik_Message_PhysicalObject_ClientUpdate::RegisterRecord(
        id, classification, kFieldCount, kDataSize, [](Tavik_NetMsg* descriptor) {
            // The engine's eleven fields go in before the two markers, which together make the 13
            // of kFieldCount.
            return Tavik_Message_PhysicalObject_ClientUpdate::RegisterFields(descriptor) &&
                   RegisterMarkerFields(descriptor);
        });
}
