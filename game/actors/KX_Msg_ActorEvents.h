// The event messages a server actor sends its client halves (death 0x804F, respawn 0x804D, speech
// 0x806F, an NPC's status 0x8089) and the thrown-grenade request it receives (0x8045). The sender, the
// receivers and the tests share these layouts.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_DataReader;
class Tavik_DataWriter;

struct KX_Msg_Actor_Death {
    static constexpr uint16_t kMessageID = 0x804F;
    static constexpr uint32_t kDataSize = 24;

    Tavik_Vector_3 m_xShotDirection;
    uint32_t m_uWeapon = 0;  // KX_WEAPON_ID or damage source id
    uint32_t m_uKillerGuid = 999;
    int32_t m_iBone = 0;

    bool Read(Tavik_DataReader& reader);
    bool Write(Tavik_DataWriter& writer) const;
};

struct KX_Msg_Actor_Respawn {
    static constexpr uint16_t kMessageID = 0x804D;
    static constexpr uint32_t kDataSize = 32;

    Tavik_Vector_3 m_xPosition;
    Tavik_Vector_3 m_xEuler;  // x, y, z angles of the orientation
    float m_fHealth = 0.0f;
    uint8_t m_ucFlags = 0;
    // Non-zero in a respawn request to an NPC leaves it inactive.
    uint8_t m_ucStayInactive = 0;

    bool Read(Tavik_DataReader& reader);
    bool Write(Tavik_DataWriter& writer) const;
};

struct KX_Msg_Actor_Speech {
    static constexpr uint16_t kMessageID = 0x806F;
    static constexpr uint32_t kDataSize = 12;

    enum MODE : uint32_t {
        MODE_DIALOGUE_CATEGORY = 0,
        MODE_SCRIPTED_LINE = 1,
        MODE_PLAIN_SOUND = 2,
    };

    uint32_t m_uWhat = 0;  // a dialogue category (mode 0) or a sound id
    uint32_t m_uMode = MODE_DIALOGUE_CATEGORY;
    uint32_t m_uParameter = 0;

    bool Read(Tavik_DataReader& reader);
    bool Write(Tavik_DataWriter& writer) const;
};

// An NPC's status (KX_OBJ_STATUS) for its client half.
struct KX_Msg_NPC_Status {
    static constexpr uint16_t kMessageID = 0x8089;
    static constexpr uint32_t kDataSize = 1;

    uint8_t m_ucStatus = 0;

    bool Read(Tavik_DataReader& reader);
    bool Write(Tavik_DataWriter& writer) const;
};

// The classification of the message names the projectile's entity type.
struct KX_Msg_Actor_ThrownGrenade {
    static constexpr uint16_t kMessageID = 0x8045;
    static constexpr uint32_t kDataSize = 24;

    Tavik_Vector_3 m_xVelocity;
    Tavik_Vector_3 m_xPosition;

    bool Read(Tavik_DataReader& reader);
    bool Write(Tavik_DataWriter& writer) const;
};
