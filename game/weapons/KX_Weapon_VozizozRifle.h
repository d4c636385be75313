// The Vozizoz infantryman's rifle (weapon id 29): the Rivu rifle on its own model, without the glow.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_Weapon_RivuRifle.h"

class KX_Weapon_VozizozRifle : public KX_Weapon_RivuRifle {
public:
    static const KX_WeaponStatistics s_xStatistics;

    explicit KX_Weapon_VozizozRifle(uint32_t ownerGuid);

    void SetupAttachment() override { KX_Weapon_Tabled::SetupAttachment(); }
};
