/*
 * Appends the two turret flags to the physical object's fields. The && chain tests the descriptor
 * before using it, stops at the first refusal and fixes the order: active goes before firing,
 * although its offset is higher.
 */
#include "game/machines/KX_Msg_AutomatedTurret_ClientUpdate.h"

#include "engine/net/Tavik_NetMsg.h"
#include "engine/net/Tavik_NetMsg_Field.h"

bool KX_Msg_AutomatedTurret_ClientUpdate::RegisterFields(Tavik_NetMsg* descriptor) {
    return descriptor != nullptr && Tavik_Message_PhysicalObject_ClientUpdate::RegisterFields(descriptor) &&
           descriptor->RegisterIntFieldBits(nullptr, TAVIK_NETMSG_FIELD_UINT_BITS, kOffsetActive, 8, 1, 1,
                                            TAVIK_NETMSG_THRESHOLD_ANY_CHANGE) &&
           descriptor->RegisterIntFieldBits(nullptr, TAVIK_NETMSG_FIELD_UINT_BITS, kOffsetFiring, 8, 1, 1,
                                            TAVIK_NETMSG_THRESHOLD_ANY_CHANGE);
}
