// The troop dropship's messages between its halves: the create message with the riders' looks, the
// update (the vehicle record, the cannon's target and the dropship's own position) and the small
// messages of a drop. Each states its fields once; a short payload fails its read.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/vehicles/KX_Msg_Vehicle_ClientUpdate.h"

class Tavik_NetMsg;

enum KX_Virud_MessageID : uint16_t {
    KX_MSG_VIRUD_ABSEIL = 0x807B,
    KX_MSG_VIRUD_LANDED = 0x807C,
    KX_MSG_VIRUD_CREATE = 0x807D,
    KX_MSG_VIRUD_PFX_STATE = 0x807E,
    KX_MSG_VIRUD_PASSENGER_GONE = 0x807F,
    KX_MSG_VIRUD_SEATS = 0x8080,
};

struct KX_Msg_Virud_Create : Tavik_Payload<KX_Msg_Virud_Create, KX_MSG_VIRUD_CREATE, 96> {
    static constexpr uint32_t kSeatCount = 4;
    // Bits 31-28 of the configured word: seat 0-3 has a rider.
    static uint32_t ConfiguredBit(uint32_t seat) { return 0x80000000u >> seat; }

    Tavik_Vector_3 m_xPosition;
    Tavik_Vector_3 m_xEuler;  // pitch, yaw, roll
    float m_fHealth = 0.0f;
    uint32_t m_auRiderGuids[kSeatCount] = {999, 999, 999, 999};
    uint32_t m_auRiderSkins[kSeatCount] = {};
    uint32_t m_auRiderTextures[kSeatCount] = {};
    uint32_t m_auRiderWeaponSkins[kSeatCount] = {};
    uint32_t m_uConfigured = 0;

    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_xPosition, m_xEuler, m_fHealth, m_auRiderGuids, m_auRiderSkins, m_auRiderTextures,
                m_auRiderWeaponSkins, m_uConfigured);
    }
};

struct KX_Msg_Virud_ClientUpdate : Tavik_Payload<KX_Msg_Virud_ClientUpdate, 0x8043, 72> {
    static constexpr uint8_t kFieldCount = 17;
    static constexpr uint8_t kOffsetGunTarget = 56;
    static constexpr uint8_t kOffsetPosition = 60;

    KX_Msg_Vehicle_ClientUpdate m_xVehicle;
    uint32_t m_uGunTarget = 999;
    Tavik_Vector_3 m_xPosition;

    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_xVehicle, m_uGunTarget, m_xPosition);
    }

    // The descriptor for (id, classification): the vehicle's fifteen fields, the target and the position.
    static bool RegisterFields(uint16_t id, uint16_t classification);
};

// The one-word payloads: the engine-effect mode (0x807E), a seat attachment hash (0x807F) and the
// occupied-seat mask (0x8080).
template <uint16_t ID>
struct KX_Msg_Virud_Word : Tavik_Payload<KX_Msg_Virud_Word<ID>, ID, 4> {
    uint32_t m_uValue = 0;

    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uValue);
    }
};

using KX_Msg_Virud_PFXState = KX_Msg_Virud_Word<KX_MSG_VIRUD_PFX_STATE>;
using KX_Msg_Virud_PassengerGone = KX_Msg_Virud_Word<KX_MSG_VIRUD_PASSENGER_GONE>;
using KX_Msg_Virud_Seats = KX_Msg_Virud_Word<KX_MSG_VIRUD_SEATS>;
