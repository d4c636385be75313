/*
 * Adds the holder's GUID behind the usable static object's fields, as one link that larger updates
 * call before adding their own; a null descriptor gives false.
 */
#include "game/machines/KX_Msg_TakeFocusObject_ClientUpdate.h"

#include "engine/net/Tavik_NetMsg.h"
#include "engine/net/Tavik_NetMsg_Field.h"
#include "game/entities/KX_Msg_UsableStaticObject_ClientUpdate.h"

bool KX_Msg_TakeFocusObject_ClientUpdate::RegisterFields(Tavik_NetMsg* descriptor) {
    return descriptor != nullptr && KX_Msg_UsableStaticObject_ClientUpdate::RegisterFields(descriptor) &&
           descriptor->RegisterField("holder", TAVIK_NETMSG_FIELD_INT32, kOffsetHolder, 32, 1,
                                     TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f);
}
