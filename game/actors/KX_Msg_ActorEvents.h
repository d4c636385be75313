// The event messages a server actor sends its client halves (death 0x804F, respawn 0x804D, speech
// 0x806F, an NPC's status 0x8089, an air tank's puncture 0x8074 and burst 0x8075, an EMP soldier's zap
// 0x8065) and the thrown-grenade request it receives (0x8045). The sender, the receivers and the tests
// share these layouts.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Vector_3.h"

struct KX_Msg_Actor_Death : Tavik_Payload<KX_Msg_Actor_Death, 0x804F, 24> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_xShotDirection, m_uWeapon, m_uKillerGuid, m_iBone);
    }

    Tavik_Vector_3 m_xShotDirection;
    uint32_t m_uWeapon = 0;  // KX_WEAPON_ID or damage source id
    uint32_t m_uKillerGuid = 999;
    int32_t m_iBone = 0;
};

struct KX_Msg_Actor_Respawn : Tavik_Payload<KX_Msg_Actor_Respawn, 0x804D, 32> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_xPosition, m_xEuler, m_fHealth, m_ucFlags, m_ucStayInactive);
        // Two bytes keep the record a whole number of words.
        archive.Pad(2);
    }

    Tavik_Vector_3 m_xPosition;
    Tavik_Vector_3 m_xEuler;  // x, y, z angles of the orientation
    float m_fHealth = 0.0f;
    uint8_t m_ucFlags = 0;
    // Non-zero in a respawn request to an NPC leaves it inactive.
    uint8_t m_ucStayInactive = 0;
};

struct KX_Msg_Actor_Speech : Tavik_Payload<KX_Msg_Actor_Speech, 0x806F, 12> {
    template <class Archive> void Fields(Archive& archive) { archive(m_uWhat, m_uMode, m_uParameter); }

    enum MODE : uint32_t {
        MODE_DIALOGUE_CATEGORY = 0,
        MODE_SCRIPTED_LINE = 1,
        MODE_PLAIN_SOUND = 2,
    };

    uint32_t m_uWhat = 0;  // a dialogue category (mode 0) or a sound id
    uint32_t m_uMode = MODE_DIALOGUE_CATEGORY;
    uint32_t m_uParameter = 0;
};

// An NPC's status (KX_OBJ_STATUS) for its client half.
struct KX_Msg_NPC_Status : Tavik_Payload<KX_Msg_NPC_Status, 0x8089, 1> {
    template <class Archive> void Fields(Archive& archive) { archive(m_ucStatus); }

    uint8_t m_ucStatus = 0;
};

// The classification of the message names the projectile's entity type.
struct KX_Msg_Actor_ThrownGrenade : Tavik_Payload<KX_Msg_Actor_ThrownGrenade, 0x8045, 24> {
    template <class Archive> void Fields(Archive& archive) { archive(m_xVelocity, m_xPosition); }

    Tavik_Vector_3 m_xVelocity;
    Tavik_Vector_3 m_xPosition;
};

// An NPC's air tank was punctured: where the shot hit and which way it went, for the client half's leak.
// The hole alone (the first 12 bytes) is enough for the leak; the direction is read when it is there.
struct KX_Msg_NPC_AirTankPunctured : Tavik_Payload<KX_Msg_NPC_AirTankPunctured, 0x8074, 24> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_xHitPosition);
        archive.Optional([this](auto& part) { part(m_xShotDirection); });
    }
    Tavik_Vector_3 m_xHitPosition;
    Tavik_Vector_3 m_xShotDirection;
};

// An air tank bursts: from a client that shot a corpse's tank to the server half, and from the server
// half to its client halves.
struct KX_Msg_NPC_AirTankExplosion : Tavik_Payload<KX_Msg_NPC_AirTankExplosion, 0x8075, 16> {
    template <class Archive> void Fields(Archive& archive) { archive(m_xPosition, m_uIgniterGuid); }
    Tavik_Vector_3 m_xPosition;
    uint32_t m_uIgniterGuid = 999;
};

// Whom an EMP soldier's zap strikes.
struct KX_Msg_EMP_Zap : Tavik_Payload<KX_Msg_EMP_Zap, 0x8065, 4> {
    template <class Archive> void Fields(Archive& archive) { archive(m_uTargetGuid); }
    uint32_t m_uTargetGuid = 999;
};
