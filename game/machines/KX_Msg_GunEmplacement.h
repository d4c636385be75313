// The gun emplacements' own messages: the create message (0x805A, 176 bytes: the usable static object's
// create record, the four aim limits and the rest orientation's Euler angles), the client update (84, 76
// bytes: the take-focus object's update and whether the holder's anim flag 39 is set), and what the gun
// reads of its holder's commands.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/entities/KX_Msg_UsableStaticObject_Create.h"
#include "game/machines/KX_Msg_TakeFocusObject_ClientUpdate.h"

class Tavik_NetMsg;

struct KX_Msg_GunEmplacement_Create : Tavik_Payload<KX_Msg_GunEmplacement_Create, 0x805A, 176> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_xUsable, m_fMinYaw, m_fMaxYaw, m_fMinPitch, m_fMaxPitch);
        archive(m_xRest.x, m_xRest.y, m_xRest.z);
    }

    KX_Msg_UsableStaticObject_Create m_xUsable;  // bytes 0 to 147
    float m_fMinYaw = 0.0f;                      // 148
    float m_fMaxYaw = 0.0f;                      // 152
    float m_fMinPitch = 0.0f;                    // 156
    float m_fMaxPitch = 0.0f;                    // 160
    Tavik_Euler_3 m_xRest;                       // 164: pitch, yaw, roll
};

struct KX_Msg_GunEmplacement_ClientUpdate : Tavik_Payload<KX_Msg_GunEmplacement_ClientUpdate, 84, 76> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_xFocus, m_ucHolderAnimFlag);
        archive.Pad(3);
    }

    static constexpr uint8_t kFieldCount = 14;
    static constexpr uint8_t kOffsetHolderAnimFlag = 72;

    KX_Msg_TakeFocusObject_ClientUpdate m_xFocus;  // bytes 0 to 71
    uint8_t m_ucHolderAnimFlag = 0;                 // 72

    static bool RegisterFields(Tavik_NetMsg* descriptor);
    // Makes and registers the 14-field descriptor for (id, classification).
    static bool RegisterFields(uint16_t id, uint16_t classification);
};

// What the gun reads of its holder's commands (0x8037): the first 28 bytes, a player's or a gunner's.
struct KX_Msg_GunEmplacement_HolderCommand : Tavik_Payload<KX_Msg_GunEmplacement_HolderCommand, 0x8037, 28> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uStatus, m_fYaw, m_fPitch, m_xPosition, m_uEmplacementGUID);
    }

    uint32_t m_uStatus = 0;
    float m_fYaw = 0.0f;
    float m_fPitch = 0.0f;
    Tavik_Vector_3 m_xPosition;
    uint32_t m_uEmplacementGUID = 999;
};
