/*
 * Describes the command record to the network layer: RegisterFields passes the record's size and
 * field count to the shared RegisterRecord, along with AddFields, which names each field, its
 * offset and its width.
 */
#include "game/player/KX_Msg_Player_Commands.h"

#include "engine/entity/Tavik_Message_PhysicalObject_ClientUpdate.h"
#include "engine/net/Tavik_NetMsg.h"

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr uint32_t kAngleBits = 12;

// The chain stops at the first field that is refused and returns false. The six calls here must
// stay in step with kFieldCount.
bool AddFields(Tavik_NetMsg* descriptor) {
    if (descriptor == nullptr) {
        return false;
    }
    using Msg = KX_Msg_Player_Commands;
    // Both angles share one range, though the pitch never leaves half of it.
    return descriptor->RegisterField("position", TAVIK_NETMSG_FIELD_COMPRESSED_POSITION, Msg::kOffsetPosition, 96, 1,
                                     TAVIK_NETMSG_THRESHOLD_BEYOND, 0.01f) &&
           descriptor->RegisterFloatFieldBits("yaw", TAVIK_NETMSG_FIELD_QUANTISED_FLOAT, Msg::kOffsetYaw, 32,
                                              kAngleBits, -kPi, kPi, 1, TAVIK_NETMSG_THRESHOLD_BEYOND, 0.01f) &&
           descriptor->RegisterFloatFieldBits("pitch", TAVIK_NETMSG_FIELD_QUANTISED_FLOAT, Msg::kOffsetPitch, 32,
                                              kAngleBits, -kPi, kPi, 1, TAVIK_NETMSG_THRESHOLD_BEYOND, 0.01f) &&
           descriptor->RegisterField("status", TAVIK_NETMSG_FIELD_INT32, Msg::kOffsetStatus, 32, 1,
                                     TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f) &&
           descriptor->RegisterField("emplacement", TAVIK_NETMSG_FIELD_INT32, Msg::kOffsetEmplacement, 32, 1,
                                     TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f) &&
           descriptor->RegisterField("anim", TAVIK_NETMSG_FIELD_INT8, Msg::kOffsetAnim, 8, 1,
                                     TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f);
}

}  // namespace

// The animation byte at 28 is followed by three pad bytes, so 28 + 4 must reach the full 32.
static_assert(KX_Msg_Player_Commands::kOffsetAnim + 4 == KX_Msg_Player_Commands::kDataSize);

bool KX_Msg_Player_Commands::RegisterFields(uint16_t id, uint16_t classification) {
    return Tavik_Message_PhysicalObject_ClientUpdate::RegisterRecord(id, classification, kFieldCount, kDataSize,
                                                                     &AddFields);
}
