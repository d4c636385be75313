/*
 * Adds one flag to the take-focus object's fields. The descriptor overload does the registering,
 * and the (id, classification) overload wraps it in a callback for RegisterRecord.
 */
#include "game/machines/KX_Msg_GunEmplacement.h"

#include "engine/net/Tavik_NetMsg.h"
#include "engine/net/Tavik_NetMsg_Field.h"

bool KX_Msg_GunEmplacement_ClientUpdate::RegisterFields(Tavik_NetMsg* descriptor) {
    return descriptor != nullptr && KX_Msg_TakeFocusObject_ClientUpdate::RegisterFields(descriptor) &&
           descriptor->RegisterIntFieldBits("holder anim flag", TAVIK_NETMSG_FIELD_UINT_BITS, kOffsetHolderAnimFlag, 8,
                                            1, 1, TAVIK_NETMSG_THRESHOLD_ANY_CHANGE);
}

bool KX_Msg_GunEmplacement_ClientUpdate::RegisterFields(uint16_t id, uint16_t classification) {
    // The 13 take-focus fields and the flag make 14; the size, 76, fits the narrowing to a byte.
    return Tavik_Message_PhysicalObject_ClientUpdate::RegisterRecord(
        id, classification, kFieldCount, static_cast<uint8_t>(kDataSize),
        [](Tavik_NetMsg* descriptor) { return RegisterFields(descriptor); });
}
