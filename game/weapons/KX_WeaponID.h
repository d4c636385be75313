// The weapon identifiers every weapon, damage table and damage message shares. Damage tables are sized
// by kWeaponIdCount, so an identifier from outside (a message, a record) is checked against it first.
#pragma once

#include "engine/core/Tavik_Base.h"

enum KX_WEAPON_ID : uint32_t {
    KX_WEAPON_NONE = 0,
    KX_WEAPON_RIVU_RIFLE = 1,
    KX_WEAPON_SENTRY_GUN_CANNON = 2,
    KX_WEAPON_DODEZA = 3,         // the rifle in normal mode
    KX_WEAPON_DODEZA_SNIPER = 4,  // the same rifle in sniper mode
    KX_WEAPON_VIZAZ_LAUNCHER = 5,
    KX_WEAPON_SHOTGUN = 6,
    KX_WEAPON_BEAM_RIFLE = 7,
    KX_WEAPON_PISTOL = 8,
    KX_WEAPON_GRENADE_LAUNCHER = 9,
    KX_WEAPON_SNIPER_RIFLE = 10,
    KX_WEAPON_VIRUD_CANNON = 11,
    KX_WEAPON_FLAK_CANNON = 12,
    KX_WEAPON_ZOVADAZ = 13,
    KX_WEAPON_PILL_BOX_CANNON = 14,
    KX_WEAPON_GALA_RIFLE = 16,
    KX_WEAPON_ASSAULT_RIFLE = 17,
    KX_WEAPON_HELL_CANNON = 18,
    KX_WEAPON_TACTICAL_ARMOUR_CANNON = 19,
    KX_WEAPON_SUPPORT_ARMOUR_CANNON = 20,
    KX_WEAPON_VIRUD_SIDE_CANNON = 21,
    KX_WEAPON_DODEZA_TURRET = 22,  // the planted rifle's own weapon
    KX_WEAPON_DODEZA_GRUNT = 23,
    KX_WEAPON_MORTAR = 24,
    KX_WEAPON_ZIZADOZOR_TURRET_LEFT = 25,
    KX_WEAPON_ZIZADOZOR_TURRET_RIGHT = 26,
    KX_WEAPON_DRILL_PROBE_GUN_LEFT = 27,
    KX_WEAPON_DRILL_PROBE_GUN_RIGHT = 28,
    KX_WEAPON_VOZIZOZ_RIFLE = 29,
    KX_WEAPON_DUZARER_RIDER_PISTOL = 30,
    KX_WEAPON_MELEE = 79,
    KX_WEAPON_TANK_SHOT = 85,  // a round into an air tank
};

constexpr uint32_t kWeaponIdCount = 92;

// Whether the identifier has an entry in the per-weapon tables.
constexpr bool IsValidWeaponId(uint32_t weapon) { return weapon < kWeaponIdCount; }
