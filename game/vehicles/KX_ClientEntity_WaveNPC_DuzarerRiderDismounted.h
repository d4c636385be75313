// The dismounted Duzarer rider wave NPC, client half: he carries a pistol and speaks with the rider's
// own sound set.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/vehicles/KX_ClientEntity_WaveNPC.h"

class KX_ClientEntity_WaveNPC_DuzarerRiderDismounted : public KX_ClientEntity_WaveNPC {
public:
    static constexpr uint32_t kGunSkin = 0xC51C7177u;

    // A rider's pistol of its own.
    explicit KX_ClientEntity_WaveNPC_DuzarerRiderDismounted(const KX_Msg_WaveNPC_ClientUpdateStandard& update);

    // The gun in the hand, then the weapon at its marker.
    void UpdateWeaponAnims() override;
    void SetupSound() override;
};
