/*
 * Describes the drone update to the network layer by giving RegisterRecord a callback that fills
 * the descriptor, physical fields first.
 */
#include "game/machines/KX_Msg_Decapitator_ClientUpdate.h"

#include "engine/net/Tavik_NetMsg.h"
#include "engine/net/Tavik_NetMsg_Field.h"

bool KX_Msg_Decapitator_ClientUpdate::RegisterFields(uint16_t id, uint16_t classification) {
    return Tavik_Message_PhysicalObject_ClientUpdate::RegisterRecord(
        id, classification, kFieldCount, kDataSize, [](Tavik_NetMsg* descriptor) {
            // Eleven physical fields and these two make up the 13 of kFieldCount, so a field added
            // here needs that count raised.
            return Tavik_Message_PhysicalObject_ClientUpdate::RegisterFields(descriptor) &&
                   descriptor->RegisterField("team state", TAVIK_NETMSG_FIELD_INT8, kOffsetState, 8, 1,
                                             TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f) &&
                   descriptor->RegisterField("team hidden", TAVIK_NETMSG_FIELD_INT8, kOffsetHidden, 8, 1,
                                             TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f);
        });
}
