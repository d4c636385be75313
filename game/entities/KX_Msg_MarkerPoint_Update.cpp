#include "game/entities/KX_Msg_MarkerPoint_Update.h"

#include <new>

#include "engine/net/Tavik_NetMsg.h"
#include "engine/net/Tavik_NetMsg_Field.h"

namespace {

// A component outside 0.0 to 1.0 is held to one byte: carried into the next byte it would change the
// neighbouring component (an over-bright red would turn the alpha). The colour comes from the level
// record, so it is held before the conversion: a float past the integer's range (or NaN) has no integer
// value. NaN packs as 0.
uint32_t PackComponent(float component) {
    const float scaled = 255.0f * component;
    if (!(scaled > 0.0f)) {
        return 0;
    }
    if (scaled >= 254.5f) {
        return 255;
    }
    return static_cast<uint32_t>(scaled + 0.5f);
}

}  // namespace

uint32_t KX_Msg_MarkerPoint_Update::PackColour(const float (&colour)[4]) {
    // Stored red, green, blue, alpha; packed alpha, red, green, blue.
    return (PackComponent(colour[3]) << 24) | (PackComponent(colour[0]) << 16) | (PackComponent(colour[1]) << 8) |
           PackComponent(colour[2]);
}

bool KX_Msg_MarkerPoint_Update::RegisterFields(uint16_t id, uint16_t classification) {
    Tavik_NetMsg* const descriptor =
        new (std::nothrow) Tavik_NetMsg(id, classification, kFieldCount, static_cast<uint8_t>(kDataSize));
    if (descriptor == nullptr) {
        return false;
    }
    const KX_Msg_MarkerPoint_Update record;
    const auto offset = [&record](const auto& field) {
        return static_cast<uint8_t>(Tavik_FieldList::GetOffset(record, field));
    };
    const auto word = [&descriptor](uint8_t at) {
        return descriptor->RegisterField(nullptr, TAVIK_NETMSG_FIELD_INT32, at, 32, 1, TAVIK_NETMSG_THRESHOLD_ANY_CHANGE,
                                         0.0f);
    };
    const auto bit = [&descriptor](uint8_t at) {
        return descriptor->RegisterIntFieldBits(nullptr, TAVIK_NETMSG_FIELD_UINT_BITS, at, 8, 1, 1,
                                                TAVIK_NETMSG_THRESHOLD_ANY_CHANGE);
    };
    // The counter is read by nobody and does not travel.
    const bool registered =
        descriptor->RegisterField(nullptr, TAVIK_NETMSG_FIELD_COMPRESSED_POSITION, offset(record.m_xPosition), 96, 1,
                                  TAVIK_NETMSG_THRESHOLD_BEYOND, 0.01f) &&
        descriptor->RegisterField(nullptr, TAVIK_NETMSG_FIELD_COMPRESSED_POSITION, offset(record.m_xOffset), 96, 1,
                                  TAVIK_NETMSG_THRESHOLD_BEYOND, 0.01f) &&
        word(offset(record.m_uFollowedGuid)) && word(offset(record.m_uPackedColour)) &&
        word(offset(record.m_uObjectiveNumber)) && word(offset(record.m_uObjectiveText)) &&
        word(offset(record.m_uState)) && bit(offset(record.m_ucTurnWithEntity)) && bit(offset(record.m_ucOwnColour)) &&
        bit(offset(record.m_ucCarried));
    if (!registered) {
        delete descriptor;
        return false;
    }
    descriptor->EndRegistration();
    return true;
}
