// What level scripts and the rules tell a player's server half: a new ceiling for his health (0x802D), a
// fraction of his health to keep (0x802F) and a place to respawn at (0x804D). The senders, the server half
// and the tests share these layouts.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Vector_3.h"

// 0x802D: the new maximum health, and whether to fill up to it.
struct KX_Msg_ServerPlayer_MaxHealth : Tavik_Payload<KX_Msg_ServerPlayer_MaxHealth, 0x802D, 5> {
    template <class Archive> void Fields(Archive& archive) { archive(m_fMaxHealth, m_ucRefill); }

    float m_fMaxHealth = 0.0f;
    uint8_t m_ucRefill = 0;
};

// 0x802F: the fraction, applied at once (mode 1) or dealt as a hit.
struct KX_Msg_ServerPlayer_HealthFraction : Tavik_Payload<KX_Msg_ServerPlayer_HealthFraction, 0x802F, 8> {
    template <class Archive> void Fields(Archive& archive) { archive(m_fFraction, m_uMode); }

    float m_fFraction = 0.0f;
    uint32_t m_uMode = 0;
};

// 0x804D from the rules: the position and the Euler angles to respawn at.
struct KX_Msg_ServerPlayer_RespawnPlace : Tavik_Payload<KX_Msg_ServerPlayer_RespawnPlace, 0x804D, 24> {
    template <class Archive> void Fields(Archive& archive) { archive(m_xPosition, m_xEuler); }

    Tavik_Vector_3 m_xPosition;
    Tavik_Vector_3 m_xEuler;
};
