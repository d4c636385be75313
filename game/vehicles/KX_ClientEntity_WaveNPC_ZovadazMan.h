// The Zovadaz soldier wave NPC, client half: he carries a Zovadaz and plays his firing animation while
// the server fires it and his gun here has not started firing yet.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/vehicles/KX_ClientEntity_WaveNPC.h"

class KX_ClientEntity_WaveNPC_ZovadazMan : public KX_ClientEntity_WaveNPC {
public:
    static constexpr uint32_t kGunSkin = 0xFD926A5Bu;
    static constexpr uint32_t kFireAnim = 0x3F1911BFu;
    static constexpr int kFireAnimMode = 0x28;

    // A Zovadaz of its own.
    explicit KX_ClientEntity_WaveNPC_ZovadazMan(const KX_Msg_WaveNPC_ClientUpdateStandard& update);

    // The gun in the hand, the weapon at its marker, and the firing animation.
    void UpdateWeaponAnims() override;
};
