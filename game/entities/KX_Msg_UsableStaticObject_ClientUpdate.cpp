#include "game/entities/KX_Msg_UsableStaticObject_ClientUpdate.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/net/Tavik_NetMsg.h"

bool KX_Msg_UsableStaticObject_ClientUpdate::RegisterFields(uint16_t id, uint16_t classification) {
    return Tavik_Message_PhysicalObject_ClientUpdate::RegisterRecord(
        id, classification, kFieldCount, kDataSize,
        [](Tavik_NetMsg* descriptor) { return RegisterFields(descriptor); });
}

bool KX_Msg_UsableStaticObject_ClientUpdate::RegisterFields(Tavik_NetMsg* descriptor) {
    // The flags go on any change, so a refusal (bit 30, set for one update only) is never held back.
    return RegisterWordFields(descriptor, "usable flags");
}
