/*
 * Describes the Zizadozor's update to the network layer: a RegisterRecord callback registers the
 * physical object's fields, then walks a small table of turret fields.
 */
#include "game/machines/KX_Msg_Zizadozor_ClientUpdate.h"

#include "engine/net/Tavik_NetMsg.h"
#include "engine/net/Tavik_NetMsg_Field.h"

bool KX_Msg_Zizadozor_ClientUpdate::RegisterFields(uint16_t id, uint16_t classification) {
    return Tavik_Message_PhysicalObject_ClientUpdate::RegisterRecord(
        id, classification, kFieldCount, kDataSize, [](Tavik_NetMsg* descriptor) {
            struct Field {
                uint8_t type;
                uint8_t offset;
                uint32_t bits;
            };
            // Row order is registration order: both healths, both yaws, both firing bytes. The six
            // rows and the eleven physical fields make kFieldCount's 17, so a new row needs that
            // count raised.
            constexpr Field kFields[] = {
                {TAVIK_NETMSG_FIELD_FLOAT, kOffsetTurret0Health, 32}, {TAVIK_NETMSG_FIELD_FLOAT, kOffsetTurret1Health, 32},
                {TAVIK_NETMSG_FIELD_FLOAT, kOffsetTurret0Yaw, 32},    {TAVIK_NETMSG_FIELD_FLOAT, kOffsetTurret1Yaw, 32},
                {TAVIK_NETMSG_FIELD_INT8, kOffsetTurret0Firing, 8},   {TAVIK_NETMSG_FIELD_INT8, kOffsetTurret1Firing, 8},
            };
            if (!Tavik_Message_PhysicalObject_ClientUpdate::RegisterFields(descriptor)) {
                return false;
            }
            for (const Field& field : kFields) {
                // One refused field fails the whole callback, and the rows after it are not tried.
                if (!descriptor->RegisterField(nullptr, field.type, field.offset, field.bits, 1,
                                               TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f)) {
                    return false;
                }
            }
            return true;
        });
}
