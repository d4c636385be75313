// The Duzarer rider's pistol (weapon id 30): the pistol, slower and wilder, with the Rivu rifle's sounds.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_Weapon_Pistol.h"

class KX_Weapon_DuzarerRiderPistol : public KX_Weapon_Pistol {
public:
    static const KX_WeaponStatistics s_xStatistics;
    static const KX_DamageBlock s_xDamage;

    explicit KX_Weapon_DuzarerRiderPistol(uint32_t ownerGuid);
};
