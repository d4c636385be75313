// The health pack a local player used (message 0x803A, to the player's own server half): the two health
// bonuses of the inventory's medi-pack level, the immediate one and the regeneration reserve. The sender,
// the server half and the tests share this 8-byte layout.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"

struct KX_Msg_HealthPack : Tavik_Payload<KX_Msg_HealthPack, 0x803A, 8> {
    template <class Archive> void Fields(Archive& archive) { archive(m_fImmediateBonus, m_fRegenerationBonus); }

    KX_Msg_HealthPack() = default;
    KX_Msg_HealthPack(float immediateBonus, float regenerationBonus)
        : m_fImmediateBonus(immediateBonus), m_fRegenerationBonus(regenerationBonus) {}

    float m_fImmediateBonus = 0.0f;
    float m_fRegenerationBonus = 0.0f;
};
