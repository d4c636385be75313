// The weapon identifiers every weapon, damage table and damage message shares. Damage tables are sized
// by kWeaponIdCount, so an identifier from outside (a message, a record) is checked against it first.
#pragma once

#include "engine/core/Tavik_Base.h"

enum KX_WEAPON_ID : uint32_t {
    KX_WEAPON_NONE = 0,
    KX_WEAPON_DODEZA = 3,         // the rifle in normal mode
    KX_WEAPON_DODEZA_SNIPER = 4,  // the same rifle in sniper mode
    KX_WEAPON_VIZAZ_LAUNCHER = 5,
    KX_WEAPON_SHOTGUN = 6,
    KX_WEAPON_BEAM_RIFLE = 7,
    KX_WEAPON_PISTOL = 8,
    KX_WEAPON_GRENADE_LAUNCHER = 9,
    KX_WEAPON_DODEZA_TURRET = 22,  // the planted rifle's own weapon
    KX_WEAPON_MELEE = 79,
    KX_WEAPON_TANK_SHOT = 85,  // a round into an air tank
};

constexpr uint32_t kWeaponIdCount = 92;

// Whether the identifier has an entry in the per-weapon tables.
constexpr bool IsValidWeaponId(uint32_t weapon) { return weapon < kWeaponIdCount; }
