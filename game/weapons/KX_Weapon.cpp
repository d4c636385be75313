#include "game/weapons/KX_Weapon.h"

KX_Weapon* KX_Weapon::CreateClientWeapon(uint32_t /*weaponId*/, uint32_t /*ownerGuid*/) { return nullptr; }

void KX_Weapon::DestroyWeapon(KX_Weapon* weapon) { delete weapon; }

bool KX_Weapon::IsDifferentWeapon(uint32_t type, uint32_t weaponId) { return type != weaponId; }

void KX_Weapon::AddToTargetList(Tavik_Entity_Renderable* /*target*/) {}

void KX_Weapon::RemoveFromTargetList(Tavik_Entity_Renderable* /*target*/) {}
